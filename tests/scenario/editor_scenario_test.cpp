// SPDX-License-Identifier: MIT
// The level editor and share codes through the real program: a level made from nothing (the
// verdict following each piece placed), saved, tested to a win, found under "My levels",
// played from there, its code copied and opened in another data folder and won there; a resize
// keeping what overlaps; bad codes (pasted, and on the command line), each one sentence, nothing
// saved or changed; --edit on a copy of a level file; a level's card (rename, duplicate, delete
// after asking); a shipped level edited as a copy; the keyboard alone; the daily board from the
// level list.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "puzzle/rules/calendar.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_code.h"
#include "rules/draw_board.h"
#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

namespace fs = std::filesystem;

json Dump(const TempDir& d, const std::string& name) { return json::parse(ReadFile(d / name)); }

TEST(EditorScenario, ALevelMadeFromNothingIsSavedTestedListedPlayedAndSharedToAnotherDataFolder) {
  TempDir d("editor_make");
  // The new 5 x 5 board: a Start at (0, 0) by a tap of the palette and a tap on the tile, an End
  // at (2, 0) by its key at the cursor, a FourDir laid where it links them (won at start), then
  // moved one row down by taking it away and laying it again: a level of one move.
  std::string s = "wait 2\ntap levelSelectButton\nwait 20\ntap makeLevelButton\nwait 20\ndump " + (d / "new") + "\n";
  s += "tap paletteStart\ndrag 0 0 0 0\nwait 12\ndump " + (d / "start") + "\n";
  s += "key Right\nkey Right\nkey Right\nkey 2\nwait 2\ndump " + (d / "end") + "\n";
  s += "edit select FourDir\nedit paint 1 0\nwait 2\ndump " + (d / "linked") + "\n";
  s += "edit paint 1 0\nedit paint 1 1\nwait 2\ndump " + (d / "level") + "\n";
  s += "tap saveLevelButton\nwait 2\ndump " + (d / "saved") + "\n";
  // Tested with the game's own play, won, and back.
  s += "tap testLevelButton\nwait 30\ndump " + (d / "testing") + "\ndrag 1 1 1 0\nwait 320\ntap gameoverPanel\nwait 30\ndump " + (d / "back") + "\n";
  // Out of the editor, into the list: the level under My levels, played from its card.
  s += "tap closeEditorButton\nwait 30\ntap levelSelectButton\nwait 20\ntap myLevelsButton\nwait 2\ndump " + (d / "listed") + "\n";
  s += "tap myLevelButton1\nwait 20\ntap cardCopyButton\nwait 2\ndump " + (d / "card") + "\ntap cardPlayButton\nwait 30\n";
  s += "drag 1 1 1 0\nwait 320\ntap gameoverPanel\nwait 30\ntap levelSelectButton\nwait 20\ntap myLevelsButton\nwait 2\ndump " + (d / "played") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;

  const json fresh = Dump(d, "new");
  EXPECT_EQ(fresh["editor"]["rows"], json::array({".....", ".....", ".....", ".....", "....."}));
  EXPECT_EQ(fresh["editor"]["verdict"]["verdict"], "no Start");
  EXPECT_EQ(fresh["screens"]["editorPanel"]["visible"], true);
  EXPECT_EQ(fresh["screens"]["mainUIPanel"]["visible"], false);
  // The verdict follows each piece.
  EXPECT_EQ(Dump(d, "start")["editor"]["rows"][0], "S....");
  EXPECT_EQ(Dump(d, "start")["editor"]["verdict"]["verdict"], "won at start") << "no End: nothing left to turn";
  EXPECT_EQ(Dump(d, "end")["editor"]["rows"][0], "S.E..") << "the key painted at the cursor";
  EXPECT_EQ(Dump(d, "end")["editor"]["selected"], "End");
  EXPECT_EQ(Dump(d, "end")["editor"]["verdict"]["verdict"], "unsolvable");
  EXPECT_EQ(Dump(d, "linked")["editor"]["verdict"]["verdict"], "won at start");
  const json level = Dump(d, "level");
  EXPECT_EQ(level["editor"]["rows"], json::array({"S.E..", ".F...", ".....", ".....", "....."}));
  EXPECT_EQ(level["editor"]["verdict"]["verdict"], "solved");
  EXPECT_EQ(level["editor"]["verdict"]["par"], 1);
  EXPECT_EQ(level["editor"]["verdict"]["answers"], 1);
  EXPECT_EQ(level["editor"]["verdictTxt"], "5 \u00d7 5 \u00b7 par 1 \u00b7 1 answer \u00b7 difficulty 1.0 \u00b7 0 jam chances");
  EXPECT_EQ(level["gears"].size(), 3u) << "the board on screen is the one being made";
  const std::string code = level["editor"]["code"];
  ASSERT_EQ(code.rfind("CG1-", 0), 0u);

  const json saved = Dump(d, "saved");
  EXPECT_EQ(saved["editor"]["file"], "0001.json");
  EXPECT_EQ(saved["editor"]["changed"], false);
  const json file = json::parse(ReadFile(d / "data/levels/0001.json"));
  EXPECT_EQ(file["name"], "My level 1");
  EXPECT_EQ(file["par"], 1);
  EXPECT_EQ(file["Gears"], json::parse("[[1,0,0,0,0],[0,3,0,0,0],[2,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0]]"));

  const json testing = Dump(d, "testing");
  EXPECT_EQ(testing["CurrentLevel"]["source"], "test");
  EXPECT_EQ(testing["screens"]["mainUIPanel"]["levelTxt"], "Test: My level 1");
  EXPECT_EQ(testing["screens"]["mainUIPanel"]["movesTxt"], "Moves 0 \u00b7 par 1");
  const json back = Dump(d, "back");
  EXPECT_EQ(back["CurrentLevel"]["source"], "edit") << "the result's tap goes back to the editor";
  EXPECT_EQ(back["editor"]["testing"], false);
  EXPECT_EQ(back["Gold"], 0) << "a test pays nothing";

  const json listed = Dump(d, "listed");
  EXPECT_EQ(listed["CurrentLevel"], (json{{"index", 0}})) << "closing the editor goes back to the level the player was at";
  const json mine = listed["screens"]["levelSelectPanel"];
  EXPECT_EQ(mine["mine"], true);
  ASSERT_EQ(mine["levels"].size(), 1u);
  EXPECT_EQ(mine["levels"][0]["name"], "My level 1");
  EXPECT_EQ(mine["levels"][0]["par"], 1);
  EXPECT_EQ(mine["levels"][0]["solved"], false);
  const json card = Dump(d, "card");
  EXPECT_EQ(card["screens"]["levelCardPanel"]["visible"], true);
  EXPECT_EQ(card["clipboard"], code);
  const json played = Dump(d, "played");
  EXPECT_EQ(played["screens"]["levelSelectPanel"]["levels"][0]["best"], 1);
  EXPECT_EQ(played["screens"]["levelSelectPanel"]["levels"][0]["solved"], true);
  EXPECT_EQ(played["Gold"], 0) << "a level of one's own pays nothing";

  // The code opened in a fresh data folder, from the clipboard, and won there.
  TempDir other("editor_other");
  const std::string s2 = "wait 2\nclipboard " + code + "\ntap levelSelectButton\nwait 20\ntap pasteCodeButton\nwait 20\ndump " + (other / "card") +
                         "\ntap cardPlayButton\nwait 30\ndump " + (other / "playing") + "\ndrag 1 1 1 0\nwait 30\ndump " + (other / "won") + "\n";
  WriteFile(other.path() / "s.txt", s2);
  const auto r2 = RunGame({"--headless", "--data-dir", other / "data", "--script", other / "s.txt"});
  ASSERT_EQ(r2.status, 0) << r2.err;
  const json pasted = Dump(other, "card");
  EXPECT_EQ(pasted["screens"]["levelCardPanel"]["mode"], "code");
  EXPECT_EQ(pasted["screens"]["levelCardPanel"]["line1Txt"], "5 \u00d7 5 \u00b7 par 1 \u00b7 1 answer");
  EXPECT_EQ(Dump(other, "playing")["CurrentLevel"]["source"], "code");
  EXPECT_EQ(Dump(other, "playing")["gridSize"], (json{{"x", 5}, {"y", 5}}));
  EXPECT_EQ(Dump(other, "won")["battleState"], "GameOver");
  const json prefs = json::parse(ReadFile(other / "data/prefs.json"));
  bool best = false;
  for (const auto& [key, value] : prefs.items()) best = best || (key.rfind("level_", 0) == 0 && value == 1);
  EXPECT_TRUE(best) << prefs.dump();
  EXPECT_FALSE(fs::exists(other.path() / "data/levels")) << "playing a code saves no level";
}

TEST(EditorScenario, AResizeFromEachSideKeepsWhatOverlapsAndEditOpensACopyOfALevelFile) {
  TempDir d("editor_resize");
  WriteFile(d.path() / "level.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 1], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]], "par": 1})");
  const std::string before = ReadFile(d / "level.json");
  std::string s = "wait 3\ndump " + (d / "opened") + "\n";
  s += "tap addColumnLeftButton\nwait 2\ntap addRowTopButton\nwait 2\ndump " + (d / "grown") + "\n";
  s += "tap removeColumnLeftButton\nwait 2\ntap removeRowTopButton\nwait 2\nkey shift+Right\nkey ctrl+Up\nwait 2\ndump " + (d / "cut") + "\n";
  for (int i = 0; i < 6; ++i) s += "key ctrl+z\n";
  s += "wait 2\ndump " + (d / "undone") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--edit", d / "level.json", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  const json opened = Dump(d, "opened");
  EXPECT_EQ(opened["editor"]["rows"], json::array({"S.E", ".F."}));
  EXPECT_EQ(opened["editor"]["locked"], json::array({"...", "x.."}));
  EXPECT_EQ(opened["editor"]["file"], nullptr) << "a copy: no file of its own until saved";
  EXPECT_EQ(opened["editor"]["verdict"]["par"], 1);
  // A column on the left, a row on the top: everything moves one down and one right.
  const json grown = Dump(d, "grown");
  EXPECT_EQ(grown["editor"]["rows"], json::array({"....", ".S.E", "..F."}));
  EXPECT_EQ(grown["editor"]["locked"], json::array({"....", "....", ".x.."}));
  EXPECT_EQ(grown["gridSize"], (json{{"x", 4}, {"y", 3}}));
  // Taken away again, then a column more on the right and the top row less (the keys).
  const json cut = Dump(d, "cut");
  EXPECT_EQ(cut["editor"]["rows"], json::array({".F.."}));
  EXPECT_EQ(cut["editor"]["locked"], json::array({"x..."}));
  EXPECT_EQ(cut["gridSize"], (json{{"x", 4}, {"y", 1}}));
  const json undone = Dump(d, "undone");
  EXPECT_EQ(undone["editor"]["rows"], opened["editor"]["rows"]);
  EXPECT_EQ(undone["editor"]["undo"], 0);
  EXPECT_EQ(undone["editor"]["redo"], 6);
  EXPECT_EQ(ReadFile(d / "level.json"), before) << "the level file is never written";
  EXPECT_FALSE(fs::exists(d.path() / "data/levels")) << "an edit undone to nothing is saved nowhere";
}

// A level's card renames (on the name card), duplicates, and deletes only after asking (Keep
// keeps it); a level of the game, its code copied from the level list and pasted (or Edit on the
// list's code line), is edited as a copy that becomes one of the player's levels, the game's own
// untouched.
TEST(EditorScenario, ALevelsCardRenamesDuplicatesAndDeletesAfterAskingAndAShippedLevelIsEditedAsACopy) {
  TempDir d("editor_card");
  std::string s = "wait 2\nedit new\nedit select Start\nedit paint 0 0\nedit select End\nedit paint 2 0\nedit select FourDir\nedit paint 1 1\n";
  s += "edit save\nedit close\nwait 20\ntap levelSelectButton\nwait 20\ntap myLevelsButton\nwait 2\ntap myLevelButton1\nwait 20\n";
  s += "tap cardRenameButton\nwait 20\n";
  for (int i = 0; i < 10; ++i) s += "key Backspace\n";  // "My level 1"
  s += "type Gear garden\nkey Return\nwait 20\ndump " + (d / "renamed") + "\n";
  s += "tap cardDuplicateButton\nwait 5\ndump " + (d / "duplicated") + "\n";
  s += "tap cardDeleteButton\nwait 5\ndump " + (d / "asking") + "\ntap cardKeepButton\nwait 5\ndump " + (d / "kept") + "\n";
  s += "tap cardDeleteButton\nwait 5\ntap cardConfirmDeleteButton\nwait 20\ndump " + (d / "deleted") + "\n";
  // Level 1 of the game: its code from the list's code line, pasted, edited, changed, closed.
  s += "tap closeLevelSelectButton\nwait 20\ntap levelSelectButton\nwait 20\ntap copyLevelCodeButton\nwait 2\ntap pasteCodeButton\nwait 20\n";
  s += "tap cardEditButton\nwait 20\ndump " + (d / "editing") + "\nedit select Block\nedit paint 0 1\nedit close\nwait 20\n";
  s += "tap levelSelectButton\nwait 20\ntap myLevelsButton\nwait 2\ndump " + (d / "mine") + "\n";
  // And straight from the list's code line.
  s += "tap closeLevelSelectButton\nwait 20\ntap levelSelectButton\nwait 20\ntap editLevelCopyButton\nwait 20\ndump " + (d / "direct") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const std::string shipped = ReadFile(fs::path(COGSONG_SOURCE_DIR) / "assets/levels/001.json");
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;

  auto names = [](const json& dump) {
    std::vector<std::string> out;
    for (const json& l : dump["screens"]["levelSelectPanel"]["levels"]) out.push_back(l["name"].get<std::string>() + " " + l["file"].get<std::string>());
    return out;
  };
  const json renamed = Dump(d, "renamed");
  EXPECT_EQ(renamed["screens"]["levelCardPanel"]["titleTxt"], "Gear garden");
  EXPECT_EQ(names(renamed), (std::vector<std::string>{"Gear garden 0001.json"}));
  const json duplicated = Dump(d, "duplicated");
  EXPECT_EQ(duplicated["screens"]["levelCardPanel"]["file"], "0002.json") << "the card shows the copy";
  EXPECT_EQ(names(duplicated), (std::vector<std::string>{"Gear garden 0001.json", "Gear garden (copy) 0002.json"}));
  const json asking = Dump(d, "asking");
  EXPECT_EQ(asking["screens"]["levelCardPanel"]["asksToDelete"], true);
  EXPECT_EQ(asking["screens"]["levelCardPanel"]["line1Txt"], "Delete this level? It cannot be undone.");
  EXPECT_EQ(names(Dump(d, "kept")).size(), 2u) << "Keep keeps it";
  EXPECT_EQ(Dump(d, "kept")["screens"]["levelCardPanel"]["asksToDelete"], false);
  const json deleted = Dump(d, "deleted");
  EXPECT_EQ(deleted["screens"]["levelCardPanel"]["visible"], false);
  EXPECT_EQ(names(deleted), (std::vector<std::string>{"Gear garden 0001.json"})) << "the list is read again from the folder";

  const json editing = Dump(d, "editing");
  EXPECT_EQ(editing["editor"]["rows"], json::array({"S.E", ".H."})) << "level 1 of the game";
  EXPECT_EQ(editing["editor"]["file"], nullptr) << "a copy, none of the player's files yet";
  // Saved on closing, as the next file (the deleted one's name is free again).
  EXPECT_EQ(names(Dump(d, "mine")), (std::vector<std::string>{"Gear garden 0001.json", "My level 2 0002.json"}));
  const json copy = json::parse(ReadFile(d / "data/levels/0002.json"));
  EXPECT_EQ(copy["Gears"], json::parse("[[1,10],[0,5],[2,0]]"));
  EXPECT_EQ(ReadFile(fs::path(COGSONG_SOURCE_DIR) / "assets/levels/001.json"), shipped);
  const json direct = Dump(d, "direct")["editor"];
  EXPECT_EQ(direct["name"], "Level 1 (copy)");
  EXPECT_EQ(direct["rows"], json::array({"S.E", ".H."}));
  EXPECT_EQ(direct["file"], nullptr);
}

// The keyboard alone: the cursor, Space laying the entry, an entry's key picking and laying it,
// Backspace erasing; T tests the level and E, or Escape, comes back; Escape closes the editor.
TEST(EditorScenario, TheKeyboardAlonePaintsTestsAndComesBack) {
  TempDir d("editor_keys");
  std::string s = "wait 2\nedit new\nwait 2\nkey Right\nkey Space\nwait 2\ndump " + (d / "first") + "\n";
  s += "key Right\nkey Right\nkey 2\nkey Down\nkey Left\nkey 3\nkey Left\nkey Left\nkey 1\nkey Backspace\nwait 2\ndump " + (d / "erased") + "\n";
  s += "key 1\nwait 2\ndump " + (d / "painted") + "\n";
  s += "key t\nwait 30\ndump " + (d / "testing") + "\nkey e\nwait 30\ndump " + (d / "back") + "\n";
  s += "key t\nwait 30\nkey Escape\nwait 30\ndump " + (d / "escaped") + "\nkey Escape\nwait 30\ndump " + (d / "closed") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json first = Dump(d, "first");
  EXPECT_EQ(first["editor"]["rows"][0], "F....") << "the first arrow only shows the cursor; Space lays the entry picked (FourDir)";
  EXPECT_EQ(Dump(d, "erased")["editor"]["rows"], json::array({"F.E..", ".F...", ".....", ".....", "....."}));
  const json painted = Dump(d, "painted");
  EXPECT_EQ(painted["editor"]["rows"], json::array({"F.E..", "SF...", ".....", ".....", "....."}));
  EXPECT_EQ(painted["editor"]["selected"], "Start");
  EXPECT_EQ(painted["editor"]["verdict"]["verdict"], "solved");
  EXPECT_EQ(Dump(d, "testing")["CurrentLevel"]["source"], "test");
  for (const char* back : {"back", "escaped"}) {
    const json b = Dump(d, back);
    EXPECT_EQ(b["CurrentLevel"]["source"], "edit") << back;
    EXPECT_EQ(b["editor"]["testing"], false) << back;
    EXPECT_EQ(b["editor"]["rows"], painted["editor"]["rows"]) << back;
  }
  const json closed = Dump(d, "closed");
  EXPECT_FALSE(closed.contains("editor"));
  EXPECT_EQ(closed["CurrentLevel"], (json{{"index", 0}}));
  EXPECT_TRUE(fs::exists(d.path() / "data/levels/0001.json")) << "closed, the level is saved";
}

// A stroke of the pointer over a row of tiles is one edit; its first tile says whether it lays
// the entry or takes it away.
TEST(EditorScenario, AStrokeOfThePointerIsOneEditItsFirstTileSayingWhetherItLaysOrTakesAway) {
  TempDir d("editor_stroke");
  const std::string s = "wait 2\nedit new\nedit select Locked\ndrag 0 4 4 4\nwait 5\ndump " + (d / "laid") + "\ndrag 0 4 2 4\nwait 5\ndump " +
                        (d / "taken") + "\nedit undo\nwait 2\ndump " + (d / "undone") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json laid = Dump(d, "laid")["editor"], taken = Dump(d, "taken")["editor"], undone = Dump(d, "undone")["editor"];
  EXPECT_EQ(laid["locked"][4], "xxxxx");
  EXPECT_EQ(laid["undo"], 1);
  EXPECT_EQ(taken["locked"][4], "...xx");
  EXPECT_EQ(taken["undo"], 2);
  EXPECT_EQ(undone["locked"][4], "xxxxx") << "one undo takes the whole stroke back";
}

TEST(EditorScenario, ABadCodeIsOneSentenceToThePlayerAndOneLineOnTheCommandLineAndNothingChanges) {
  const std::string good = Rules::LevelCode(DrawBoard::Draw({"S.E", ".F."}));
  std::string typo = good;
  typo[7] = typo[7] == 'A' ? 'B' : 'A';
  std::string sum = good;
  sum.back() = sum.back() == 'A' ? 'B' : 'A';
  struct Case {
    const char* why;
    std::string code;
    Rules::CodeFault fault;             // None: a level the solver refuses
    Rules::Verdict verdict = Rules::Verdict::Solved;
  };
  const Case cases[] = {
      {"a typo", typo, Rules::CodeFault::Typo},
      {"cut short", good.substr(0, good.size() - 6), Rules::CodeFault::Truncated},
      {"a wrong checksum", sum, Rules::CodeFault::Typo},
      {"a newer version", "CG2-" + good.substr(4), Rules::CodeFault::UnknownVersion},
      {"a board over the limits", Rules::SealLevelCode("QQGA"), Rules::CodeFault::OverLimits},
      {"no code at all", "hello", Rules::CodeFault::NotACode},
      {"a level that cannot be won", Rules::LevelCode(DrawBoard::Draw({"S.E", ".V."})), Rules::CodeFault::None, Rules::Verdict::Unsolvable},
      {"a level won at its start", Rules::LevelCode(DrawBoard::Draw({"SFE"})), Rules::CodeFault::None, Rules::Verdict::WonAtStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string sentence(c.fault != Rules::CodeFault::None ? Rules::CodeFaultText(c.fault) : Rules::JudgeText(c.verdict));
    TempDir d("editor_bad");
    const std::string prefs = R"({"Gold": 30, "game_lvl": 4})";
    WriteFile(d.path() / "data/prefs.json", prefs);
    // Pasted: the message says it, the level stays, nothing is written.
    WriteFile(d.path() / "s.txt", "wait 2\nclipboard " + c.code + "\ntap levelSelectButton\nwait 20\ntap pasteCodeButton\nwait 30\ndump " +
                                      (d / "pasted") + "\n");
    const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json pasted = Dump(d, "pasted");
    EXPECT_EQ(pasted["screens"]["messagePanel"]["visible"], true);
    EXPECT_EQ(pasted["screens"]["messagePanel"]["titleTxt"], "Paste code");
    EXPECT_EQ(pasted["screens"]["messagePanel"]["messageTxt1"], sentence);
    EXPECT_EQ(pasted["screens"]["levelCardPanel"]["visible"], false);
    EXPECT_EQ(pasted["CurrentLevel"], (json{{"index", 3}}));
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), prefs) << "the script ran no save: the store is as it was";
    EXPECT_FALSE(fs::exists(d.path() / "data/levels"));
    // On the command line: one error line, status 2, the store untouched.
    const auto cl = RunGame({"--headless", "--data-dir", d / "data", "--code", c.code, "--frames", "3"});
    EXPECT_EQ(cl.status, 2);
    ASSERT_EQ(cl.ErrLines().size(), 1u) << cl.err;
    EXPECT_EQ(cl.ErrLines()[0].rfind("[error] Command line: --code: " + sentence, 0), 0u) << cl.err;
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), prefs);
    EXPECT_FALSE(fs::exists(d.path() / "data/levels"));
  }
  // A good one on the command line is played at once.
  TempDir d("editor_code");
  const auto ok = RunGame({"--headless", "--data-dir", d / "data", "--code", "  " + good + " ", "--frames", "3", "--dump-state", d / "end.json"});
  ASSERT_EQ(ok.status, 0) << ok.err;
  const json end = json::parse(ReadFile(d / "end.json"));
  EXPECT_EQ(end["CurrentLevel"]["source"], "code");
  EXPECT_EQ(end["screens"]["mainUIPanel"]["levelTxt"], "Shared level");
  EXPECT_EQ(end["screens"]["mainUIPanel"]["movesTxt"], "Moves 0 \u00b7 par 1");
}

}  // namespace

namespace {

// Today as the game reads it (the device's local clock).
Rules::CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TEST(DailyScenario, TheDaysBoardIsReachedFromTheLevelListWonAndItsResultKeptUnderTheDate) {
  const Rules::CalendarDate today = Today();
  const Rules::GeneratedLevel board = Rules::DailyLevel(today, GameConfiguration{});
  TempDir d("daily");
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 3})");
  std::string s = "wait 2\ntap levelSelectButton\nwait 20\ntap myLevelsButton\ntap previousPageButton\nwait 2\ndump " + (d / "page") +
                  "\ntap dailyButton\nwait 20\ndump " + (d / "playing") + "\n";
  for (const Rules::Move& m : board.solution.moves)
    s += "drag " + std::to_string(m.from.x) + " " + std::to_string(m.from.y) + " " + std::to_string(m.to.x) + " " + std::to_string(m.to.y) +
         "\nwait 3\n";
  s += "wait 320\ntap gameoverPanel\nwait 30\ndump " + (d / "after") + "\ntap levelSelectButton\nwait 20\ntap myLevelsButton\ntap previousPageButton\n";
  s += "wait 2\ndump " + (d / "again") + "\n";
  WriteFile(d.path() / "s.txt", s);
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  const json page = Dump(d, "page")["screens"]["levelSelectPanel"];
  EXPECT_EQ(page["daily"], true);
  EXPECT_EQ(page["pageTitleTxt"], "Daily board");
  ASSERT_EQ(page["levels"].size(), 1u);
  EXPECT_EQ(page["levels"][0]["file"], Rules::ToString(today));
  EXPECT_EQ(page["levels"][0]["par"], board.solution.par);
  EXPECT_EQ(page["codeTxt"], "Daily " + Rules::ToString(today) + " \u00b7 " + Rules::LevelCode(board.board)) << "the day's code";
  const json playing = Dump(d, "playing");
  EXPECT_EQ(playing["CurrentLevel"]["source"], "daily");
  EXPECT_EQ(playing["screens"]["mainUIPanel"]["levelTxt"], "Daily " + Rules::ToString(today));
  EXPECT_EQ(playing["gridSize"], (json{{"x", board.board.width()}, {"y", board.board.height()}}));
  // Won in par: the day pays as a level does, and its continue goes back to the level the player was at.
  const json after = Dump(d, "after");
  EXPECT_EQ(after["CurrentLevel"], (json{{"index", 2}}));
  EXPECT_EQ(after["GameLevel"], 3);
  EXPECT_EQ(after["Gold"], 15);
  const json again = Dump(d, "again")["screens"]["levelSelectPanel"]["levels"][0];
  EXPECT_EQ(again["solved"], true);
  EXPECT_EQ(again["best"], board.solution.par);
  std::string key = "daily_" + Rules::ToString(today);
  key.erase(std::remove(key.begin(), key.end(), '-'), key.end());
  EXPECT_EQ(json::parse(ReadFile(d / "data/prefs.json"))[key], board.solution.par);
}

}  // namespace
