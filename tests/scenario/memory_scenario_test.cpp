// SPDX-License-Identifier: MIT
// The real game under a memory limit (`ulimit -v 600000`), without sanitizers (they reserve
// terabytes of address space at start): a hint asked for on a 64 x 64 board is searched, shown
// and paid for, and the run goes on and saves. Once the hint's search grew towards a fixed
// 512 MiB and the run ended on std::bad_alloc with nothing saved. COGSONG_PLAIN_BIN_OVERRIDE
// runs it against another build of the game (one from before a change, say).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

std::string PlainProgram() {
  const char* over = std::getenv("COGSONG_PLAIN_BIN_OVERRIDE");
  return over && *over ? std::string(over) : std::string(COGSONG_PLAIN_BIN);
}

TEST(MemoryScenario, AHintOnTheLargestBoardUnderAMemoryLimitIsShownAndTheRunSaves) {
  // The Start and the End six tiles apart on one row of a 64 x 64 board, ten FourDirs along the
  // top edge: par 5.
  json tiles = json::array(), gears = json::array();
  for (int x = 0; x < 64; ++x) {
    std::vector<int> column(64, 0);
    if (x < 10) column[0] = 3;
    if (x == 30) column[30] = 1;
    if (x == 36) column[30] = 2;
    tiles.push_back(std::vector<int>(64, 0));
    gears.push_back(column);
  }
  TempDir d("memory");
  WriteFile(d.path() / "big.json", json{{"size", {{"x", 64}, {"y", 64}}}, {"Tiles", tiles}, {"Gears", gears}}.dump());
  WriteFile(d.path() / "data/prefs.json", R"({"Gold": 100, "game_lvl": 1})");
  WriteFile(d.path() / "s.txt", "wait 2\ntap hintButton\nwait 3\ndump " + (d / "hint.json") + "\n");
  Scenario::RunOptions opt;
  opt.program = PlainProgram();
  opt.addressSpaceLimit = 600000L * 1024;
  const auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "big.json", "--script", d / "s.txt"}, opt);
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  const json hint = json::parse(ReadFile(d / "hint.json"));
  EXPECT_TRUE(hint["hint"]["shown"].is_object()) << hint["hint"].dump();
  const int gold = hint["Gold"].get<int>();
  EXPECT_LT(gold, 100) << "the hint was paid for";
  EXPECT_EQ(json::parse(ReadFile(d / "data/prefs.json"))["Gold"], gold) << "and the run saved";
}

}  // namespace
