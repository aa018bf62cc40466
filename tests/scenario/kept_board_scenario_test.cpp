// SPDX-License-Identifier: MIT
// The board as it was left, through the real game: a run closed in the middle of a level leaves
// its board, moves and history beside the store, and the next run starts there (an undo and a
// redo reach what they reached); a level that changed since, a level won, or a file that does
// not fit start the level afresh (the last with one warning), and nothing else is touched.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// Start, two FourDirs, End on a board that the moves of the tests never win.
const char* const kLevel = R"({"size": {"x": 6, "y": 2},
  "Tiles": [[0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0]],
  "Gears": [[1, 0], [0, 3], [0, 0], [0, 3], [0, 0], [2, 0]]})";

struct Played {
  Scenario::RunResult result;
  std::vector<json> dumps;
};

// Plays `script` (its dumps named 0.json, 1.json, ... in order).
Played Play(const TempDir& d, const std::vector<std::string>& script) {
  std::string text;
  int n = 0;
  for (const std::string& line : script) text += line == "dump" ? "dump " + (d / (std::to_string(n++) + ".json")) + "\n" : line + "\n";
  WriteFile(d.path() / "s.txt", text + "quit\n");
  Played r;
  r.result = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "level.json", "--script", d / "s.txt"});
  for (int i = 0; i < n; ++i) r.dumps.push_back(json::parse(ReadFile(d.path() / (std::to_string(i) + ".json"))));
  return r;
}

json Pieces(const json& dump) {
  json out = json::array();
  for (const json& g : dump["gears"]) out.push_back({g["x"], g["y"], g["gearType"]});
  return out;
}

}  // namespace

TEST(KeptBoardScenario, AHalfPlayedBoardComesBackWithItsMovesAndHistory) {
  TempDir d("kept_board");
  WriteFile(d.path() / "level.json", kLevel);
  // Two moves and an undo: one move on the line, one a redo reaches.
  const Played first = Play(d, {"wait 2", "drag 1 1 1 0", "wait 2", "drag 3 1 3 0", "wait 2", "key ctrl+z", "wait 2", "dump"});
  ASSERT_EQ(first.result.status, 0) << first.result.err;
  const json& left = first.dumps[0];
  ASSERT_EQ(left["moves"], 1);
  ASSERT_EQ(left["battleState"], "WaitForInput");
  const Played second = Play(d, {"wait 2", "dump", "key ctrl+y", "wait 2", "dump", "key ctrl+z", "wait 2", "key ctrl+z", "wait 2", "dump"});
  ASSERT_EQ(second.result.status, 0) << second.result.err;
  EXPECT_EQ(Pieces(second.dumps[0]), Pieces(left)) << "the same board";
  EXPECT_EQ(second.dumps[0]["moves"], 1);
  EXPECT_EQ(second.dumps[0]["history"], 1) << "the undo before reaches back to the start";
  EXPECT_EQ(second.dumps[1]["moves"], 2) << "and the redo on to the move undone";
  EXPECT_EQ(second.dumps[2]["moves"], 0);
  EXPECT_EQ(second.dumps[2]["history"], 0) << "two undos back to the level's first board";
  // Back at the first board with a redo ahead: kept too. A level won keeps nothing.
  EXPECT_TRUE(std::filesystem::exists(d.path() / "data/board.json"));
  WriteFile(d.path() / "level.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]]})");
  const Played won = Play(d, {"wait 2", "drag 1 1 1 0", "wait 5", "dump"});
  ASSERT_EQ(won.result.status, 0) << won.result.err;
  ASSERT_EQ(won.dumps[0]["battleState"], "GameOver");
  EXPECT_FALSE(std::filesystem::exists(d.path() / "data/board.json")) << "a won level keeps no board";
}

TEST(KeptBoardScenario, AChangedLevelOrAFileThatDoesNotFitStartsTheLevelAfresh) {
  struct Case {
    const char* what;
    std::string board;       // board.json as it is found (empty: the first run's)
    const char* level;       // the level file of the second run
    bool warned;
  };
  const std::string changed = R"({"size": {"x": 6, "y": 2},
    "Tiles": [[0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0]],
    "Gears": [[1, 0], [0, 3], [0, 0], [0, 4], [0, 0], [2, 0]]})";
  const Case cases[] = {
      {"the level changed", "", changed.c_str(), false},
      {"not JSON", "{broken", kLevel, true},
      {"a piece that is none", R"({"level": 1, "at": 0, "steps": [{"moves": 0, "pieces": [1, 0, 0, 3, 0, 0, 0, 3, 0, 0, 2, 99]}]})", kLevel, true},
      {"a board of another size", R"({"level": 1, "at": 0, "steps": [{"moves": 0, "pieces": [1, 0]}]})", kLevel, true},
      {"a step off the list", R"({"level": 1, "at": 7, "steps": [{"moves": 0, "pieces": [1, 0, 0, 3, 0, 0, 0, 3, 0, 0, 2, 0]}]})", kLevel, true},
      {"pieces that are not the level's", R"({"level": 1, "at": 0, "steps": [{"moves": 0, "pieces": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0]}]})", kLevel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d("kept_board_afresh");
    WriteFile(d.path() / "level.json", kLevel);
    const Played first = Play(d, {"wait 2", "drag 1 1 1 0", "wait 2"});
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_TRUE(std::filesystem::exists(d.path() / "data/board.json"));
    if (!c.board.empty()) WriteFile(d.path() / "data/board.json", c.board);
    const std::string prefs = ReadFile(d.path() / "data/prefs.json");
    WriteFile(d.path() / "level.json", c.level);
    const Played second = Play(d, {"wait 2", "dump"});
    ASSERT_EQ(second.result.status, 0) << second.result.err;
    EXPECT_EQ(second.dumps[0]["moves"], 0);
    EXPECT_EQ(second.dumps[0]["history"], 0);
    EXPECT_EQ(second.result.CountPrefix("[warning] Saved board " + (d / "data/board.json")), c.warned ? 1 : 0) << second.result.err;
    EXPECT_EQ(second.result.CountPrefix("[error]"), 0) << second.result.err;
    EXPECT_EQ(ReadFile(d.path() / "data/prefs.json"), prefs) << "the progress as it was";
  }
}
