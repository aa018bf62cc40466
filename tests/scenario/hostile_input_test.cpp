// Hostile input through the real binary: every row is refused (or survived) with its exit
// status and exactly one error line naming what and where, and prefs.json stays byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "run_game.h"

using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

const std::string kPrefs = R"({"Gold": 3, "game_lvl": 2})";

struct Row {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> setup;  // makes the files, returns the flags
  int status;
  std::string mustName;  // text of the one error line
};

std::string Level(int x, int y) {
  std::string tiles, gears;
  for (int c = 0; c < x; ++c) {
    std::string col;
    for (int r = 0; r < y; ++r) col += r ? ", 0" : "0";
    tiles += (c ? ", [" : "[") + col + "]";
  }
  gears = tiles;
  return "{\"size\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}, \"Tiles\": [" + tiles +
         "], \"Gears\": [" + gears + "]}";
}

TEST(HostileInput, RefusedWithOneLineAndTheSaveUntouched) {
  using V = std::vector<std::string>;
  const Row rows[] = {
      {"level file /dev/zero", [](const TempDir&) { return V{"--level-file", "/dev/zero"}; }, 1,
       "Level file /dev/zero: is not a regular file"},
      {"level file a FIFO",
       [](const TempDir& d) {
         ::mkfifo((d / "fifo.json").c_str(), 0644);
         return V{"--level-file", d / "fifo.json"};
       },
       1, "fifo.json: is not a regular file"},
      {"level file a folder", [](const TempDir& d) { return V{"--level-file", d.path().string()}; }, 1, ": is a folder, not a file"},
      {"level file too large",
       [](const TempDir& d) {
         WriteFile(d.path() / "big.json", std::string(2 << 20, ' '));
         return V{"--level-file", d / "big.json"};
       },
       1, "big.json: is larger than 1048576 bytes"},
      {"number overflows a double",
       [](const TempDir& d) {
         WriteFile(d.path() / "inf.json", R"({"size": {"x": 1e400, "y": 1}, "Tiles": [[0]], "Gears": [[0]]})");
         return V{"--level-file", d / "inf.json"};
       },
       1, "inf.json: not valid JSON (number overflow parsing '1e400')"},
      {"board 1000 x 1000",
       [](const TempDir& d) {
         WriteFile(d.path() / "huge.json", R"({"size": {"x": 1000, "y": 1000}, "Tiles": [], "Gears": []})");
         return V{"--level-file", d / "huge.json"};
       },
       1, "huge.json: field \"size.x\": expected a number from 1 to 64, found 1000"},
      {"board side 2^64-1",
       [](const TempDir& d) {
         WriteFile(d.path() / "u64.json", R"({"size": {"x": 2, "y": 18446744073709551615}, "Tiles": [], "Gears": []})");
         return V{"--level-file", d / "u64.json"};
       },
       1, "field \"size.y\": expected a number from 1 to 64, found 18446744073709551615"},
      {"board one past the bound",
       [](const TempDir& d) {
         WriteFile(d.path() / "wide.json", Level(65, 1));
         return V{"--level-file", d / "wide.json"};
       },
       1, "found 65"},
      {"database naming /dev/zero",
       [](const TempDir& d) {
         WriteFile(d.path() / "db.json", R"({"levels": ["/dev/zero"]})");
         return V{"--levels", d / "db.json"};
       },
       1, "Level file /dev/zero: is not a regular file"},
      {"script a folder", [](const TempDir& d) { return V{"--script", d.path().string()}; }, 2, ": is a folder, not a file"},
      {"script drag overflows an int",
       [](const TempDir& d) {
         WriteFile(d.path() / "s.txt", "drag 9000000000000000000 0 0 0\n");
         return V{"--script", d / "s.txt"};
       },
       2, "s.txt line 1: expected 'drag X1 Y1 X2 Y2' with four whole tile coordinates from -1000 to 1000"},
      {"script word with a NUL",
       [](const TempDir& d) {
         WriteFile(d.path() / "nul.txt", std::string("wait 1\0x\n", 9));
         return V{"--script", d / "nul.txt"};
       },
       2, "nul.txt line 1: expected 'wait FRAMES'"},
      {"script with a 900 kB line",
       [](const TempDir& d) {
         WriteFile(d.path() / "long.txt", "tap " + std::string(900000, 'x') + " y\n");
         return V{"--script", d / "long.txt"};
       },
       2, "long.txt line 1: expected 'tap NAME'"},
      {"script release without a hold",
       [](const TempDir& d) {
         WriteFile(d.path() / "s.txt", "wait 2\nhold 1 1\nrelease\nrelease\n");
         return V{"--script", d / "s.txt"};
       },
       2, "s.txt line 4: expected 'hold X Y' before 'release', found 'release'"},
      {"--frames past 64 bits", [](const TempDir&) { return V{"--frames", "99999999999999999999"}; }, 2, "--frames"},
      {"--frames -1", [](const TempDir&) { return V{"--frames", "-1"}; }, 2, "--frames"},
      {"--frames past the limit", [](const TempDir&) { return V{"--frames", "1000001"}; }, 2, "1000000"},
      {"--seed past 32 bits", [](const TempDir&) { return V{"--seed", "4294967296"}; }, 2, "--seed"},
  };
  for (const Row& row : rows) {
    TempDir d("hostile");
    WriteFile(d.path() / "data/prefs.json", kPrefs);
    std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", d / "data"};
    const auto extra = row.setup(d);
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = RunGame(args);
    EXPECT_EQ(r.status, row.status) << row.name << "\n" << r.err.substr(0, 2000);
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << row.name << "\n" << r.err.substr(0, 2000);
    EXPECT_EQ(lines[0].rfind("[error] ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(row.mustName), std::string::npos) << row.name << ": " << lines[0];
    EXPECT_LT(lines[0].size(), 400u) << row.name;
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), kPrefs) << row.name;
  }
}

// The progress file itself, hostile: only a missing file means a new player.
TEST(HostileInput, APrefsFileThatCannotBeReadStopsTheGameAndStaysAsItIs) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string dataDir;  // relative to the temp folder
    std::string mustName;
  };
  const Case cases[] = {
      {"a folder", [](const TempDir& d) { std::filesystem::create_directories(d.path() / "data/prefs.json/x"); }, "data",
       "prefs.json cannot be read (it is a folder)"},
      {"a FIFO",
       [](const TempDir& d) {
         std::filesystem::create_directories(d.path() / "data");
         ::mkfifo((d / "data/prefs.json").c_str(), 0644);
       },
       "data", "prefs.json cannot be read (it is not a regular file)"},
      {"data folder is a file", [](const TempDir& d) { WriteFile(d.path() / "file", "x"); }, "file",
       "prefs.json cannot be read (Not a directory)"},
  };
  for (const Case& c : cases) {
    TempDir d("prefs_hostile");
    c.make(d);
    auto r = RunGame({"--headless", "--frames", "2", "--data-dir", d / c.dataDir});
    EXPECT_EQ(r.status, 1) << c.name;
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << c.name << "\n" << r.err;
    EXPECT_NE(lines[0].find(c.mustName), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("nothing is saved over it"), std::string::npos) << lines[0];
  }
}

TEST(HostileInput, ACorruptPrefsFileIsKeptAsideUnderANewNumberEachTime) {
  TempDir d("corrupt_twice");
  for (const char* text : {"{\"Gold\": 12", "[1e400]"}) {
    WriteFile(d.path() / "data/prefs.json", text);
    auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.CountPrefix("[warning] Preferences file "), 1) << r.err;
  }
  EXPECT_EQ(ReadFile(d / "data/prefs.json.bad"), "{\"Gold\": 12");
  EXPECT_EQ(ReadFile(d / "data/prefs.json.bad.2"), "[1e400]");
  EXPECT_EQ(ReadFile(d / "data/prefs.json"), R"({"Gold": 0, "game_lvl": 1})");
}

TEST(HostileInput, ALinkedPrefsFileIsSavedThroughTheLink) {
  TempDir d("linked");
  WriteFile(d.path() / "sync/real.json", R"({"Gold": 5, "game_lvl": 2})");
  std::filesystem::create_directories(d.path() / "data");
  std::filesystem::create_symlink(d.path() / "sync/real.json", d.path() / "data/prefs.json");
  auto r = RunGame({"--headless", "--frames", "1", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(d.path() / "data/prefs.json"));
  EXPECT_EQ(ReadFile(d / "sync/real.json"), R"({"Gold": 5, "game_lvl": 2})");
  EXPECT_NE(ReadFile(d / "s.json").find("\"GameLevel\": 2"), std::string::npos);
}

// Output the run was asked for and could not write is a failure of the run, whichever way it
// was asked for; progress is still saved.
TEST(HostileInput, AScriptOutputThatCannotBeWrittenFailsTheRun) {
  TempDir d("script_out");
  for (const char* cmd : {"dump", "screenshot"}) {
    WriteFile(d.path() / "s.txt", std::string("wait 1\n") + cmd + " " + (d / "missing/dir/out") + "\nwait 2\n");
    auto r = RunGame({"--headless", "--data-dir", d / "data", "--script", d / "s.txt"});
    EXPECT_EQ(r.status, 1) << cmd << "\n" << r.err;
    EXPECT_EQ(r.CountPrefix("[error] "), 1) << r.err;
    EXPECT_EQ(ReadFile(d / "data/prefs.json"), R"({"Gold": 0, "game_lvl": 1})");
  }
}

}  // namespace
