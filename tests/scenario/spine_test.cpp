// SPDX-License-Identifier: MIT
// The game run headless through its command line: saved progress, pause and quit, bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// Both constants are whole stderr lines, level tag included, because IndexOf and CountErr compare
// complete lines; a changed word in the game's message breaks these tests.
const std::string kSave1 = "[info] ______Start saving player data";
const std::string kSave2 = "[info] ______Finish saving player data";

// ReadFile gives an empty string for a file that is absent, and parsing that throws, so a dump the
// game never wrote fails the test here instead of reading as empty state.
json Dump(const std::string& path) { return json::parse(ReadFile(path)); }

// Gives the first match at or after `from`, or -1. Passing one hit as the next `from` checks
// order, not just presence; assert the hit first, since -1 as `from` would index outside the
// vector.
int IndexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)] == line) return i;
  return -1;
}

TEST(SpineScenario, FreshStartSavesDefaultsOnQuit) {
  TempDir d("fresh");
  auto r = RunGame({"--headless", "--verbose", "--frames", "5", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = r.ErrLines();
  int q = IndexOf(lines, "[info] ---------------OnApplicationQuit");
  ASSERT_GE(q, 0) << r.err;
  // Searching from the quit line skips any earlier save, so only one made in response to quitting
  // counts.
  int s1 = IndexOf(lines, kSave1, q);
  ASSERT_GT(s1, q);
  EXPECT_GT(IndexOf(lines, kSave2, s1), s1);
  // Compared as text, not as parsed JSON: key order and spacing are part of what is checked.
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), R"({"Gold": 0, "game_lvl": 1})");
  auto s = Dump(d / "s.json");
  EXPECT_EQ(s["GameLevel"], 1);
  EXPECT_EQ(s["Gold"], 0);
  EXPECT_EQ(s["CurrentLevel"]["index"], 0);
}

TEST(SpineScenario, ANormalRunPrintsWarningsOnlyAndKeepsItsInfoLinesInTheLogFile) {
  TempDir d("console");
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 0})");  // one warning
  auto r = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[info] "), 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[warning] "), 1) << r.err;
  const std::string log = ReadFile(d / "data/cogsong.log");
  // The added newline makes each match run to the end of its log line.
  for (const std::string& line : {kSave1, kSave2, std::string("[info] ---------------OnApplicationQuit")})
    EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << " in\n" << log;
  EXPECT_NE(log.find("[warning] Stored level number 0"), std::string::npos) << "the log holds every line";
  // With --verbose the console gets them too; the next run's lines follow in the same file.
  auto v = RunGame({"--headless", "--verbose", "--frames", "3", "--data-dir", d / "data"});
  ASSERT_EQ(v.status, 0) << v.err;
  EXPECT_EQ(v.CountErr(kSave1), 1) << v.err;
  const std::string both = ReadFile(d / "data/cogsong.log");
  // A match at position 0 means the first run's log is an unchanged prefix of the file, so the
  // second run appended and did not truncate.
  EXPECT_EQ(both.rfind(log, 0), 0u);
  EXPECT_GT(both.size(), log.size());
}

TEST(SpineScenario, AFullLogFileIsPutAsideAndANewOneBegins) {
  TempDir d("logsize");
  // 307200 bytes of one letter: the new log, held under 4096 bytes below, cannot contain a copy of
  // it.
  const std::string old(300 * 1024, 'x');
  WriteFile(d.path() / "data/cogsong.log", old);
  auto r = RunGame({"--headless", "--frames", "2", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(d / "data/cogsong.log.1"), old);
  const std::string fresh = ReadFile(d / "data/cogsong.log");
  EXPECT_LT(fresh.size(), 4096u);
  EXPECT_NE(fresh.find(kSave1), std::string::npos);
}

// Level numbers count from 1 and indexes from 0, so level 7 of six gives (7 - 1) mod 6 = index 0.
// The stored number itself stays 7; only the board wraps.
TEST(SpineScenario, StoredLevelPastTheEndWrapsToTheFirst) {
  TempDir d("wrap");
  WriteFile(d.path() / "data/prefs.json", R"({"Gold": 7, "game_lvl": 7})");
  // A database of six levels that is not endless.
  auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", "--levels",
                    std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_levels.json", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = Dump(d / "s.json");
  EXPECT_EQ(s["GameLevel"], 7);
  EXPECT_EQ(s["Gold"], 7);
  EXPECT_EQ(s["CurrentLevel"]["index"], 0);
}

TEST(SpineScenario, StoredLevelBelowOneStartsAtOneWithAWarning) {
  TempDir d("low");
  WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 0})");
  auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[warning] "), 1) << r.err;
  EXPECT_EQ(Dump(d / "s.json")["GameLevel"], 1);
}

TEST(SpineScenario, PauseSavesAndAndroidSwallowsTheFirstResume) {
  TempDir d("pause");
  // Two pause and resume pairs: the resume line must appear twice, the first-time line once,
  // straight after the first resume.
  WriteFile(d.path() / "script.txt", "wait 2\npause\nwait 1\nresume\nwait 1\npause\nresume\n");
  auto r = RunGame({"--headless", "--verbose", "--platform", "android", "--data-dir", d / "data", "--script", d / "script.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = r.ErrLines();
  int p = IndexOf(lines, "[info] ---------------OnApplicationPause = True");
  ASSERT_GE(p, 0) << r.err;
  // Checking the very next lines shows that the save happens within the pause handling, before
  // anything else is logged.
  EXPECT_EQ(lines[static_cast<std::size_t>(p + 1)], kSave1);
  EXPECT_EQ(lines[static_cast<std::size_t>(p + 2)], kSave2);
  int res = IndexOf(lines, "[info] ---------------OnApplicationPause = False", p);
  ASSERT_GT(res, p);
  EXPECT_EQ(lines[static_cast<std::size_t>(res + 1)], "[info] ---------------OnApplicationPause: First time: pause = False");
  EXPECT_EQ(r.CountErr("[info] ---------------OnApplicationPause: First time: pause = False"), 1);
  EXPECT_EQ(r.CountErr("[info] ---------------OnApplicationPause = False"), 2);
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), R"({"Gold": 0, "game_lvl": 1})");
}

TEST(SpineScenario, UnreadablePrefsAreKeptAsideAndDefaultsApply) {
  TempDir d("bad");
  // Cut off after a key, so it is not valid JSON. The readable Gold of 12 is not salvaged: the
  // dump must show 0, while the .bad copy keeps the exact text.
  WriteFile(d.path() / "data/prefs.json", "{\"Gold\": 12, \"game_lvl\"");
  auto r = RunGame({"--headless", "--frames", "2", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[warning] "), 1) << r.err;
  EXPECT_EQ(ReadFile(d / "data/prefs.json.bad"), "{\"Gold\": 12, \"game_lvl\"");
  EXPECT_EQ(Dump(d / "s.json")["Gold"], 0);
}

TEST(SpineScenario, BadInputStopsBeforeAnythingChanges) {
  TempDir d("input");
  // Both values differ from the defaults of 0 and 1, so a run that saved defaults over the file
  // would be noticed.
  const std::string prefs = R"({"Gold": 3, "game_lvl": 2})";
  WriteFile(d.path() / "data/prefs.json", prefs);
  // A width of 2 needs two columns. Tiles has one and Gears has two, so the error must name Tiles.
  WriteFile(d.path() / "bad_level.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0]], "Gears": [[0, 0], [0, 0]]})");
  WriteFile(d.path() / "empty_db.json", R"({"levels": []})");
  WriteFile(d.path() / "bad_script.txt", "wait 1\nwiat 3\n");
  struct Case {
    std::vector<std::string> args;
    // Text the single error line must contain, so that the message leads the user to the file,
    // field, line or flag at fault.
    std::string mustName;
  };
  const Case cases[] = {
      {{"--level-file", d / "bad_level.json"}, "bad_level.json: field \"Tiles\""},
      {{"--levels", d / "empty_db.json"}, "empty_db.json: field \"levels\""},
      {{"--script", d / "bad_script.txt"}, "bad_script.txt line 2"},
      {{"--frames", "many"}, "--frames"},
      {{"--platform", "amiga"}, "--platform"},
      {{"--no-such-flag"}, "--no-such-flag"},
  };
  for (const auto& c : cases) {
    // The case's arguments come last, so `--frames many` follows a valid `--frames 2` and must
    // still be refused.
    std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", d / "data"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunGame(args);
    EXPECT_NE(r.status, 0) << c.mustName;
    auto lines = r.ErrLines();
    // Exactly one line: a second error, a warning or a usage text on stderr would fail the case.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("[error] ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.mustName), std::string::npos) << lines[0];
    // All cases share this data folder, so the file is checked after each run, and the next case
    // starts from the same progress.
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), prefs);
  }
}

TEST(SpineScenario, AnOutputFileThatCannotBeWrittenIsAFailure) {
  TempDir d("out");
  for (const char* flag : {"--dump-state", "--screenshot"}) {
    // Nothing creates missing/dir beforehand, so the output file cannot be opened.
    auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", flag, d / "missing/dir/out"});
    EXPECT_NE(r.status, 0) << flag;
    EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
    // Progress is still saved.
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), R"({"Gold": 0, "game_lvl": 1})");
  }
}

TEST(SpineScenario, HelpListsEveryFlagAndVersionPrints) {
  auto h = RunGame({"--help"});
  EXPECT_EQ(h.status, 0);
  for (const char* flag : {"--headless", "--frames", "--data-dir", "--platform", "--levels", "--level-file", "--script",
                           "--screenshot", "--dump-state", "--seed", "--version"})
    EXPECT_NE(h.out.find(flag), std::string::npos) << flag;
  auto v = RunGame({"--version"});
  EXPECT_EQ(v.status, 0);
  // Only the leading 0 of the version is fixed, so later 0.x releases still pass.
  EXPECT_NE(v.out.find("cogsong 0."), std::string::npos) << v.out;
}

}  // namespace
