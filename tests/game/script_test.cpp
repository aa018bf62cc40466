#include "app/script.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

using App::ParseScriptText;
using App::ScriptError;
using App::ScriptRunner;

TEST(ScriptParse, EveryCommandAndComments) {
  auto c = ParseScriptText(
      "# a comment\n\nwait 3\ndrag 0 1 2 -1\ndown 10 20.5\nmove 11 21\nup 12 22\ntap gameoverPanel\npause\n"
      "resume  # trailing comment\nscreenshot a.png\ndump s.json\nquit\n",
      "s.txt");
  using K = App::ScriptCommand::Kind;
  std::vector<K> kinds;
  for (auto& x : c) kinds.push_back(x.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::Drag, K::Down, K::Move, K::Up, K::Tap, K::Pause, K::Resume, K::Screenshot,
                                   K::Dump, K::Quit}));
  EXPECT_EQ(c[0].frames, 3);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_FLOAT_EQ(c[1].d, -1.0f);
  EXPECT_FLOAT_EQ(c[2].b, 20.5f);
  EXPECT_EQ(c[5].text, "gameoverPanel");
  EXPECT_EQ(c[9].text, "s.json");
}

TEST(ScriptParse, MalformedLinesNameFileLineAndWhatWasExpected) {
  struct Case { const char* text; const char* expect; };
  const Case cases[] = {
      {"wait\n", "line 1: expected 'wait FRAMES'"},
      {"wait -2\n", "line 1: expected 'wait FRAMES'"},
      {"wait 1\nwait two\n", "line 2: expected 'wait FRAMES'"},
      {"drag 0 0 1\n", "expected 'drag X1 Y1 X2 Y2'"},
      {"drag 0 0 1 x\n", "expected 'drag X1 Y1 X2 Y2'"},
      {"down 1\n", "expected 'down PX PY'"},
      {"tap\n", "expected 'tap NAME'"},
      {"pause now\n", "expected 'pause' with nothing after it"},
      {"dump\n", "expected 'dump FILE'"},
      {"jump 3\n", "expected one of wait, drag"},
  };
  for (const auto& c : cases) {
    try {
      ParseScriptText(c.text, "bad.txt");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ScriptError& e) {
      std::string m = e.what();
      EXPECT_EQ(m.rfind("Script bad.txt line ", 0), 0u) << m;
      EXPECT_NE(m.find(c.expect), std::string::npos) << m;
    }
  }
}

TEST(ScriptRun, WaitsCountFramesAndADragTakesTenFrames) {
  std::vector<std::string> log;
  int frame = 0;
  App::ScriptActions a;
  a.dump = [&](const std::string& f) { log.push_back(std::to_string(frame) + " dump " + f); };
  a.down = [&](float x, float y) { log.push_back(std::to_string(frame) + " down " + std::to_string(int(x)) + "," + std::to_string(int(y))); };
  a.move = [&](float, float) { log.push_back(std::to_string(frame) + " move"); };
  a.up = [&](float x, float y) { log.push_back(std::to_string(frame) + " up " + std::to_string(int(x)) + "," + std::to_string(int(y))); };
  a.tileCentre = [](int x, int y, float& px, float& py) {
    px = 100.0f * static_cast<float>(x);
    py = 100.0f * static_cast<float>(y);
    return true;
  };
  ScriptRunner r(ParseScriptText("dump a\nwait 2\ndump b\ndrag 1 0 2 3\ndump c\n", "s"), a, "s");
  for (frame = 1; frame <= 20 && !r.Finished(); ++frame) r.Step();
  std::vector<std::string> expect = {"1 dump a", "3 dump b", "3 down 100,0"};
  for (int f = 4; f <= 12; ++f) expect.push_back(std::to_string(f) + " move");
  expect.push_back("13 move");
  expect.push_back("13 up 200,300");
  expect.push_back("14 dump c");
  EXPECT_EQ(log, expect);
  EXPECT_TRUE(r.Finished());
}

TEST(ScriptRun, ADragWithoutABoardIsReportedAndSkipped) {
  App::ScriptActions a;
  bool dumped = false;
  a.dump = [&](const std::string&) { dumped = true; };
  ScriptRunner r(ParseScriptText("drag 0 0 1 1\ndump x\n", "s"), a, "s");
  Engine::LogCapture log;
  r.Step();
  EXPECT_TRUE(dumped);
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
}

}  // namespace
