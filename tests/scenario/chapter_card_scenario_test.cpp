// SPDX-License-Identifier: MIT
// Chapters' cards through the real game: the first time a level of a chapter with a card starts,
// the card lies over the board (its name, its text, How to play's pictures it names) and takes
// the input until it is closed; closed, it is remembered in the store and never comes back; a
// run that ends with it open shows it again; a chapter without a card, and an older database
// without chapters, show none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

const std::string kSource = COGSONG_SOURCE_DIR;

// Plays `script` (its dumps named 0.json, 1.json, ... in order) on the database `levels` (the
// shipped one when empty).
struct Played {
  Scenario::RunResult result;
  std::vector<json> dumps;
};
Played Play(const TempDir& d, const std::vector<std::string>& script, const std::string& levels = {}) {
  std::string text;
  int n = 0;
  for (const std::string& line : script) text += line == "dump" ? "dump " + (d / (std::to_string(n++) + ".json")) + "\n" : line + "\n";
  WriteFile(d.path() / "s.txt", text);
  std::vector<std::string> args = {"--headless", "--data-dir", d / "data", "--script", d / "s.txt"};
  if (!levels.empty()) args.insert(args.end(), {"--levels", levels});
  Played r;
  r.result = RunGame(args);
  for (int i = 0; i < n; ++i) r.dumps.push_back(json::parse(ReadFile(d.path() / (std::to_string(i) + ".json"))));
  return r;
}

json Prefs(const TempDir& d) { return json::parse(ReadFile(d.path() / "data/prefs.json")); }
const json& Card(const json& dump) { return dump["screens"]["chapterCardPanel"]; }

}  // namespace

TEST(ChapterCardScenario, TheFirstChaptersCardGreetsANewPlayerTakesTheBoardsInputAndNeverComesBackOnceClosed) {
  TempDir d("card_first");
  json shipped;
  std::ifstream(kSource + "/assets/levels/database.json") >> shipped;
  // Level 1 is won by one drag (1, 1) to (1, 0): under the card the drag does nothing.
  const Played first = Play(d, {"wait 2", "dump", "drag 1 1 1 0", "wait 5", "dump", "key Return", "wait 20", "dump", "drag 1 1 1 0",
                                "wait 5", "dump", "quit"});
  ASSERT_EQ(first.result.status, 0) << first.result.err;
  const json& open = Card(first.dumps[0]);
  EXPECT_EQ(open["visible"], true);
  EXPECT_EQ(open["titleTxt"], "Chapter 1 of 8");
  EXPECT_EQ(open["nameTxt"], "Straight and corner");
  EXPECT_EQ(open["cardTxt"], shipped["chapters"][0]["card"]);
  EXPECT_EQ(open["art"], json::array({"straight", "corner"}));
  EXPECT_EQ(first.dumps[1]["moves"], 0) << "the card takes the drag";
  EXPECT_EQ(Card(first.dumps[2])["visible"], false) << "Return presses Play";
  EXPECT_EQ(first.dumps[3]["battleState"], "GameOver");
  EXPECT_EQ(Prefs(d)["card_Straight and corner"], 1);

  // The next run, a restart and the chapter's other levels: no card.
  const Played again = Play(d, {"wait 2", "dump", "tap restartButton", "wait 2", "dump", "tap nextLevelButton", "wait 2", "dump", "quit"});
  ASSERT_EQ(again.result.status, 0) << again.result.err;
  for (const json& dump : again.dumps) EXPECT_EQ(Card(dump)["visible"], false) << dump["GameLevel"];
}

TEST(ChapterCardScenario, AnyLevelOfAChapterWithACardBringsItOnceAndARunEndedUnderItShowsItAgain) {
  TempDir d("card_chapters");
  // Three levels: chapter "Plain" without a card, chapter "Locks" with one (and a picture).
  const std::string level = ReadFile(kSource + "/tests/golden/levels/first_001.json");
  for (const char* name : {"a.json", "b.json", "c.json"}) WriteFile(d.path() / name, level);
  WriteFile(d.path() / "db.json", R"({"levels": ["a.json", "b.json", "c.json"], "chapters": [
      {"name": "Plain", "first": "a.json"},
      {"name": "Locks", "first": "b.json", "card": "A piece dropped here stays.", "art": ["locked"]}]})");
  const std::string db = d / "db.json";
  const Played plain = Play(d, {"wait 2", "dump", "quit"}, db);
  ASSERT_EQ(plain.result.status, 0) << plain.result.err;
  EXPECT_EQ(Card(plain.dumps[0])["visible"], false) << "a chapter without a card";

  // Reached in its middle (level 3), the chapter's card shows; the run ends under it.
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 3})");
  const Played ended = Play(d, {"wait 2", "dump", "quit"}, db);
  ASSERT_EQ(ended.result.status, 0) << ended.result.err;
  EXPECT_EQ(Card(ended.dumps[0])["visible"], true);
  EXPECT_EQ(Card(ended.dumps[0])["titleTxt"], "Chapter 2 of 2");
  EXPECT_EQ(Card(ended.dumps[0])["art"], json::array({"locked"}));
  EXPECT_FALSE(Prefs(d).contains("card_Locks")) << "not closed: not yet seen";

  // Shown again, closed with Escape this time: remembered, and level 2 of the chapter shows none.
  const Played closed = Play(d, {"wait 2", "dump", "key Escape", "wait 20", "tap previousLevelButton", "wait 2", "dump", "quit"}, db);
  ASSERT_EQ(closed.result.status, 0) << closed.result.err;
  EXPECT_EQ(Card(closed.dumps[0])["visible"], true);
  EXPECT_EQ(closed.dumps[1]["GameLevel"], 2);
  EXPECT_EQ(Card(closed.dumps[1])["visible"], false);
  EXPECT_EQ(Prefs(d)["card_Locks"], 1);

  // An older database, without chapters: none.
  TempDir old("card_none");
  const Played none = Play(old, {"wait 2", "dump", "quit"}, kSource + "/tests/golden/levels/first_levels.json");
  ASSERT_EQ(none.result.status, 0) << none.result.err;
  EXPECT_EQ(Card(none.dumps[0])["visible"], false);
}
