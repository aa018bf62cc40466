// SPDX-License-Identifier: MIT
// The board built by the real game, seen through the state dump and a screenshot.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/rendering.h"
#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

bool Has(const json& list, const std::string& side) {
  for (const auto& s : list)
    if (s == side) return true;
  return false;
}

TEST(BoardScenario, TwoByTwoBoardIsListedColumnByColumnAndLinkedWhereSocketsFace) {
  TempDir d("board");
  // (0,0) FourDir, (0,1) FourDir, (1,0) StartghtH, (1,1) Block.
  WriteFile(d.path() / "l.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 1]], "Gears": [[3, 3], [5, 10]]})");
  auto r = RunGame({"--headless", "--level-file", d / "l.json", "--frames", "2", "--data-dir", d / "data", "--dump-state", d / "s.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json s = json::parse(ReadFile(d / "s.json"));
  EXPECT_EQ(s["gridSize"], json({{"x", 2}, {"y", 2}}));
  ASSERT_EQ(s["tiles"].size(), 4u);
  EXPECT_EQ(s["tiles"][3]["tileType"], "Locked");
  const auto& g = s["gears"];
  ASSERT_EQ(g.size(), 4u);
  const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g[i]["x"], order[i][0]);
    EXPECT_EQ(g[i]["y"], order[i][1]);
  }
  // The two FourDir gears face each other vertically: linked both ways.
  EXPECT_TRUE(Has(g[0]["connected"], "Down"));
  EXPECT_TRUE(Has(g[1]["connected"], "Up"));
  // FourDir (0,0) and StartghtH (1,0) face with Right/Left: linked both ways.
  EXPECT_TRUE(Has(g[0]["connected"], "Right"));
  EXPECT_TRUE(Has(g[2]["connected"], "Left"));
  // FourDir (0,1) and the Block (1,1): the Block has no socket, so neither links.
  EXPECT_FALSE(Has(g[1]["connected"], "Right"));
  EXPECT_EQ(g[3]["gearType"], "Block");
  EXPECT_TRUE(g[3]["connected"].empty());
  EXPECT_EQ(g[0]["connected"].size(), 2u);
}

TEST(BoardScenario, ScreenshotOfAShippedLevelIsThePlayArea) {
  TempDir d("shot");
  auto r = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data", "--screenshot", d / "shot.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  Engine::Rendering::Image img;
  ASSERT_TRUE(Engine::Rendering::LoadPng(d / "shot.png", img));
  EXPECT_EQ(img.width, 540);
  EXPECT_EQ(img.height, 960);
}

}  // namespace
