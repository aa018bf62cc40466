// SPDX-License-Identifier: MIT
// Past the last shipped level: generated boards, numbered on, played through the real game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "puzzle/level_data.h"
#include "puzzle/rules/generator.h"
#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// The test works out endless board 1 and its solution itself, then has the game play those moves
// from a script. It passes only if the game builds the same board for the same number. Three dumps
// follow the run: before the first drag, after the last one, and at exit on the next board.
TEST(EndlessScenario, TheLevelAfterTheLastIsAGeneratedBoardItsSolutionWinsAndTheNextIsAnother) {
  const int count = LevelFiles::LoadDatabase(std::string(COGSONG_SOURCE_DIR) + "/assets/levels/database.json")->LevelCount();
  const GameConfiguration noTables;
  const Rules::GeneratedLevel board1 = Rules::EndlessLevel(1, noTables);
  TempDir d("endless");
  // Level numbers start at 1, so count + 1 is the first one past the database: with 30 levels, 31
  // is stored and the endless number is 31 - 30 = 1.
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": )" + std::to_string(count + 1) + "}");
  std::string script = "wait 2\ndump " + (d / "start.json") + "\n";
  for (const Rules::Move& m : board1.solution.moves)
    script += "drag " + std::to_string(m.from.x) + " " + std::to_string(m.from.y) + " " + std::to_string(m.to.x) + " " + std::to_string(m.to.y) +
              "\nwait 3\n";
  // The win is dumped before the tap, because the tap replaces the board. The 300 frames let the
  // result panel appear first, as it shows 5 s after a win.
  script += "dump " + (d / "won.json") + "\nwait 300\ntap gameoverPanel\nwait 3\n";
  WriteFile(d.path() / "script.txt", script);
  auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "script.txt", "--dump-state", d / "end.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;

  const json start = json::parse(ReadFile(d / "start.json"));
  EXPECT_EQ(start["GameLevel"], count + 1);
  // An index of -1 goes with a board that has no place in the database; the endless number counts
  // from 1.
  EXPECT_EQ(start["CurrentLevel"], (json{{"index", -1}, {"endless", 1}}));
  EXPECT_EQ(start["battleState"], "WaitForInput");
  EXPECT_EQ(start["gridSize"], (json{{"x", board1.board.width()}, {"y", board1.board.height()}}));
  EXPECT_EQ(start["screens"]["mainUIPanel"]["levelTxt"], "Level " + std::to_string(count + 1)) << "the number keeps counting";

  const json won = json::parse(ReadFile(d / "won.json"));
  EXPECT_EQ(won["battleState"], "GameOver") << "the solver's solution wins the board the game shows";

  const json end = json::parse(ReadFile(d / "end.json"));
  EXPECT_EQ(end["GameLevel"], count + 2);
  EXPECT_EQ(end["CurrentLevel"], (json{{"index", -1}, {"endless", 2}}));
  EXPECT_EQ(end["battleState"], "WaitForInput");
  // The dump shows the running game's state, so the file is read as well to prove the new level
  // number was saved.
  EXPECT_EQ(json::parse(ReadFile(d / "data/prefs.json"))["game_lvl"], count + 2);
}

TEST(EndlessScenario, TheEndingCardAfterTheLastLevelSaysEndlessBoardsFollow) {
  TempDir d("endless_card");
  const std::string first = ReadFile(std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_001.json");
  WriteFile(d.path() / "db/a.json", first);
  // With a single level in the database, one win is enough to reach the ending card.
  WriteFile(d.path() / "db/database.json", R"({"levels": ["a.json"], "endless": true})");
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 1})");
  WriteFile(d.path() / "s.txt", "wait 2\ndrag 1 1 1 0\nwait 301\ntap gameoverPanel\nwait 20\ndump " + (d / "after.json") + "\n");
  auto r = RunGame({"--headless", "--data-dir", d / "data", "--levels", d / "db/database.json", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json after = json::parse(ReadFile(d / "after.json"));
  EXPECT_EQ(after["screens"]["endingPanel"]["visible"], true);
  EXPECT_EQ(after["screens"]["endingPanel"]["nextTxt"], "Endless boards follow, a new one each level.");
  EXPECT_EQ(after["GameLevel"], 2);
  // Endless board 1 is already current while the card is showing: level 2 less the one database
  // level.
  EXPECT_EQ(after["CurrentLevel"], (json{{"index", -1}, {"endless", 1}}));
}

}  // namespace
