// SPDX-License-Identifier: MIT
// Moves played by a script through the real game's touch input, seen through the state dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

struct DragCase {
  const char* name;
  const char* script;
  const char* battleState;
  int fourDirX, fourDirY;
};

// The first level the game shipped (tests/golden/levels/first_001.json): Start (0,0), FourDir
// (1,1), End (2,0) on a 3 x 2 board; the FourDir joins them from (1,0).
class DragScenario : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragScenario, ScriptedDragOnTheFirstShippedLevel) {
  const DragCase& c = GetParam();
  TempDir d("drag");
  WriteFile(d.path() / "script.txt", c.script);
  auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_001.json",
                    "--script", d / "script.txt", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error] "), 0) << r.err;
  json s = json::parse(ReadFile(d / "s.json"));
  EXPECT_EQ(s["battleState"], c.battleState);
  bool found = false;
  for (const auto& g : s["gears"])
    if (g["gearType"] == "FourDir") {
      found = true;
      EXPECT_EQ(g["x"], c.fourDirX);
      EXPECT_EQ(g["y"], c.fourDirY);
    }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, DragScenario,
    ::testing::Values(DragCase{"Solves", "wait 2\ndrag 1 1 1 0\nwait 10\n", "GameOver", 1, 0},
                      // The Start gear is fixed: nothing moves, the level still waits.
                      DragCase{"FixedGearStays", "wait 2\ndrag 0 0 1 0\nwait 10\n", "WaitForInput", 1, 1},
                      // Dropped on the occupied End tile: back home.
                      DragCase{"OccupiedGoesHome", "wait 2\ndrag 1 1 2 0\nwait 10\n", "WaitForInput", 1, 1}),
    [](const ::testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

}  // namespace
