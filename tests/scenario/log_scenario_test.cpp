// SPDX-License-Identifier: MIT
// The log of the real game: the first line of every run says which run it is (the version, the
// data folder, the levels, the window or the pictures), even when the store complained before
// the file was open; a jam is an event of the game, in the log at its level and not on the
// console (unless --verbose asks for every line).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

const std::string kSource = COGSONG_SOURCE_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The log of a run with data folder DIR/data (beside the store, or in the state folder).
std::string Log(const TempDir& d) {
  const std::string beside = ReadFile(d.path() / "data/cogsong.log");
  return beside.empty() ? ReadFile(d.path() / "state/cogsong/cogsong.log") : beside;
}

Scenario::RunOptions InState(const TempDir& d) {
  Scenario::RunOptions o;
  o.env = {{"XDG_STATE_HOME", d / "state"}};
  return o;
}

}  // namespace

TEST(LogScenario, EveryRunsFirstLineNamesTheVersionTheDataFolderTheLevelsAndThePictures) {
  TempDir d("log_headline");
  // The store complains (a corrupt file kept aside) before the log file is open.
  WriteFile(d.path() / "data/prefs.json", "{broken");
  const auto first = RunGame({"--headless", "--frames", "2", "--size", "320x400", "--data-dir", d / "data"}, InState(d));
  ASSERT_EQ(first.status, 0) << first.err;
  const auto second = RunGame({"--headless", "--frames", "2", "--data-dir", d / "data", "--level-file",
                               kSource + "/tests/golden/levels/first_001.json"},
                              InState(d));
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<std::string> lines = Lines(Log(d));
  ASSERT_GE(lines.size(), 4u);
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("[info] Cogsong ") != std::string::npos && lines[i].find(" starts: ") != std::string::npos) heads.push_back(i);
  ASSERT_EQ(heads.size(), 2u) << Log(d);
  EXPECT_EQ(heads[0], 0u) << "the run's first line, before the store's warning";
  EXPECT_NE(lines[1].find("[warning]"), std::string::npos) << lines[1];
  const std::string& a = lines[heads[0]];
  for (const std::string& part : {std::string("Cogsong 0."), "data folder " + (d / "data"),
                                  std::string("/levels/database.json (120 levels, then endless boards)"),
                                  std::string("headless, pictures of 320 x 400")})
    EXPECT_NE(a.find(part), std::string::npos) << part << " in: " << a;
  const std::string& b = lines[heads[1]];
  EXPECT_NE(b.find("levels " + kSource + "/tests/golden/levels/first_001.json (1 level)"), std::string::npos) << b;
  EXPECT_NE(lines[heads[1] - 1].find("Finish saving player data"), std::string::npos) << "the first run's lines end before it";
}

TEST(LogScenario, AJamIsTheGamesEventInTheLogAndNotAWarningOnTheConsole) {
  TempDir d("log_jam");
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "plain");
    std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", d / "data", "--level-file",
                                     kSource + "/tests/golden/levels/jam_two_starts.json"};
    if (verbose) args.push_back("--verbose");
    const auto r = RunGame(args, InState(d));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.CountErr("[warning] Stuck"), verbose ? 1 : 0) << r.err;
  }
  int inLog = 0;
  for (const std::string& l : Lines(Log(d))) inLog += l.find("[warning] Stuck") != std::string::npos;
  EXPECT_EQ(inLog, 2) << "at the level the rule gives it, once a run";
}
