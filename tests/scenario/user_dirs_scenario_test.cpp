// SPDX-License-Identifier: MIT
// Where the real game keeps its saves and its log, by the environment it is started in: the
// XDG base directories (absolute ones only), the folders under HOME, --data-dir, and no HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "run_game.h"

namespace fs = std::filesystem;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::RunOptions;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// Searched for as a substring, so whatever the log puts in front of it on the line, such as a
// time, does not matter.
const std::string kSaveLine = "[info] ______Start saving player data";

// "{T}" in a value stands for the test's scratch folder.
std::string Expand(const std::string& text, const fs::path& root) {
  // Text without the marker comes back unchanged, which lets rows pass relative values like
  // "./state" and empty ones as they are. With root /tmp/x, "{T}/home" becomes "/tmp/x/home". Each
  // search restarts at the front, so the root path must not contain "{T}" itself or the loop would
  // not end.
  std::string out = text;
  for (std::size_t at = out.find("{T}"); at != std::string::npos; at = out.find("{T}"))
    out.replace(at, 3, root.string());
  return out;
}

// Every regular file under `root`, relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  // Folders are skipped, so the empty "cwd" that Environment makes never shows up here.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

// One row of the table. The name also becomes the GoogleTest parameter name, so it must be unique
// and hold only letters, digits and underscores. The saves and log paths are compared with a
// parent path as written, so they take no trailing slash.
struct Case {
  std::string name;
  std::map<std::string, std::string> env;  // every XDG and HOME variable not named is unset
  std::vector<std::string> args;
  std::string saves;    // where prefs.json is written, under {T}
  std::string log;      // where cogsong.log is written, under {T}; empty: none
  std::string warning;  // a warning line the run gives, when any
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Environment walks this list and not the row's map, so a variable a row sets has no effect until
// it is listed here too.
const std::vector<std::string> kVars = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};

// Keeps "unset" and "set to nothing" apart: a variable missing from the map goes to unsetEnv,
// while {"HOME", ""} is passed on as an empty value. Only the row's env is read, so callers may
// leave the other fields empty.
RunOptions Environment(const Case& c, const fs::path& root) {
  RunOptions opt;
  for (const std::string& var : kVars) {
    auto it = c.env.find(var);
    if (it == c.env.end())
      opt.unsetEnv.push_back(var);
    else
      opt.env.emplace_back(var, Expand(it->second, root));
  }
  // Relative folders would be read against this one: it must stay empty.
  fs::create_directories(root / "cwd");
  opt.cwd = (root / "cwd").string();
  return opt;
}

class UserDirs : public ::testing::TestWithParam<Case> {};

TEST_P(UserDirs, SavesAndLogGoWhereTheEnvironmentSays) {
  const Case& c = GetParam();
  TempDir d("userdirs");
  const RunOptions opt = Environment(c, d.path());
  std::vector<std::string> args = {"--headless", "--frames", "2"};
  for (const std::string& a : c.args) args.push_back(Expand(a, d.path()));
  auto r = RunGame(args, opt);
  // A failed run stops the test here, before the missing files add failures that hide the cause.
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared as exact text, so the spacing and key order of a fresh profile's file count as well.
  EXPECT_EQ(ReadFile(d.path() / c.saves / "prefs.json"), R"({"Gold": 0, "game_lvl": 1})") << c.saves;
  if (!c.log.empty()) {
    const std::string log = ReadFile(d.path() / c.log / "cogsong.log");
    EXPECT_NE(log.find(kSaveLine), std::string::npos) << c.log << ":\n" << log;
  }
  if (c.warning.empty())
    EXPECT_EQ(r.CountPrefix("[warning] "), 0) << r.err;
  else
    EXPECT_EQ(r.CountErr("[warning] " + c.warning), 1) << r.err;
  // Nothing written anywhere else: not in the current folder, not a log beside the saves.
  for (const std::string& f : FilesUnder(d.path())) {
    const fs::path dir = fs::path(f).parent_path();
    // The emptiness check matters: a file directly under the scratch folder has an empty parent
    // path, which would otherwise match a row that expects no log.
    EXPECT_TRUE(dir == c.saves || (!c.log.empty() && dir == c.log)) << f;
  }
}

// The rows are built before any test has a scratch folder, which is why they carry "{T}" and are
// expanded only when the test runs.
INSTANTIATE_TEST_SUITE_P(
    Rows, UserDirs,
    ::testing::Values(
        Case{"UnderHome", {{"HOME", "{T}/home"}}, {}, "home/.local/share/cogsong", "home/.local/state/cogsong", ""},
        Case{"HomeWithATrailingSlash", {{"HOME", "{T}/home/"}}, {}, "home/.local/share/cogsong", "home/.local/state/cogsong", ""},
        Case{"AbsoluteXdgFolders",
             {{"HOME", "{T}/home"}, {"XDG_DATA_HOME", "{T}/data"}, {"XDG_STATE_HOME", "{T}/state"}},
             {},
             "data/cogsong",
             "state/cogsong",
             ""},
        Case{"RelativeXdgFoldersAreIgnored",
             {{"HOME", "{T}/home"}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "./state"}},
             {},
             "home/.local/share/cogsong",
             "home/.local/state/cogsong",
             ""},
        Case{"EmptyXdgFoldersAreIgnored",
             {{"HOME", "{T}/home"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}},
             {},
             "home/.local/share/cogsong",
             "home/.local/state/cogsong",
             ""},
        Case{"NoHomeButAbsoluteXdgFolders",
             {{"XDG_DATA_HOME", "{T}/data"}, {"XDG_STATE_HOME", "{T}/state"}},
             {},
             "data/cogsong",
             "state/cogsong",
             ""},
        Case{"NoHomeAndNoStateFolderRunsWithoutALogFile",
             {{"XDG_DATA_HOME", "{T}/data"}},
             {},
             "data/cogsong",
             "",
             "No log file: HOME is not set and XDG_STATE_HOME names no absolute folder"},
        Case{"ADataDirHoldsTheRunsLogToo", {{"HOME", "{T}/home"}}, {"--data-dir", "{T}/mine"}, "mine", "mine", ""},
        Case{"ADataDirNeedsNoHome", {}, {"--data-dir", "{T}/mine"}, "mine", "mine", ""}),
    [](const auto& info) { return info.param.name; });

TEST(UserDirsRefused, WithoutAFolderForTheSavesTheGameRefusesWithOneLineAndWritesNothing) {
  struct Refused {
    std::map<std::string, std::string> env;
    std::string why;
  };
  // The third row has a usable XDG_STATE_HOME and is still refused: a folder for the log does not
  // stand in for one for the saves.
  for (const Refused& c : std::vector<Refused>{
           {{}, "HOME is not set"},
           {{{"HOME", ""}}, "HOME is not set"},
           {{{"XDG_DATA_HOME", "saves"}, {"XDG_STATE_HOME", "{T}/state"}}, "HOME is not set"},
           {{{"HOME", "home"}}, "HOME is not an absolute path ('home')"},
       }) {
    TempDir d("nohome");
    const RunOptions opt = Environment(Case{"", c.env, {}, "", "", ""}, d.path());
    auto r = RunGame({"--headless", "--frames", "2"}, opt);
    SCOPED_TRACE(c.why);
    EXPECT_EQ(r.status, 1) << r.err;
    // Comparing the whole list checks the text and also that nothing else was printed to standard
    // error.
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{"[error] No folder for the saves: " + c.why +
                                                     " and XDG_DATA_HOME names no absolute folder (give one with --data-dir)"});
    std::set<std::string> entries;
    // Folders are collected too, unlike in FilesUnder, so even an empty folder left by the refused
    // run fails the test. "cwd" is there because Environment made it.
    for (const auto& e : fs::recursive_directory_iterator(d.path())) entries.insert(fs::relative(e.path(), d.path()).string());
    EXPECT_EQ(entries, std::set<std::string>{"cwd"});
  }
}

TEST(UserDirsLog, ALogAlreadyInTheDataFolderIsLeftAloneAndTheNewOneGoesToTheStateFolder) {
  TempDir d("oldlog");
  // Holds no kSaveLine, so finding that line later can only come from the new run.
  const std::string old = "2026-12-01 10:00:00 [info] a line of an older version\n";
  WriteFile(d.path() / "home/.local/share/cogsong/cogsong.log", old);
  WriteFile(d.path() / "home/.local/share/cogsong/prefs.json", R"({"Gold": 5, "game_lvl": 2})");
  RunOptions opt = Environment(Case{"", {{"HOME", "{T}/home"}}, {}, "", "", ""}, d.path());
  auto r = RunGame({"--headless", "--frames", "2"}, opt);
  ASSERT_EQ(r.status, 0) << r.err;
  // Equality with the old text shows that the run neither appended to this file nor replaced it.
  EXPECT_EQ(ReadFile(d.path() / "home/.local/share/cogsong/cogsong.log"), old);
  EXPECT_EQ(ReadFile(d.path() / "home/.local/share/cogsong/prefs.json"), R"({"Gold": 5, "game_lvl": 2})");
  const std::string log = ReadFile(d.path() / "home/.local/state/cogsong/cogsong.log");
  EXPECT_NE(log.find(kSaveLine), std::string::npos) << log;
  // The old lines must not have been moved or copied into the new log either.
  EXPECT_EQ(log.find("an older version"), std::string::npos) << log;
}

}  // namespace
