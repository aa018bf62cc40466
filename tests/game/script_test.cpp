// SPDX-License-Identifier: MIT
#include "app/script.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

using App::ParseScriptText;
using App::ScriptError;
using App::ScriptRunner;

// Exercises script text in two stages: the parser turns it into a command list or throws an error,
// and the runner then plays that list frame by frame. The parse tests compare kinds, arguments and
// message fragments. The run tests fill the action callbacks with lambdas that log the current
// frame number, then call Step once per frame and compare the whole log. That log is the proof of
// timing, so the frame counter has to be advanced together with Step. Commands that share a number
// in it ran in the same Step.
TEST(ScriptParse, EveryCommandAndComments) {
  auto c = ParseScriptText(
      "# a comment\n\nwait 3\ndrag 0 1 2 -1\ndown 10 20.5\nmove 11 21\nup 12 22\ntap gameoverPanel\npause\n"
      "resume  # trailing comment\nscreenshot a.png\ndump s.json\nhold 1 -2\nrelease\nkey ctrl+z\nquit\n",
      "s.txt");
  using K = App::ScriptCommand::Kind;
  std::vector<K> kinds;
  for (auto& x : c) kinds.push_back(x.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::Drag, K::Down, K::Move, K::Up, K::Tap, K::Pause, K::Resume, K::Screenshot,
                                   K::Dump, K::Hold, K::Release, K::Key, K::Quit}));
  EXPECT_EQ(c[0].frames, 3);
  EXPECT_EQ(c[0].line, 3);
  // The four numbers of a drag land in a, b, c and d in the order written, so d holds the -1 from
  // "drag 0 1 2 -1".
  EXPECT_FLOAT_EQ(c[1].d, -1.0f);
  EXPECT_FLOAT_EQ(c[2].b, 20.5f);
  EXPECT_EQ(c[5].text, "gameoverPanel");
  EXPECT_EQ(c[9].text, "s.json");
  EXPECT_FLOAT_EQ(c[10].a, 1.0f);
  EXPECT_FLOAT_EQ(c[10].b, -2.0f);
  // The "ctrl+" prefix becomes the flag of the key event and the rest is looked up as the key, so
  // ctrl+z gives Z with true.
  EXPECT_EQ(c[12].key, (Engine::KeyEvent{Engine::Key::Z, true}));
}

TEST(ScriptParse, MalformedLinesNameFileLineAndWhatWasExpected) {
  // The text is a std::string and not a char pointer because some cases carry a NUL in the middle,
  // which would end a C string early.
  struct Case { std::string text; const char* expect; };
  using namespace std::string_literals;
  // The expected text is a fragment, so a case spells out the line number or the full hint only
  // where that is the point. The range cases sit just past the limits: 1001 for a tile coordinate
  // and 1000001 for a wait.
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
      {"key\n", "expected 'key COMBO'"},
      {"key ctrl+\n", "expected 'key COMBO'"},
      {"key hyper+z\n", "expected 'key COMBO'"},
      {"key Rightt\n", "expected 'key COMBO' with an SDL key name"},
      {"key a b\n", "expected 'key COMBO'"},
      // Numbers past what a script can mean: no cast overflows, no endless wait.
      {"drag 9000000000000000000 0 0 0\n", "expected 'drag X1 Y1 X2 Y2' with four whole tile coordinates from -1000 to 1000"},
      {"drag 0 0 1001 0\n", "expected 'drag X1 Y1 X2 Y2'"},
      {"wait 1000001\n", "expected 'wait FRAMES' with a whole number of frames from 0 to 1000000"},
      {"wait 99999999999999999999\n", "expected 'wait FRAMES'"},
      {"down nan 0\n", "expected 'down PX PY'"},
      {"move 0 inf\n", "expected 'move PX PY'"},
      {"up 1e30 0\n", "expected 'up PX PY'"},
      // A word with a NUL inside is not a number.
      {"wait 12\0junk\n"s, "expected 'wait FRAMES'"},
      {"drag 0 0\0x 1 1\n"s, "expected 'drag X1 Y1 X2 Y2'"},
      {"hold 1\n", "line 1: expected 'hold X Y' with two whole tile coordinates from -1000 to 1000"},
      {"hold 1 1001\n", "expected 'hold X Y'"},
      {"hold 1 1\nrelease now\n", "line 2: expected 'release' with nothing after it"},
      // The finger of a hold stays down until its release: no second hold, no other finger
      // command but a move in between, and no release without a hold.
      {"release\n", "line 1: expected 'hold X Y' before 'release'"},
      {"hold 1 1\nrelease\nrelease\n", "line 3: expected 'hold X Y' before 'release'"},
      {"hold 1 1\nmove 3 4\nhold 2 2\n", "line 3: expected 'release' first (a gear is held since line 1)"},
      {"hold 1 1\ndrag 0 0 1 0\n", "line 2: expected 'release' first"},
      {"wait 1\nhold 1 1\ndown 5 5\n", "line 3: expected 'release' first (a gear is held since line 2)"},
      {"hold 1 1\nup 5 5\n", "line 2: expected 'release' first"},
  };
  for (const auto& c : cases) {
    try {
      ParseScriptText(c.text, "bad.txt");
      // A non-fatal failure, so one accepted line does not hide the results of the cases after it.
      ADD_FAILURE() << "accepted " << c.expect;
    } catch (const ScriptError& e) {
      std::string m = e.what();
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // message begins with the file name and the word "line".
      EXPECT_EQ(m.rfind("Script bad.txt line ", 0), 0u) << m;
      EXPECT_NE(m.find(c.expect), std::string::npos) << m;
      EXPECT_EQ(m.find('\0'), std::string::npos) << m;
    }
  }
}

TEST(ScriptParse, AHugeLineIsCutInItsErrorLine) {
  // Ten million digits overflow the number and would also flood the log if the message quoted the
  // word whole.
  const std::string line = "wait " + std::string(10'000'000, '7');
  try {
    ParseScriptText("wait 1\n" + line + "\n", "big.txt");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    const std::string m = e.what();
    EXPECT_LT(m.size(), 300u);
    EXPECT_NE(m.find("big.txt line 2: expected 'wait FRAMES'"), std::string::npos) << m;
    EXPECT_NE(m.find("found 'wait 7777"), std::string::npos) << m;
    // The dots stand before the closing quote, which shows that the quoted word was shortened and
    // not the end of the message.
    EXPECT_NE(m.find("...'"), std::string::npos) << m;
  }
}

TEST(ScriptRun, WaitsCountFramesAndADragTakesTenFrames) {
  std::vector<std::string> log;
  int frame = 0;
  App::ScriptActions a;
  // The callbacks capture the frame counter by reference, so each entry carries the frame in which
  // the runner made the call.
  a.dump = [&](const std::string& f) {
    log.push_back(std::to_string(frame) + " dump " + f);
    return true;
  };
  a.down = [&](float x, float y) { log.push_back(std::to_string(frame) + " down " + std::to_string(int(x)) + "," + std::to_string(int(y))); };
  a.move = [&](float, float) { log.push_back(std::to_string(frame) + " move"); };
  a.up = [&](float x, float y) { log.push_back(std::to_string(frame) + " up " + std::to_string(int(x)) + "," + std::to_string(int(y))); };
  a.tileCentre = [](int x, int y, float& px, float& py) {
    px = 100.0f * static_cast<float>(x);
    py = 100.0f * static_cast<float>(y);
    return true;
  };
  ScriptRunner r(ParseScriptText("dump a\nwait 2\ndump b\ndrag 1 0 2 3\ndump c\n", "s"), a, "s");
  // The limit of 20 frames ends the loop even if the runner never finishes; the check after the
  // loop then reports it.
  for (frame = 1; frame <= 20 && !r.Finished(); ++frame) r.Step();
  // A wait counts from the frame that reaches it: "wait 2" is met in frame 1, so the next command
  // runs in frame 3. The dump takes no frame of its own, so the finger goes down in that same
  // frame.
  std::vector<std::string> expect = {"1 dump a", "3 dump b", "3 down 100,0"};
  for (int f = 4; f <= 12; ++f) expect.push_back(std::to_string(f) + " move");
  // The tenth move and the lift share frame 13, one after the other, and the next command waits
  // for frame 14.
  expect.push_back("13 move");
  expect.push_back("13 up 200,300");
  expect.push_back("14 dump c");
  EXPECT_EQ(log, expect);
  EXPECT_TRUE(r.Finished());
}

// A screenshot is drawn at the end of its frame, so what follows it starts a frame later: a tap
// right after it must not show in the picture.
TEST(ScriptRun, TheCommandAfterAScreenshotRunsInTheNextFrame) {
  std::vector<std::string> log;
  int frame = 0;
  App::ScriptActions a;
  a.screenshot = [&](const std::string& f) { log.push_back(std::to_string(frame) + " screenshot " + f); };
  a.tap = [&](const std::string& n) {
    log.push_back(std::to_string(frame) + " tap " + n);
    return true;
  };
  a.dump = [&](const std::string& f) {
    log.push_back(std::to_string(frame) + " dump " + f);
    return true;
  };
  ScriptRunner r(ParseScriptText("screenshot a.png\ntap settingButGo\ndump d\nscreenshot b.png\nscreenshot c.png\n", "s"), a, "s");
  for (frame = 1; frame <= 10 && !r.Finished(); ++frame) r.Step();
  // A tap also ends its frame, which puts "dump d" in frame 3. A dump does not, so the second
  // screenshot still runs in frame 3 and pushes the third to frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"1 screenshot a.png", "2 tap settingButGo", "3 dump d", "3 screenshot b.png", "4 screenshot c.png"}));
}

// The hold, the move and the release each end their frame, while a dump lets the next command run
// at once. That gives down in 1, the dump in 2, the move in 4 after the two waited frames, up in
// 5, and both last commands in 6. The hold takes tiles, but the move takes pixels and passes them
// on unchanged.
TEST(ScriptRun, AHoldKeepsTheFingerDownUntilItsReleaseLiftsItWhereItWentDown) {
  std::vector<std::string> log;
  int frame = 0;
  App::ScriptActions a;
  auto at = [](float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); };
  a.dump = [&](const std::string& f) {
    log.push_back(std::to_string(frame) + " dump " + f);
    return true;
  };
  a.down = [&](float x, float y) { log.push_back(std::to_string(frame) + " down " + at(x, y)); };
  a.move = [&](float x, float y) { log.push_back(std::to_string(frame) + " move " + at(x, y)); };
  a.up = [&](float x, float y) { log.push_back(std::to_string(frame) + " up " + at(x, y)); };
  a.tileCentre = [](int x, int y, float& px, float& py) {
    px = 100.0f * static_cast<float>(x);
    py = 100.0f * static_cast<float>(y);
    return true;
  };
  // Commands in between run while the finger stays down; a move carries the gear, and the
  // release lifts the finger on the gear's own tile, whatever the moves did.
  ScriptRunner r(ParseScriptText("hold 2 -1\ndump held\nwait 2\nmove 450 80\nrelease\ndump after\nhold 0 0\n", "s"), a, "s");
  for (frame = 1; frame <= 20 && !r.Finished(); ++frame) r.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"1 down 200,-100", "2 dump held", "4 move 450,80", "5 up 200,-100", "6 dump after",
                                           "6 down 0,0"}));
  EXPECT_TRUE(r.Finished()) << "a hold left open at the end is the script's last word";
}

TEST(ScriptRun, ADragWithoutABoardIsReportedAndSkipped) {
  // No tileCentre is set, which is how the runner finds itself without a board to turn tiles into
  // pixels.
  App::ScriptActions a;
  bool dumped = false;
  a.dump = [&](const std::string&) {
    dumped = true;
    return true;
  };
  ScriptRunner r(ParseScriptText("drag 0 0 1 1\ndump x\n", "s"), a, "s");
  Engine::LogCapture log;
  // A single Step is enough: the skipped drag uses up no frame, so the dump behind it runs in the
  // same call.
  r.Step();
  EXPECT_TRUE(dumped);
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 1);
  // The count covers dumps whose callback returned false; a skipped drag is an error in the log
  // but not a failed dump.
  EXPECT_EQ(r.failedDumps(), 0);
}

TEST(ScriptRun, DumpsThatCannotBeWrittenAreCounted) {
  App::ScriptActions a;
  // Returning false is how the callback reports a file it could not write. The runner counts it
  // and carries on, so all three dumps finish in one Step.
  a.dump = [](const std::string& f) { return f != "bad"; };
  ScriptRunner r(ParseScriptText("dump bad\ndump good\ndump bad\n", "s"), a, "s");
  r.Step();
  EXPECT_TRUE(r.Finished());
  EXPECT_EQ(r.failedDumps(), 2);
}

}  // namespace
