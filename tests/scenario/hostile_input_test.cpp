// SPDX-License-Identifier: MIT
// Hostile input through the real binary: every row is refused (or survived) with its exit
// status and exactly one error line naming what and where, and prefs.json stays byte for byte.
// Each row is its own test, so that one row failing never hides the rows after it, and every
// run is stopped after a while, so that a run that hangs fails its row instead of the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <nlohmann/json.hpp>

#include "run_game.h"

using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::RunOptions;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace fs = std::filesystem;

namespace {

const std::string kPrefs = R"({"Gold": 3, "game_lvl": 2})";
const std::string kDefaults = R"({"Gold": 0, "game_lvl": 1})";
constexpr unsigned kRowTimeout = 60;

// A level won by one drag, 1 1 to 1 0 (its par): a Start, a FourDir, an End.
const std::string kOneMoveLevel =
    R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]], "par": 1})";

// A JSON value nested `depth` lists deep: past any stack that printing it recursively would need.
std::string DeepList(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// A database of the one-move level under one chapter of this name (JSON text, escapes allowed).
std::vector<std::string> ChapterNamed(const TempDir& d, const std::string& name) {
  WriteFile(d.path() / "l.json", kOneMoveLevel);
  WriteFile(d.path() / "db.json", R"({"levels": ["l.json"], "chapters": [{"name": ")" + name + R"(", "first": "l.json"}]})");
  return {"--levels", d / "db.json"};
}

// Fourteen CJK characters, 42 bytes: "歯車の部屋と鎖の工房の最後の扉".
const std::string kFourteenCjk =
    "\xe6\xad\xaf\xe8\xbb\x8a\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe3\x81\xa8\xe9\x8e\x96\xe3\x81\xae\xe5\xb7\xa5\xe6\x88\xbf"
    "\xe3\x81\xae\xe6\x9c\x80\xe5\xbe\x8c\xe3\x81\xae";

std::string Level(int x, int y) {
  std::string tiles;
  for (int c = 0; c < x; ++c) {
    std::string col;
    for (int r = 0; r < y; ++r) col += r ? ", 0" : "0";
    tiles += (c ? ", [" : "[") + col + "]";
  }
  return "{\"size\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}, \"Tiles\": [" + tiles +
         "], \"Gears\": [" + tiles + "]}";
}

// What a refused run must show: its status, one line and nothing else on the error stream (a
// sanitizer's report or a leak report is more lines), the line naming what was wrong.
void ExpectOneErrorLine(const Scenario::RunResult& r, int status, const std::string& mustName) {
  EXPECT_EQ(r.status, status) << r.err.substr(0, 2000);
  const auto lines = r.ErrLines();
  ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
  EXPECT_EQ(lines[0].rfind("[error] ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(mustName), std::string::npos) << lines[0];
  EXPECT_LT(lines[0].size(), 400u);
}

// Rows print as their names in test output.
template <class R>
void PrintRow(const R& row, std::ostream* os) {
  *os << row.name;
}

std::string RowName(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

// ---------------------------------------------------------------------------------------------
// Flags, level files, databases and scripts.

struct Row {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> setup;  // makes the files, returns the flags
  int status;
  std::string mustName;  // text of the one error line
  unsigned rssLimitMb = 2048;
  unsigned timeoutSeconds = kRowTimeout;  // a row that once hung gets less
};

void PrintTo(const Row& r, std::ostream* os) { PrintRow(r, os); }

// A row about writing to a FIFO: before, the run waited for a reader forever.
constexpr unsigned kFifoTimeout = 20;

using V = std::vector<std::string>;

const Row kRows[] = {
    {"LevelFileDevZero", [](const TempDir&) { return V{"--level-file", "/dev/zero"}; }, 1,
     "Level file /dev/zero: is not a regular file"},
    {"LevelFileAFifo",
     [](const TempDir& d) {
       ::mkfifo((d / "fifo.json").c_str(), 0644);
       return V{"--level-file", d / "fifo.json"};
     },
     1, "fifo.json: is not a regular file"},
    {"LevelFileAFolder", [](const TempDir& d) { return V{"--level-file", d.path().string()}; }, 1,
     ": is a folder, not a file"},
    {"LevelFileTooLarge",
     [](const TempDir& d) {
       WriteFile(d.path() / "big.json", std::string(2 << 20, ' '));
       return V{"--level-file", d / "big.json"};
     },
     1, "big.json: is larger than 1048576 bytes"},
    {"LevelNumberOverflowsADouble",
     [](const TempDir& d) {
       WriteFile(d.path() / "inf.json", R"({"size": {"x": 1e400, "y": 1}, "Tiles": [[0]], "Gears": [[0]]})");
       return V{"--level-file", d / "inf.json"};
     },
     1, "inf.json: not valid JSON (number overflow parsing '1e400')"},
    {"DatabaseNumberOverflowsADouble",
     [](const TempDir& d) {
       WriteFile(d.path() / "db.json", R"({"levels": ["001.json"], "par": [1e400]})");
       return V{"--levels", d / "db.json"};
     },
     1, "db.json: not valid JSON (number overflow"},
    {"Board1000x1000",
     [](const TempDir& d) {
       // Whole grids: once accepted, and then its quit never finished.
       WriteFile(d.path() / "huge.json", Level(1000, 1000));
       return V{"--level-file", d / "huge.json"};
     },
     1, "huge.json: is larger than 1048576 bytes"},
    {"Board1000x1000SizeCheckedBeforeTheGrids",
     [](const TempDir& d) {
       WriteFile(d.path() / "huge.json", R"({"size": {"x": 1000, "y": 1000}, "Tiles": [], "Gears": []})");
       return V{"--level-file", d / "huge.json"};
     },
     1, "huge.json: field \"size.x\": expected a number from 1 to 64, found 1000"},
    {"Board25MillionCells",
     [](const TempDir& d) {
       // 5000 x 5000 tiles: refused before it is parsed, let alone built (it once took 1.2 GB).
       std::string column = "[0", text = "{\"size\": {\"x\": 5000, \"y\": 5000}, \"Tiles\": [";
       for (int r = 1; r < 5000; ++r) column += ",0";
       column += "]";
       for (int c = 0; c < 5000; ++c) text += (c ? "," : "") + column;
       WriteFile(d.path() / "cells.json", text + "], \"Gears\": []}");
       return V{"--level-file", d / "cells.json"};
     },
     1, "cells.json: is larger than 1048576 bytes", 400},
    {"BoardSide2pow64minus1",
     [](const TempDir& d) {
       WriteFile(d.path() / "u64.json", R"({"size": {"x": 2, "y": 18446744073709551615}, "Tiles": [], "Gears": []})");
       return V{"--level-file", d / "u64.json"};
     },
     1, "field \"size.y\": expected a number from 1 to 64, found 18446744073709551615"},
    {"BoardOnePastTheBound",
     [](const TempDir& d) {
       WriteFile(d.path() / "wide.json", Level(65, 1));
       return V{"--level-file", d / "wide.json"};
     },
     1, "found 65"},
    {"DatabaseNamingDevZero",
     [](const TempDir& d) {
       WriteFile(d.path() / "db.json", R"({"levels": ["/dev/zero"]})");
       return V{"--levels", d / "db.json"};
     },
     1, "Level file /dev/zero: is not a regular file"},
    {"ScriptAFolder", [](const TempDir& d) { return V{"--script", d.path().string()}; }, 2, ": is a folder, not a file"},
    {"ScriptDragOverflowsAnInt",
     [](const TempDir& d) {
       WriteFile(d.path() / "s.txt", "drag 9000000000000000000 0 0 0\n");
       return V{"--script", d / "s.txt"};
     },
     2, "s.txt line 1: expected 'drag X1 Y1 X2 Y2' with four whole tile coordinates from -1000 to 1000"},
    {"ScriptWordWithANul",
     [](const TempDir& d) {
       WriteFile(d.path() / "nul.txt", std::string("wait 1\0x\n", 9));
       return V{"--script", d / "nul.txt"};
     },
     2, "nul.txt line 1: expected 'wait FRAMES'"},
    {"ScriptWithA900kBLine",
     [](const TempDir& d) {
       WriteFile(d.path() / "long.txt", "tap " + std::string(900000, 'x') + " y\n");
       return V{"--script", d / "long.txt"};
     },
     2, "long.txt line 1: expected 'tap NAME'"},
    {"ScriptReleaseWithoutAHold",
     [](const TempDir& d) {
       WriteFile(d.path() / "s.txt", "wait 2\nhold 1 1\nrelease\nrelease\n");
       return V{"--script", d / "s.txt"};
     },
     2, "s.txt line 4: expected 'hold X Y' before 'release', found 'release'"},
    {"FramesPast64Bits", [](const TempDir&) { return V{"--frames", "99999999999999999999"}; }, 2,
     "--frames: Value 99999999999999999999 not in range 0 to 1000000"},
    {"FramesMinus1", [](const TempDir&) { return V{"--frames", "-1"}; }, 2, "--frames: Value -1 not in range 0 to 1000000"},
    {"FramesPastTheLimit", [](const TempDir&) { return V{"--frames", "1000001"}; }, 2,
     "--frames: Value 1000001 not in range 0 to 1000000"},
    {"SeedPast32Bits", [](const TempDir&) { return V{"--seed", "4294967296"}; }, 2, "--seed"},
    // Values nested past any stack: once printed recursively in the error line (exit 139).
    {"LevelParNested100000Deep",
     [](const TempDir& d) {
       WriteFile(d.path() / "deep.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": )" + DeepList(100000) + "}");
       return V{"--level-file", d / "deep.json"};
     },
     1, "deep.json: field \"par\": expected a whole number of moves from 0 to 9999, found a list"},
    {"DatabaseEndlessNested100000Deep",
     [](const TempDir& d) {
       WriteFile(d.path() / "l.json", kOneMoveLevel);
       WriteFile(d.path() / "db.json", R"({"levels": ["l.json"], "endless": )" + DeepList(100000) + "}");
       return V{"--levels", d / "db.json"};
     },
     1, "db.json: field \"endless\": expected true or false, found a list"},
    // The system reads a name up to its NUL: "l.json\u0000evil" once loaded l.json.
    {"DatabaseLevelNameWithANul",
     [](const TempDir& d) {
       WriteFile(d.path() / "l.json", kOneMoveLevel);
       WriteFile(d.path() / "db.json", R"({"levels": ["l.json\u0000evil"]})");
       return V{"--levels", d / "db.json"};
     },
     1, "db.json: field \"levels[0]\": \"l.json?evil\": a file name cannot hold a NUL character"},
    // Chapter names: a NUL once cut the name short on screen and hid the page counter; an
    // escape went to the terminal; a character no font has showed as an empty box.
    {"ChapterNameWithANul", [](const TempDir& d) { return ChapterNamed(d, "Gears\\u0000hidden"); }, 1,
     "db.json: field \"chapters[0].name\": expected a name without a NUL character (at character 6)"},
    {"ChapterNameWithAnEscape", [](const TempDir& d) { return ChapterNamed(d, "Gears\\u001b[2J"); }, 1,
     "db.json: field \"chapters[0].name\": expected a name without control characters, found one at character 6"},
    {"ChapterNameNoFontCanDraw", [](const TempDir& d) { return ChapterNamed(d, "Gears \\u0378"); }, 1,
     "db.json: field \"chapters[0].name\": no installed font can draw \"\xcd\xb8\" (U+0378) of \"Gears \xcd\xb8\""},
    // An empty name given on purpose: once the real data folder, the shipped levels, or nothing.
    {"DataDirEmpty", [](const TempDir&) { return V{"--data-dir", ""}; }, 2,
     "Command line: --data-dir: expected a folder, found an empty name"},
    {"LevelsEmpty", [](const TempDir&) { return V{"--levels", ""}; }, 2, "Command line: --levels: expected a file, found an empty name"},
    {"DumpStateEmpty", [](const TempDir&) { return V{"--dump-state", ""}; }, 2,
     "Command line: --dump-state: expected a file, found an empty name"},
    {"ScreenshotEmpty", [](const TempDir&) { return V{"--screenshot", ""}; }, 2,
     "Command line: --screenshot: expected a file, found an empty name"},
    // Outputs that are no regular file: a FIFO once made the run wait for a reader forever.
    {"DumpStateToAFifo",
     [](const TempDir& d) {
       ::mkfifo((d / "out").c_str(), 0644);
       return V{"--dump-state", d / "out"};
     },
     1, "out: it is a FIFO", 2048, kFifoTimeout},
    {"ScreenshotToAFifo",
     [](const TempDir& d) {
       ::mkfifo((d / "out").c_str(), 0644);
       return V{"--screenshot", d / "out"};
     },
     1, "out: it is a FIFO", 2048, kFifoTimeout},
    {"ScriptDumpToAFifo",
     [](const TempDir& d) {
       ::mkfifo((d / "out").c_str(), 0644);
       WriteFile(d.path() / "s.txt", "wait 1\ndump " + (d / "out") + "\nwait 1\n");
       return V{"--script", d / "s.txt"};
     },
     1, "out: it is a FIFO", 2048, kFifoTimeout},
    {"ScriptScreenshotToAFifo",
     [](const TempDir& d) {
       ::mkfifo((d / "out").c_str(), 0644);
       WriteFile(d.path() / "s.txt", "wait 1\nscreenshot " + (d / "out") + "\nwait 1\n");
       return V{"--script", d / "s.txt"};
     },
     1, "out: it is a FIFO", 2048, kFifoTimeout},
    {"ScreenshotToADevice", [](const TempDir&) { return V{"--screenshot", "/dev/null"}; }, 1,
     "Could not save screenshot /dev/null: it is a device"},
    {"DumpStateToAFolder", [](const TempDir& d) { return V{"--dump-state", d.path().string()}; }, 1, ": it is a folder"},
};

class HostileInput : public ::testing::TestWithParam<Row> {};

TEST_P(HostileInput, RefusedWithOneLineAndTheSaveUntouched) {
  const Row& row = GetParam();
  TempDir d("hostile");
  WriteFile(d.path() / "data/prefs.json", kPrefs);
  std::vector<std::string> args = {"--headless"};
  const auto extra = row.setup(d);
  const auto given = [&](const char* flag) { return std::find(extra.begin(), extra.end(), flag) != extra.end(); };
  if (!given("--data-dir")) args.insert(args.end(), {"--data-dir", d / "data"});
  args.insert(args.end(), extra.begin(), extra.end());
  // A run that is not refused ends after two frames (unless the row is about --frames).
  if (!given("--frames")) args.insert(args.end(), {"--frames", "2"});
  RunOptions opt;
  opt.timeoutSeconds = row.timeoutSeconds;
  opt.rssLimitMb = row.rssLimitMb;
  const auto r = RunGame(args, opt);
  ExpectOneErrorLine(r, row.status, row.mustName);
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), kPrefs);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return RowName(i.param.name); });

// The largest board the loader accepts loads, plays a drag and quits (its cost is measured,
// see README "Limits"; here only that it is accepted and played): the first level's pieces in
// the corner of a 64 x 64 board, and its solution.
TEST(HostileInputBounds, TheLargestBoardLoadsPlaysAndQuits) {
  TempDir d("largest");
  nlohmann::json level = {{"size", {{"x", 64}, {"y", 64}}}};
  level["Tiles"] = nlohmann::json::array();
  level["Gears"] = nlohmann::json::array();
  for (int x = 0; x < 64; ++x) {
    level["Tiles"].push_back(std::vector<int>(64, 0));
    level["Gears"].push_back(std::vector<int>(64, 0));
  }
  level["Gears"][0][0] = 1;  // Start
  level["Gears"][1][1] = 3;  // FourDir
  level["Gears"][2][0] = 2;  // End
  WriteFile(d.path() / "big.json", level.dump());
  WriteFile(d.path() / "s.txt", "wait 2\ndrag 1 1 1 0\nwait 5\ndump " + (d / "s.json") + "\n");
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "big.json", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.CountPrefix("[error] "), 0) << r.err.substr(0, 2000);
  const auto s = nlohmann::json::parse(ReadFile(d / "s.json"));
  EXPECT_EQ(s["gridSize"]["x"], 64);
  EXPECT_EQ(s["gridSize"]["y"], 64);
  EXPECT_EQ(s["battleState"], "GameOver");
}

// ---------------------------------------------------------------------------------------------
// Input the game once took silently or refused wrongly, and now takes with a word where one is
// due: every row plays to its end (exit 0, no error line) with exactly the warnings it names,
// and what the dump shows.

struct AcceptedRow {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> setup;  // makes the files, returns the flags
  std::vector<std::string> warnings;                              // a text in each warning line, in order
  std::function<void(const nlohmann::json& dump)> check;          // the dump at the end
  unsigned timeoutSeconds = kRowTimeout;
};

void PrintTo(const AcceptedRow& r, std::ostream* os) { PrintRow(r, os); }

const AcceptedRow kAcceptedRows[] = {
    // 14 characters of 3 bytes: once "expected 1 to 40 characters, found 42".
    {"ChapterOf14CjkCharacters", [](const TempDir& d) { return ChapterNamed(d, kFourteenCjk); }, {},
     [](const nlohmann::json& dump) { EXPECT_EQ(dump["GameLevel"], 1); }},
    // A documented key name with a space in it: once a malformed line.
    {"KeypadEnterTyped",
     [](const TempDir& d) {
       WriteFile(d.path() / "l.json", kOneMoveLevel);
       WriteFile(d.path() / "s.txt", "wait 2\nkey Keypad Enter\nwait 2\n");
       return V{"--level-file", d / "l.json", "--script", d / "s.txt"};
     },
     {},
     [](const nlohmann::json& dump) { EXPECT_EQ(dump["keyboard"]["cursorShown"], true) << "a first press shows the cursor"; }},
    // Once shown as -2147483648.
    {"NegativeGoldCountsAsNone",
     [](const TempDir& d) {
       WriteFile(d.path() / "data/prefs.json", R"({"Gold": -2147483648, "game_lvl": 1})");
       return V{};
     },
     {"Stored gold -2147483648 under \"Gold\" is below 0; starting with 0"},
     [](const nlohmann::json& dump) {
       EXPECT_EQ(dump["Gold"], 0);
       EXPECT_EQ(dump["screens"]["coinBarTxt"], "0");
     }},
    // Once played without a word.
    {"LevelWonAtItsStart",
     [](const TempDir& d) {
       WriteFile(d.path() / "won.json", R"({"size": {"x": 2, "y": 1}, "Tiles": [[0], [0]], "Gears": [[1], [2]]})");
       return V{"--level-file", d / "won.json"};
     },
     {"won.json: won before a move"}, [](const nlohmann::json& dump) { EXPECT_EQ(dump["battleState"], "GameOver"); }},
    // A log file that is a FIFO: once the run waited at start for a reader forever.
    {"LogFileIsAFifo",
     [](const TempDir& d) {
       fs::create_directories(d.path() / "data");
       ::mkfifo((d / "data/cogsong.log").c_str(), 0644);
       return V{};
     },
     {"cogsong.log: it is not a regular file"},
     [](const nlohmann::json& dump) { EXPECT_EQ(dump["GameLevel"], 1); }, kFifoTimeout},
    // A key of a corrupt store is quoted in the warning: once printed raw, a second (forged)
    // line and colours on the terminal.
    {"CorruptKeyCannotForgeALine",
     [](const TempDir& d) {
       WriteFile(d.path() / "data/prefs.json", R"({"x\n[error] forged \u001b[31m": "x"})");
       return V{};
     },
     {"is unreadable (the value of \"x?[error] forged ?[31m\" is not an integer)"},
     [](const nlohmann::json& dump) { EXPECT_EQ(dump["Gold"], 0); }},
};

class AcceptedInput : public ::testing::TestWithParam<AcceptedRow> {};

TEST_P(AcceptedInput, PlaysToItsEndWithTheWarningsDue) {
  const AcceptedRow& row = GetParam();
  TempDir d("accepted");
  std::vector<std::string> args = {"--headless", "--frames", "20", "--data-dir", d / "data", "--dump-state", d / "dump.json"};
  const auto extra = row.setup(d);
  args.insert(args.end(), extra.begin(), extra.end());
  RunOptions opt;
  opt.timeoutSeconds = row.timeoutSeconds;
  const auto r = RunGame(args, opt);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";
  std::vector<std::string> warnings;
  for (const std::string& line : r.ErrLines()) {
    EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << line;
    if (line.rfind("[warning] ", 0) == 0) warnings.push_back(line);
  }
  ASSERT_EQ(warnings.size(), row.warnings.size()) << r.err.substr(0, 2000);
  for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_NE(warnings[i].find(row.warnings[i]), std::string::npos) << warnings[i];
  const std::string dump = ReadFile(d / "dump.json");
  ASSERT_FALSE(dump.empty());
  row.check(nlohmann::json::parse(dump));
}

INSTANTIATE_TEST_SUITE_P(Rows, AcceptedInput, ::testing::ValuesIn(kAcceptedRows),
                         [](const ::testing::TestParamInfo<AcceptedRow>& i) { return RowName(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The designers' data, hostile: a copy of the game installed beside a copy of the shipped data
// with one text replaced, the way a packaged game finds its data (../share/cogsong).

struct DesignerRow {
  const char* name;
  const char* file;
  const char* from;
  const char* to;
  std::string mustName;
  const char* script;  // played when the data were accepted: a fault may show only in play
};

void PrintTo(const DesignerRow& r, std::ostream* os) { PrintRow(r, os); }

const DesignerRow kDesignerRows[] = {
    {"FireworksMaxParticles2pow31", "music_box/fireworks.json", "\"maxParticles\": 320", "\"maxParticles\": 2147483647",
     "fireworks.json: field \"rocket.subEmitter.maxParticles\": expected a whole number from 1 to 10000, found 2147483647",
     nullptr},
    {"GlowSortingOrder2pow31OverflowsAtPickUp", "templates/gear_fourdir.json", "\"sortingOrder\": 3",
     "\"sortingOrder\": 2147483647",
     "gear_fourdir.json: \"Glow\": component GlowRenderer: field \"sortingOrder\": expected a whole number from -32768 to 32767",
     "wait 2\ndrag 1 1 1 0\nwait 5\n"},
    {"TemplateNumberOverflowsADouble", "templates/gear_fourdir.json", "\"teeth\": 28", "\"teeth\": 1e400",
     "gear_fourdir.json: not valid JSON (number overflow", nullptr},
    {"ConfigurationNumberOverflowsADouble", "config/game_configuration.json", "\"StraightV\": 12.857143",
     "\"StraightV\": 1e400", "game_configuration.json: not valid JSON (number overflow", nullptr},
    {"MusicBoxNumberOverflowsADouble", "music_box/music_box.json", "\"teeth\": 10", "\"teeth\": -1e999",
     "music_box.json: not valid JSON (number overflow", nullptr},
    {"ColoursNumberOverflowsADouble", "board/sprite_collection.json", "0.16,", "1e400,",
     "sprite_collection.json: not valid JSON (number overflow", nullptr},
    {"SoundSetNumberOverflowsADouble", "sounds/effects.json", "\"take_off.wav\"", "1e400",
     "effects.json: not valid JSON (number overflow", nullptr},
    // Tiles the finger finds by their boxes: once accepted, and then no drag landed where it was
    // aimed (or anywhere), so no level could be won.
    {"TileBoxBesideItsTile", "templates/tile_normal.json", "\"center\": [\n        0,", "\"center\": [\n        1,",
     "tile_normal.json (Normal): component BoxCollider: field \"center\": the box must cover the tile's centre",
     "wait 2\ndrag 1 1 1 0\nwait 5\n"},
    {"TileBoxWiderThanItsCell", "templates/tile_locked.json", "\"size\": [\n        1,", "\"size\": [\n        100000,",
     "tile_locked.json (Locked): component BoxCollider: field \"size\": expected x and y above 0 and at most the cell (1)",
     nullptr},
    {"TileOffTheTileLayer", "templates/tile_normal.json", "\"layer\": 8", "\"layer\": 0",
     "tile_normal.json (Normal): field \"layer\": tiles must be on layer 8 (Tile), found 0", nullptr},
    // A refusal the game always made: the run must also free what it had made before it.
    {"UnknownComponentFreesWhatTheRunMade", "templates/gear_fourdir.json", "\"type\": \"WheelRenderer\"",
     "\"type\": \"Wheel\"", "gear_fourdir.json: \"Wheel\": field \"components[0].type\": unknown component type \"Wheel\"",
     nullptr},
};

class HostileDesignerData : public ::testing::TestWithParam<DesignerRow> {};

// A copy of the program at PREFIX/bin/cogsong (a hard link where the file system allows) with
// a copy of the shipped data at PREFIX/share/cogsong.
std::string InstallCopy(const fs::path& prefix) {
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share");
  std::error_code ec;
  fs::create_hard_link(Scenario::Program(), prefix / "bin/cogsong", ec);
  if (ec) fs::copy_file(Scenario::Program(), prefix / "bin/cogsong");
  fs::copy(fs::path(COGSONG_SOURCE_DIR) / "assets", prefix / "share/cogsong", fs::copy_options::recursive);
  return (prefix / "bin/cogsong").string();
}

TEST_P(HostileDesignerData, RefusedWithOneLineNamingFileAndField) {
  const DesignerRow& row = GetParam();
  TempDir d("designer");
  RunOptions opt;
  opt.program = InstallCopy(d.path() / "prefix");
  opt.timeoutSeconds = kRowTimeout;
  const fs::path file = d.path() / "prefix/share/cogsong" / row.file;
  std::string text = ReadFile(file);
  const auto at = text.find(row.from);
  ASSERT_NE(at, std::string::npos) << row.file << " has no " << row.from;
  text.replace(at, std::string(row.from).size(), row.to);
  WriteFile(file, text);
  WriteFile(d.path() / "data/prefs.json", kDefaults);
  std::vector<std::string> args = {"--headless", "--frames", "30", "--data-dir", d / "data"};
  if (row.script) {
    WriteFile(d.path() / "s.txt", row.script);
    args.insert(args.end(), {"--script", d / "s.txt"});
  }
  const auto r = RunGame(args, opt);
  ExpectOneErrorLine(r, 1, row.mustName);
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), kDefaults);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileDesignerData, ::testing::ValuesIn(kDesignerRows),
                         [](const ::testing::TestParamInfo<DesignerRow>& i) { return RowName(i.param.name); });

// ---------------------------------------------------------------------------------------------
// A save that fails on the way out, through the program: one file operation of the save's
// temporary file fails (tests/scenario/fail_io.c, preloaded). The run plays to its end, says
// why in one error line, exits 1, and the old file is there byte for byte.

struct SaveRow {
  const char* name;
  const char* op;
  int err;
  std::string reason;
};

void PrintTo(const SaveRow& r, std::ostream* os) { PrintRow(r, os); }

const SaveRow kSaveRows[] = {
    {"ReadOnlyDataFolder", "open", EROFS, "cannot create"},
    {"FullDisk", "write", ENOSPC, "write failed: No space left on device"},
    {"SyncFails", "fsync", EIO, "sync failed: Input/output error"},
    {"CloseFails", "close", EIO, "close failed: Input/output error"},
    {"RenameFails", "rename", EIO, "rename failed: Input/output error"},
};

class HostileSave : public ::testing::TestWithParam<SaveRow> {};

TEST_P(HostileSave, AFailedSaveFailsTheRunAndKeepsTheOldFile) {
  const SaveRow& row = GetParam();
  TempDir d("save");
  WriteFile(d.path() / "data/prefs.json", kPrefs);
  RunOptions opt;
  opt.timeoutSeconds = kRowTimeout;
  opt.env = {{"LD_PRELOAD", COGSONG_FAIL_IO_LIB},
             {"COGSONG_FAIL_IO", std::string(row.op) + ":" + std::to_string(row.err)},
             // The preloaded library comes before the sanitizers' runtime.
             {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  const auto r = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data"}, opt);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
  EXPECT_NE(r.err.find("[error] Could not save preferences to " + (d / "data/prefs.json") + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), kPrefs);
  // No temporary file stays (the log file and the lock file are the run's own).
  for (const auto& e : fs::directory_iterator(d.path() / "data"))
    if (e.path().filename() != "cogsong.log" && e.path().filename() != "cogsong.lock") {
      EXPECT_EQ(e.path().filename(), "prefs.json") << "left behind: " << e.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileSave, ::testing::ValuesIn(kSaveRows),
                         [](const ::testing::TestParamInfo<SaveRow>& i) { return RowName(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The progress file itself, hostile: only a missing file means a new player.

struct PrefsRow {
  const char* name;
  std::function<void(const TempDir&)> make;
  std::string dataDir;  // relative to the temp folder
  std::string mustName;
};

void PrintTo(const PrefsRow& r, std::ostream* os) { PrintRow(r, os); }

const PrefsRow kPrefsRows[] = {
    {"AFolder", [](const TempDir& d) { fs::create_directories(d.path() / "data/prefs.json/x"); }, "data",
     "prefs.json cannot be read (it is a folder)"},
    {"AFifo",
     [](const TempDir& d) {
       fs::create_directories(d.path() / "data");
       ::mkfifo((d / "data/prefs.json").c_str(), 0644);
     },
     "data", "prefs.json cannot be read (it is not a regular file)"},
    {"DataFolderIsAFile", [](const TempDir& d) { WriteFile(d.path() / "file", "x"); }, "file",
     "prefs.json cannot be read (Not a directory)"},
};

class HostilePrefs : public ::testing::TestWithParam<PrefsRow> {};

TEST_P(HostilePrefs, AFileThatCannotBeReadStopsTheGameAndStaysAsItIs) {
  const PrefsRow& row = GetParam();
  TempDir d("prefs_hostile");
  row.make(d);
  const fs::path prefs = d.path() / row.dataDir / "prefs.json";
  const auto typeBefore = fs::symlink_status(prefs).type();
  RunOptions opt;
  opt.timeoutSeconds = kRowTimeout;
  const auto r = RunGame({"--headless", "--frames", "2", "--data-dir", d / row.dataDir}, opt);
  ExpectOneErrorLine(r, 1, row.mustName);
  EXPECT_NE(r.err.find("nothing is saved over it"), std::string::npos) << r.err;
  EXPECT_EQ(fs::symlink_status(prefs).type(), typeBefore);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostilePrefs, ::testing::ValuesIn(kPrefsRows),
                         [](const ::testing::TestParamInfo<PrefsRow>& i) { return RowName(i.param.name); });

// Every folder on the way to `p` may be entered by other users.
bool OthersCanReach(const fs::path& p) {
  for (fs::path at = fs::absolute(p).parent_path(); !at.empty(); at = at.parent_path()) {
    struct stat st {};
    if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    if (at == at.root_path()) break;
  }
  return true;
}

// A file without read permission. Root reads it anyway, so as root the game is run as
// "nobody", the owner of the data folder. A checkout under a folder only root may enter (a
// clone in a 0700 home) is out of nobody's reach: nobody runs a copy of the game installed
// beside the data folder, with its data, the way a package finds them.
TEST(HostilePrefsFiles, AFileWithoutReadPermissionStopsTheGameAndStaysAsItIs) {
  TempDir d("unreadable");
  const fs::path data = d.path() / "data";
  WriteFile(data / "prefs.json", kPrefs);
  RunOptions opt;
  opt.timeoutSeconds = kRowTimeout;
  if (::geteuid() == 0) {
    if (!OthersCanReach(data / "prefs.json"))
      GTEST_SKIP() << "the temporary folder " << d.path() << " cannot be entered by other users, so nobody cannot run the game there";
    if (!OthersCanReach(Scenario::Program())) opt.program = InstallCopy(d.path() / "prefix");
    opt.uid = 65534;
    ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((data / "prefs.json").c_str(), 65534, 65534), 0);
  }
  fs::permissions(data / "prefs.json", fs::perms::none);
  const auto r = RunGame({"--headless", "--frames", "2", "--data-dir", data.string()}, opt);
  fs::permissions(data / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
  ExpectOneErrorLine(r, 1, "prefs.json cannot be read (Permission denied)");
  EXPECT_NE(r.err.find("nothing is saved over it"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(data / "prefs.json"), kPrefs);
  // Nothing else but the data folder's lock file.
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename() != "cogsong.lock") {
      EXPECT_EQ(e.path().filename(), "prefs.json") << e.path();
    }
}

TEST(HostilePrefsFiles, ACorruptFileIsKeptAsideUnderANewNumberEachTime) {
  TempDir d("corrupt_twice");
  for (const char* text : {"{\"Gold\": 12", "[1e400]"}) {
    WriteFile(d.path() / "data/prefs.json", text);
    const auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.CountPrefix("[warning] Preferences file "), 1) << r.err;
  }
  EXPECT_EQ(ReadFile(d / "data/prefs.json.bad"), "{\"Gold\": 12");
  EXPECT_EQ(ReadFile(d / "data/prefs.json.bad.2"), "[1e400]");
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), kDefaults);
}

TEST(HostilePrefsFiles, ALinkedFileIsSavedThroughTheLink) {
  TempDir d("linked");
  WriteFile(d.path() / "sync/real.json", R"({"Gold": 5, "game_lvl": 2})");
  fs::create_directories(d.path() / "data");
  fs::create_symlink(d.path() / "sync/real.json", d.path() / "data/prefs.json");
  const auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(d.path() / "data/prefs.json"));
  EXPECT_EQ(ReadFile(d / "sync/real.json"), R"({"Gold": 5, "game_lvl": 2})");
  EXPECT_NE(ReadFile(d / "s.json").find("\"GameLevel\": 2"), std::string::npos);
}

// A save killed half-way leaves prefs.json.tmp.PID; the next start removes it when its process
// is gone, and leaves a live process's (a save in progress) alone.
TEST(HostilePrefsFiles, TemporariesOfKilledSavesAreRemovedAtStart) {
  TempDir d("stale");
  // A pid above the largest the kernel hands out (4194304) belongs to no process.
  const std::string dead = d / "data/prefs.json.tmp.4194305";
  const std::string live = d / ("data/prefs.json.tmp." + std::to_string(::getpid()));
  WriteFile(dead, "{\"Gold\": 1");
  WriteFile(live, "{\"Gold\": 2");
  WriteFile(d.path() / "data/prefs.json", kPrefs);
  const auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), kPrefs);
}

// Output the run was asked for and could not write is a failure of the run, whichever way it
// was asked for; progress is still saved.
TEST(HostileOutput, AScriptOutputThatCannotBeWrittenFailsTheRun) {
  TempDir d("script_out");
  for (const char* cmd : {"dump", "screenshot"}) {
    WriteFile(d.path() / "s.txt", std::string("wait 1\n") + cmd + " " + (d / "missing/dir/out") + "\nwait 2\n");
    const auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
    EXPECT_EQ(r.status, 1) << cmd << "\n" << r.err;
    EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), kDefaults);
  }
}

// A full disk while a dump or a screenshot is written (the file may not grow past 2 KiB: the
// dump takes about 4 KB, the picture over 100 KB; the save of the progress is far smaller): the
// run fails with one line, and the target holds its old bytes, or does not exist: once it was
// left cut short (empty when the disk was full from the start).
TEST(HostileOutput, AnOutputTheDiskCannotHoldLeavesTheOldFileOrNone) {
  const struct {
    const char* name;
    std::function<V(const TempDir&, const std::string& out)> args;
  } ways[] = {
      {"--dump-state", [](const TempDir&, const std::string& out) { return V{"--dump-state", out}; }},
      {"--screenshot", [](const TempDir&, const std::string& out) { return V{"--screenshot", out}; }},
      {"script dump",
       [](const TempDir& d, const std::string& out) {
         WriteFile(d.path() / "s.txt", "wait 1\ndump " + out + "\nwait 1\n");
         return V{"--script", d / "s.txt"};
       }},
      {"script screenshot",
       [](const TempDir& d, const std::string& out) {
         WriteFile(d.path() / "s.txt", "wait 1\nscreenshot " + out + "\nwait 1\n");
         return V{"--script", d / "s.txt"};
       }},
  };
  for (const auto& way : ways) {
    for (const bool hadOne : {false, true}) {
      TempDir d("full_disk");
      const std::string out = d / "out/target";
      fs::create_directories(d.path() / "out");
      if (hadOne) WriteFile(out, "old");
      V args = {"--headless", "--frames", "3", "--data-dir", d / "data"};
      const V extra = way.args(d, out);
      args.insert(args.end(), extra.begin(), extra.end());
      RunOptions opt;
      opt.timeoutSeconds = kRowTimeout;
      opt.fileSizeLimit = 2048;
      const auto r = RunGame(args, opt);
      SCOPED_TRACE(std::string(way.name) + (hadOne ? " over an old file" : " into an empty folder"));
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
      EXPECT_NE(r.err.find("write failed: File too large"), std::string::npos) << r.err;
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(d.path() / "out")) left.push_back(e.path().filename().string());
      EXPECT_EQ(left, hadOne ? V{"target"} : V{});
      if (hadOne) {
        EXPECT_EQ(ReadFile(out), "old");
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The store never writes what it cannot read back.

// `{"Gold": 10, "game_lvl": 1, "pad_...": 0, ...}` of exactly `bytes` bytes, in the store's own
// form (sorted keys), so that a save of the same values writes the same bytes.
std::string PaddedPrefs(std::size_t bytes) {
  std::string text = R"({"Gold": 10, "game_lvl": 1)";
  for (int n = 0; text.size() + 40 < bytes; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, ", \"pad_%07d\": 0", n);
    text += key;
  }
  // The last key takes up the rest: ", "pad_z...z": 0}" is 12 bytes around its z's.
  text += ", \"pad_" + std::string(bytes - text.size() - 12, 'z') + "\": 0}";
  return text;
}

// The size the issue met: a valid store just under 64 KiB, a win, a quit; the next start read
// the file it had written as corrupt (over 64 KiB), moved it aside and began from nothing.
TEST(HostilePrefsFiles, AWinSavedInALargeStoreIsReadBackAtTheNextStart) {
  TempDir d("large_store");
  const std::string prefs = PaddedPrefs(65517);
  ASSERT_EQ(prefs.size(), 65517u);
  WriteFile(d.path() / "data/prefs.json", prefs);
  WriteFile(d.path() / "l.json", kOneMoveLevel);
  WriteFile(d.path() / "s.txt", "wait 2\ndrag 1 1 1 0\nwait 5\n");
  auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "l.json", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GT(fs::file_size(d.path() / "data/prefs.json"), 65536u) << "the win made the store larger than 64 KiB";
  r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", "--level-file", d / "l.json", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[warning] "), 0) << r.err;
  EXPECT_FALSE(fs::exists(d.path() / "data/prefs.json.bad"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile(d / "s.json"))["Gold"], 25);
}

// A store at the bound that a win would take past it: the save fails as a full disk does (one
// line, exit 1) and the file stays byte for byte: once it was written, and the next start
// threw it aside as corrupt.
TEST(HostilePrefsFiles, ASaveThatWouldPassTheBoundFailsAndKeepsTheOldFile) {
  TempDir d("full_store");
  const std::string prefs = PaddedPrefs(1024 * 1024 - 4);
  WriteFile(d.path() / "data/prefs.json", prefs);
  WriteFile(d.path() / "l.json", kOneMoveLevel);
  WriteFile(d.path() / "s.txt", "wait 2\ndrag 1 1 1 0\nwait 5\n");
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "l.json", "--script", d / "s.txt"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
  EXPECT_NE(r.err.find("[error] Could not save preferences to " + (d / "data/prefs.json") + ": the values take "), std::string::npos)
      << r.err;
  EXPECT_TRUE(ReadFile(d / "data/prefs.json") == prefs);
  EXPECT_FALSE(fs::exists(d.path() / "data/prefs.json.bad"));
}

// ---------------------------------------------------------------------------------------------
// One data folder, one game: two real processes.

// Waits until `path` exists (a running game's sign), at most 60 s.
bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    ::usleep(100 * 1000);
  }
  return false;
}

// The issue's loss: A wins level 1 (gold 10 to 25, best_1) and quits; B, started beside it,
// quit later and saved its own stale progress over A's. Now B is refused at its start, with one
// line naming the folder and A, and touches nothing; A's win is saved.
TEST(HostileDataFolder, ASecondGameOnTheFolderIsRefusedAndTheFirstOnesWinIsKept) {
  TempDir d("two_games");
  const std::string data = d / "data", before = R"({"Gold": 10, "game_lvl": 1})";
  WriteFile(d.path() / "data/prefs.json", before);
  WriteFile(d.path() / "l.json", kOneMoveLevel);
  // A keeps running after its win until it is told to stop.
  WriteFile(d.path() / "a.txt", "wait 2\ndrag 1 1 1 0\nwait 10\ndump " + (d / "won.json") + "\nwait 1000000\n");
  Scenario::StartedGame a = Scenario::StartGame({"--headless", "--data-dir", data, "--level-file", d / "l.json", "--script", d / "a.txt"});
  ASSERT_TRUE(AwaitFile(d / "won.json")) << "the first game never won";
  const auto namesBefore = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto held = namesBefore();
  const auto b = RunGame({"--headless", "--frames", "2", "--data-dir", data, "--level-file", d / "l.json"});
  ExpectOneErrorLine(b, 1, "[error] Data folder " + data + " is in use by another Cogsong (process " + std::to_string(a.pid) + ")");
  EXPECT_EQ(ReadFile(data + "/prefs.json"), before);
  EXPECT_EQ(namesBefore(), held);
  ::kill(a.pid, SIGTERM);
  const auto ra = Scenario::WaitGame(a);
  EXPECT_EQ(ra.status, 0) << ra.err;
  const auto saved = nlohmann::json::parse(ReadFile(data + "/prefs.json"));
  EXPECT_EQ(saved["Gold"], 25);
  EXPECT_EQ(saved["best_1"], 1);
}

// The lock goes with the process, however it ends: a game killed outright leaves nothing held.
TEST(HostileDataFolder, AKilledGameLeavesTheFolderFree) {
  TempDir d("killed_game");
  const std::string data = d / "data";
  Scenario::StartedGame a = Scenario::StartGame({"--headless", "--frames", "1000000", "--data-dir", data});
  ASSERT_TRUE(AwaitFile(data + "/cogsong.lock")) << "the first game never held the folder";
  ::kill(a.pid, SIGKILL);
  EXPECT_EQ(Scenario::WaitGame(a).status, 128 + SIGKILL);
  const auto b = RunGame({"--headless", "--frames", "2", "--data-dir", data});
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.CountPrefix("[error] "), 0) << b.err;
}

}  // namespace
