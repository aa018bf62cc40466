// SPDX-License-Identifier: MIT
// Undo, restart, gold, hints and the ending card of the real game, played by scripts through the
// binary and read back from the dump and the saved progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/game_scene.h"
#include "puzzle/game_configuration.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/solver.h"
#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// Checks undo, restart, gold, hints and the ending card from the outside: each test hands a list
// of script lines to Play, which runs the binary on them and returns the run's result with its
// JSON dumps. Assertions then compare dumps taken at different points of one run, or read the
// saved preferences. The tests share nothing but this source path, since each has its own
// temporary folder, where some write preferences first to start with chosen gold or at a chosen
// level. The hint test also calls the rules' solver directly, to judge the move the game proposed.
const std::string kSource = COGSONG_SOURCE_DIR;

// Runs the script on a level file (or the shipped database when empty); the dumps by name.
struct Played {
  Scenario::RunResult run;
  std::map<std::string, json> dumps;
};
// A "dump NAME" line is rewritten to a full path in the test's folder, and NAME becomes the key in
// the result; other lines pass through unchanged. The data folder belongs to `d`, so a second call
// with the same `d` carries on from the progress that is saved there. The exit status is not
// checked here: callers assert it before they look at a dump.
Played Play(TempDir& d, const std::string& level, const std::vector<std::string>& lines, const std::vector<std::string>& extra = {}) {
  std::string script;
  std::vector<std::string> names;
  for (const std::string& l : lines) {
    if (l.rfind("dump ", 0) == 0) {
      names.push_back(l.substr(5));
      script += "dump " + (d / (l.substr(5) + ".json")) + "\n";
    } else {
      script += l + "\n";
    }
  }
  WriteFile(d.path() / "s.txt", script);
  std::vector<std::string> args = {"--headless", "--seed", "3", "--script", d / "s.txt", "--data-dir", d / "data"};
  if (!level.empty()) {
    args.push_back("--level-file");
    args.push_back(level);
  }
  args.insert(args.end(), extra.begin(), extra.end());
  Played p;
  p.run = RunGame(args);
  for (const std::string& n : names) {
    const std::string text = ReadFile(d.path() / (n + ".json"));
    // json::parse throws on empty text, so a dump that reads back empty is kept as null and the
    // caller can still report the run's own error output.
    p.dumps[n] = text.empty() ? json() : json::parse(text);
  }
  return p;
}

// Reduces a board to which tiles hold a gear, in the order of the dump. The kind of gear is left
// out, so two boards with different gears on the same tiles compare equal.
std::vector<json> Pieces(const json& dump) {
  std::vector<json> out;
  for (const json& t : dump["tiles"]) out.push_back({t["x"], t["y"], t["hasGear"]});
  return out;
}

TEST(ProgressScenario, UndoTakesAPieceBackOffALockedTileAndRedoPutsItBack) {
  TempDir d("undo");
  // S at (0, 0), F at (1, 1), a Locked tile at (2, 0), the End at (2, 1).
  Played p = Play(d, kSource + "/tests/golden/levels/locked_drop.json",
                  {"wait 2", "dump start", "drag 1 1 2 0", "wait 3", "dump trapped", "drag 2 0 1 0", "wait 3", "dump refused",
                   "tap undoButton", "wait 3", "dump undone", "tap redoButton", "wait 3", "dump redone"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  EXPECT_EQ(p.run.CountPrefix("[error]"), 0) << p.run.err;
  // The drop onto the Locked tile counts as a move and a history step, so the later refusal is
  // about lifting the piece, not about putting it there.
  EXPECT_EQ(p.dumps["trapped"]["moves"], 1);
  EXPECT_EQ(p.dumps["trapped"]["history"], 1);
  EXPECT_EQ(Pieces(p.dumps["refused"]), Pieces(p.dumps["trapped"])) << "a piece on a Locked tile does not lift";
  EXPECT_EQ(Pieces(p.dumps["undone"]), Pieces(p.dumps["start"]));
  // An undo takes the move counter back along with the board: 1 move and 1 step become 0 and 0,
  // and the redo below reaches step 1 again.
  EXPECT_EQ(p.dumps["undone"]["moves"], 0);
  EXPECT_EQ(p.dumps["undone"]["history"], 0);
  EXPECT_EQ(p.dumps["undone"]["screens"]["mainUIPanel"]["movesTxt"], "Moves 0");
  EXPECT_EQ(Pieces(p.dumps["redone"]), Pieces(p.dumps["trapped"]));
  EXPECT_EQ(p.dumps["redone"]["history"], 1);
}

TEST(ProgressScenario, RestartPutsTheFirstBoardBackAndAnUndoTakesItBack) {
  TempDir d("restart");
  Played p = Play(d, kSource + "/tests/golden/levels/first_005.json",
                  {"wait 2", "dump start", "drag 2 3 0 1", "wait 3", "drag 0 3 1 1", "wait 3", "dump played", "tap restartButton",
                   "wait 3", "dump restarted", "tap undoButton", "wait 3", "dump undone"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  EXPECT_EQ(p.dumps["played"]["moves"], 2);
  EXPECT_EQ(Pieces(p.dumps["restarted"]), Pieces(p.dumps["start"]));
  EXPECT_EQ(p.dumps["restarted"]["moves"], 0);
  // The restart is a step of its own: two drags and the restart make 3, though the move counter is
  // back at 0. That is why one undo can return to the played board and its 2 moves.
  EXPECT_EQ(p.dumps["restarted"]["history"], 3);
  // Pieces sees only which tiles are taken, so this also compares the gear types. Sorting makes
  // the result independent of the order in which the dump lists the gears.
  auto kinds = [](const json& dump) {
    std::vector<json> out;
    for (const json& g : dump["gears"]) out.push_back({g["x"], g["y"], g["gearType"]});
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(kinds(p.dumps["restarted"]), kinds(p.dumps["start"]));
  EXPECT_EQ(Pieces(p.dumps["undone"]), Pieces(p.dumps["played"]));
  EXPECT_EQ(p.dumps["undone"]["moves"], 2);
}

TEST(ProgressScenario, AFirstWinBringsGoldAndASecondWinOfTheSameLevelDoesNot) {
  TempDir d("gold");
  // The six first levels: no par recorded, so a first win brings the 10 gold alone.
  Played p = Play(d, "",
                  {"wait 2", "drag 1 1 1 0", "wait 301", "dump first", "tap gameoverPanel", "wait 3", "tap previousLevelButton", "wait 3",
                   "drag 1 1 1 0", "wait 301", "dump second"},
                  {"--levels", kSource + "/tests/golden/levels/first_levels.json"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  const json& first = p.dumps["first"];
  EXPECT_EQ(first["Gold"], 10);
  EXPECT_EQ(first["screens"]["coinBarTxt"], "10") << "the coin bar heard the gold";
  EXPECT_EQ(first["screens"]["gameoverPanel"]["rewardTxt"], "1 move \u00b7 +10 gold");
  const json& second = p.dumps["second"];
  // The tap on the panel went on to the next level and previousLevelButton came back, so this
  // second win is again of level 1. Gold stays at 10 and the reward text names only the move.
  EXPECT_EQ(second["GameLevel"], 1);
  EXPECT_EQ(second["Gold"], 10);
  EXPECT_EQ(second["screens"]["coinBarTxt"], "10");
  EXPECT_EQ(second["screens"]["gameoverPanel"]["rewardTxt"], "1 move");
  json prefs = json::parse(ReadFile(d / "data/prefs.json"));
  EXPECT_EQ(prefs["Gold"], 10);
  EXPECT_EQ(prefs["best_1"], 1);
}

// A hint weighs three levels won in par: from no gold, two such wins are not enough for one, the
// third buys it and leaves nothing.
TEST(ProgressScenario, ThreeLevelsWonInParPayForAHint) {
  TempDir d("gold_weight");
  // Won by one move (the FourDir up between the Start and the End), par 1.
  WriteFile(d.path() / "one.json",
            R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]], "par": 1})");
  // The same file is listed four times, but each entry is a level of its own, so each win is a
  // first win. The fourth entry gives the last hint a board to be asked for on.
  WriteFile(d.path() / "levels.json", R"({"levels": ["one.json", "one.json", "one.json", "one.json"]})");
  WriteFile(d.path() / "data/prefs.json", R"({"first_hint": 1})");
  const std::vector<std::string> win = {"drag 1 1 1 0", "wait 3", "drag 0 0 0 0", "wait 3", "tap gameoverPanel", "wait 3"};
  std::vector<std::string> lines = {"wait 2"};
  // Two wins lead to level 3, where the first hint is asked for and refused; the message is closed
  // before the third win is played.
  for (int n = 0; n < 2; ++n) lines.insert(lines.end(), win.begin(), win.end());
  lines.insert(lines.end(), {"tap hintButton", "wait 3", "dump short", "tap messageOkButton", "wait 30"});
  lines.insert(lines.end(), win.begin(), win.end());
  lines.insert(lines.end(), {"tap hintButton", "wait 3", "dump bought"});
  Played p = Play(d, "", lines, {"--levels", d / "levels.json"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  const json& shortOf = p.dumps["short"];
  EXPECT_EQ(shortOf["GameLevel"], 3);
  // Two wins brought 30, 15 each. The third makes 45, and the hint bought on level 4 leaves 0, so
  // a hint costs 45.
  EXPECT_EQ(shortOf["Gold"], 30);
  EXPECT_TRUE(shortOf["hint"]["shown"].is_null());
  EXPECT_EQ(shortOf["screens"]["messagePanel"]["visible"], true) << "the message says what a hint costs";
  const json& bought = p.dumps["bought"];
  EXPECT_EQ(bought["GameLevel"], 4);
  EXPECT_EQ(bought["hint"]["shown"], json::parse(R"({"from": [1, 1], "to": [1, 0]})")) << bought["hint"].dump();
  EXPECT_EQ(bought["Gold"], 0);
}

TEST(ProgressScenario, AHintsMoveIsAMoveOfAShortestSolution) {
  TempDir d("hint");
  WriteFile(d.path() / "data/prefs.json", R"({"Gold": 52})");
  const std::string level = kSource + "/tests/golden/levels/first_005.json";
  Played p = Play(d, level, {"wait 2", "tap hintButton", "wait 30", "dump hinted"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  const json& h = p.dumps["hinted"];
  ASSERT_FALSE(h["hint"]["shown"].is_null()) << h["hint"].dump();
  // The price of 45 comes off the 52 written above, which leaves 7.
  EXPECT_EQ(h["Gold"], 7);
  EXPECT_EQ(h["screens"]["coinBarTxt"], "7");
  // The move takes one off the par of the level.
  App::RegisterComponentReaders();
  // The level file is loaded and solved afresh in the test's own process, so the par does not come
  // from the dump.
  const auto config = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
  Rules::Board board = LevelFiles::LoadLevel(level)->ToBoard();
  const int par = Rules::Solve(board, *config).par;
  const Rules::Move m{{h["hint"]["shown"]["from"][0], h["hint"]["shown"]["from"][1]}, {h["hint"]["shown"]["to"][0], h["hint"]["shown"]["to"][1]}};
  // ApplyMove changes `board` in place, so the par has to be taken before it. One move can lower
  // the par by at most one, and only a move that begins a shortest solution does so; the test
  // therefore accepts whichever such move the hint picks.
  ASSERT_TRUE(Rules::ApplyMove(board, m));
  EXPECT_EQ(Rules::Solve(board, *config).par, par - 1);
}

TEST(ProgressScenario, TheEndingCardFollowsTheLastLevelOnce) {
  TempDir d("ending");
  WriteFile(d.path() / "db/a.json", ReadFile(kSource + "/tests/golden/levels/first_001.json"));
  WriteFile(d.path() / "db/b.json", ReadFile(kSource + "/tests/golden/levels/first_001.json"));
  WriteFile(d.path() / "db/database.json", R"({"levels": ["a.json", "b.json"]})");
  // Starting at level 2 of 2 makes a single win the last one while level 1 stays unwon, which
  // decides the card's wording below.
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 2})");
  const std::vector<std::string> win = {"wait 2", "drag 1 1 1 0", "wait 301", "tap gameoverPanel", "wait 20", "dump after"};
  Played p = Play(d, "", win, {"--levels", d / "db/database.json"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  EXPECT_EQ(p.dumps["after"]["screens"]["endingPanel"]["visible"], true);
  // Level 1 was never won: the card says what was done, and where the rest is.
  EXPECT_EQ(p.dumps["after"]["screens"]["endingPanel"]["headTxt"], "The last level is won");
  EXPECT_EQ(p.dumps["after"]["screens"]["endingPanel"]["nextTxt"], "The level list shows the rest.");
  EXPECT_EQ(p.dumps["after"]["GameLevel"], 3);
  // The ending is remembered in the saved progress; the second run starts with this value already
  // set and expects the same win to show no card.
  EXPECT_EQ(json::parse(ReadFile(d / "data/prefs.json"))["all_done"], 1);

  // Level 4 is the last level again: no second card.
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 4, "all_done": 1})");
  Played again = Play(d, "", win, {"--levels", d / "db/database.json"});
  ASSERT_EQ(again.run.status, 0) << again.run.err;
  EXPECT_EQ(again.dumps["after"]["screens"]["endingPanel"]["visible"], false);
}

}  // namespace
