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
};

void PrintTo(const Row& r, std::ostream* os) { PrintRow(r, os); }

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
};

class HostileInput : public ::testing::TestWithParam<Row> {};

TEST_P(HostileInput, RefusedWithOneLineAndTheSaveUntouched) {
  const Row& row = GetParam();
  TempDir d("hostile");
  WriteFile(d.path() / "data/prefs.json", kPrefs);
  std::vector<std::string> args = {"--headless", "--data-dir", d / "data"};
  const auto extra = row.setup(d);
  args.insert(args.end(), extra.begin(), extra.end());
  // A run that is not refused ends after two frames (unless the row is about --frames).
  if (std::find(extra.begin(), extra.end(), "--frames") == extra.end()) args.insert(args.end(), {"--frames", "2"});
  RunOptions opt;
  opt.timeoutSeconds = kRowTimeout;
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
  // No temporary file stays (the log file is the run's own).
  for (const auto& e : fs::directory_iterator(d.path() / "data"))
    if (e.path().filename() != "cogsong.log") {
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

// A file without read permission. Root reads it anyway, so as root the game is run as
// "nobody", the owner of the data folder.
TEST(HostilePrefsFiles, AFileWithoutReadPermissionStopsTheGameAndStaysAsItIs) {
  TempDir d("unreadable");
  const fs::path data = d.path() / "data";
  WriteFile(data / "prefs.json", kPrefs);
  RunOptions opt;
  opt.timeoutSeconds = kRowTimeout;
  if (::geteuid() == 0) {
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
  for (const auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().filename(), "prefs.json") << e.path();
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

}  // namespace
