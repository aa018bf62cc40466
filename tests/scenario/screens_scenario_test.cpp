// SPDX-License-Identifier: MIT
// The screens of the real game, seen through the state dump: the result panel after a win and
// its tap, driven by the script's `tap`.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// A Start gear and a FourDir, no End: the check at level start wins it.
constexpr const char* kWonAtStart = R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [0]]})";

TEST(ScreensScenario, ResultPanelOfALevelWonAtStartShowsFiveSecondsLater) {
  TempDir d("screens");
  WriteFile(d.path() / "l.json", kWonAtStart);
  for (const auto& [frames, visible] : std::vector<std::pair<std::string, bool>>{{"290", false}, {"301", true}}) {
    auto r = RunGame({"--headless", "--level-file", d / "l.json", "--frames", frames, "--data-dir", d / ("data" + frames),
                      "--dump-state", d / "s.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    json s = json::parse(ReadFile(d / "s.json"));
    SCOPED_TRACE(frames);
    EXPECT_EQ(s["battleState"], "GameOver");
    EXPECT_EQ(s["screens"]["mainUIPanel"]["levelTxt"], "Level 1");
    EXPECT_EQ(s["screens"]["gameoverPanel"]["visible"], visible);
    if (visible) {
      EXPECT_EQ(s["screens"]["gameoverPanel"]["titleTxt1"], "Yahoooo!");
      EXPECT_EQ(s["screens"]["gameoverPanel"]["titleTxt2"], "Level Completed");
      EXPECT_EQ(s["screens"]["gameoverPanel"]["continueTxt"], "Tap to Continue!");
      EXPECT_EQ(s["screens"]["gameoverPanel"]["titleBgEff"], "None");
    }
  }
}

TEST(ScreensScenario, ScriptTapOnTheResultPanelAdvancesTheLevelAndIsSaved) {
  TempDir d("screens_tap");
  WriteFile(d.path() / "l.json", kWonAtStart);
  WriteFile(d.path() / "s.txt", "wait 301\ntap gameoverPanel\nwait 2\ndump " + (d / "after.json") + "\n");
  auto r = RunGame({"--headless", "--level-file", d / "l.json", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  json s = json::parse(ReadFile(d / "after.json"));
  EXPECT_EQ(s["GameLevel"], 2);
  EXPECT_EQ(s["screens"]["mainUIPanel"]["levelTxt"], "Level 2");
  EXPECT_EQ(s["screens"]["gameoverPanel"]["visible"], false);
  // Level 2 of a one-level database is the same level again, rebuilt and won at its start.
  EXPECT_EQ(s["CurrentLevel"]["index"], 0);
  EXPECT_EQ(s["battleState"], "GameOver");
  EXPECT_NE(ReadFile(d / "data/prefs.json").find("\"game_lvl\": 2"), std::string::npos);
}

TEST(ScreensScenario, TapOfAnUnknownNameIsAScriptErrorAndAHiddenPanelIgnoresTheTap) {
  TempDir d("screens_bad");
  WriteFile(d.path() / "l.json", kWonAtStart);
  WriteFile(d.path() / "s.txt", "wait 2\ntap gameoverPanel\ntap noSuchButton\nwait 1\ndump " + (d / "after.json") + "\n");
  auto r = RunGame({"--headless", "--level-file", d / "l.json", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountErr("[error] Script " + (d / "s.txt") + " line 3: there is no button or panel named 'noSuchButton'"), 1) << r.err;
  json s = json::parse(ReadFile(d / "after.json"));
  EXPECT_EQ(s["GameLevel"], 1);
}

// Level 1 of the shipped database is won by one drag (once its chapter's card is closed); the
// result panel then waits 5 s.
TEST(ScreensScenario, ALevelChangeWhileTheResultPanelWaitsCancelsIt) {
  TempDir d("screens_stale");
  WriteFile(d.path() / "s.txt", "wait 2\ntap playCardButton\nwait 20\ndrag 1 1 1 0\nwait 60\ntap nextLevelButton\nwait 300\ndump " + (d / "after.json") +
                                    "\ntap gameoverPanel\nwait 2\ndump " + (d / "tapped.json") + "\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  json s = json::parse(ReadFile(d / "after.json"));
  EXPECT_EQ(s["GameLevel"], 2);
  EXPECT_EQ(s["battleState"], "WaitForInput");
  EXPECT_EQ(s["screens"]["gameoverPanel"]["visible"], false) << "the panel of level 1 stays away from level 2";
  // A tap where that panel would have been does not skip level 2.
  EXPECT_EQ(json::parse(ReadFile(d / "tapped.json"))["GameLevel"], 2);
}

TEST(ScreensScenario, ATapOnTheBoardWhileTheResultPanelWaitsShowsItAtOnce) {
  TempDir d("screens_now");
  WriteFile(d.path() / "s.txt", "wait 2\ntap playCardButton\nwait 20\ndrag 1 1 1 0\nwait 30\ndrag 0 0 0 0\nwait 3\ndump " + (d / "after.json") + "\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  json s = json::parse(ReadFile(d / "after.json"));
  EXPECT_EQ(s["battleState"], "GameOver");
  EXPECT_EQ(s["screens"]["gameoverPanel"]["visible"], true);
  EXPECT_EQ(s["screens"]["gameoverPanel"]["titleTxt1"], "Yahoooo!");
  EXPECT_EQ(s["GameLevel"], 1) << "the tap only shows the panel";
}

// Continued while the win's fireworks burst (a tap on the board shows the result panel at once,
// its tap continues), the next level starts under a clear sky, and the fireworks still to come
// stay away too.
TEST(ScreensScenario, AQuickContinueTakesTheWinsFireworksDown) {
  TempDir d("screens_fireworks");
  WriteFile(d.path() / "won.json", kWonAtStart);
  // Start, FourDir, a gap, End: waits for a move.
  WriteFile(d.path() / "next.json", R"({"size": {"x": 4, "y": 1}, "Tiles": [[0], [0], [0], [0]], "Gears": [[1], [3], [0], [2]]})");
  WriteFile(d.path() / "levels.json", R"({"levels": ["won.json", "next.json"]})");
  WriteFile(d.path() / "s.txt", "wait 140\ndump " + (d / "bursting.json") + "\ndrag 0 0 0 0\nwait 3\ntap gameoverPanel\nwait 2\ndump " +
                                    (d / "next.json") + "\nwait 120\ndump " + (d / "later.json") + "\n");
  auto r = RunGame({"--headless", "--levels", d / "levels.json", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json bursting = json::parse(ReadFile(d / "bursting.json"));
  ASSERT_EQ(bursting["battleState"], "GameOver");
  EXPECT_GT(bursting.value("fireworks", 0), 0);
  for (const char* name : {"next.json", "later.json"}) {
    const json s = json::parse(ReadFile(d / name));
    EXPECT_EQ(s["GameLevel"], 2) << name;
    EXPECT_EQ(s["battleState"], "WaitForInput") << name;
    EXPECT_FALSE(s.contains("fireworks")) << name << ": " << s.value("fireworks", 0) << " sparks over the next board";
  }
}

// Nothing is locked, and the arrows and the list agree: a new player steps with PageDown to a
// level never reached, the list shows it as the current one and every level of the page as
// playable, and a tap on one further on plays it.
TEST(ScreensScenario, TheArrowsAndTheListReachTheSameLevels) {
  TempDir d("screens_free");
  // A level that waits for a move (the FourDir up between the Start and the End).
  WriteFile(d.path() / "one.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]]})");
  std::string levels;
  for (int n = 0; n < 25; ++n) levels += std::string(n ? ", " : "") + "\"one.json\"";
  WriteFile(d.path() / "levels.json", R"({"levels": [)" + levels + "]}");
  std::string script = "wait 2\n";
  for (int n = 0; n < 18; ++n) script += "key PageDown\nwait 2\n";
  script += "tap levelSelectButton\nwait 30\ndump " + (d / "list.json") + "\ntap levelButton20\nwait 3\ndump " + (d / "picked.json") + "\n";
  WriteFile(d.path() / "s.txt", script);
  auto r = RunGame({"--headless", "--levels", d / "levels.json", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  const json list = json::parse(ReadFile(d / "list.json"));
  EXPECT_EQ(list["GameLevel"], 19) << "eighteen presses from level 1";
  const json& page = list["screens"]["levelSelectPanel"];
  ASSERT_EQ(page["visible"], true);
  ASSERT_EQ(page["levels"].size(), 20u);
  for (const json& e : page["levels"]) {
    EXPECT_EQ(e["current"], e["level"] == 19) << e.dump();
    EXPECT_EQ(e["solved"], false) << e.dump();
  }
  const json picked = json::parse(ReadFile(d / "picked.json"));
  EXPECT_EQ(picked["GameLevel"], 20);
  EXPECT_EQ(picked["screens"]["levelSelectPanel"]["visible"], false);
}

}  // namespace
