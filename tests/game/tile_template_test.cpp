// SPDX-License-Identifier: MIT
// Tile templates the finger could not find, or would find in the wrong cell, are refused when
// the pooler loads, naming the template file and the field; a box at the edge of the rules loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/shape_readers.h"
#include "puzzle/board_assets.h"

namespace fs = std::filesystem;

namespace {

class TileTemplateTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cogsong_tiles_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::create_directories(dir);
    Engine::RegisterShapeReaders();
    BoardAssets::RegisterComponentReaders();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Loads a pooler whose Normal tile is `layer` with a box of `center` and `size`; empty, or
  // the error's text.
  std::string Load(int layer, const std::string& center, const std::string& size) {
    std::ofstream(dir / "tile.json", std::ios::trunc)
        << R"({"name": "T", "layer": )" << layer << R"(, "components": [{"type": "Tile"},
              {"type": "BoxCollider", "center": )" << center << R"(, "size": )" << size << "}]}";
    std::ofstream(dir / "pooler.json", std::ios::trunc) << R"({"tileList": ["tile.json"], "gearList": [], "effectList": []})";
    try {
      auto pooler = BoardAssets::LoadObjectPooler((dir / "pooler.json").string(), BoardAssets::TileRules{8, {1, 1}});
      for (auto* t : pooler->tileList) Engine::DestroyImmediate(t);
      return {};
    } catch (const DataError& e) {
      return e.what();
    }
  }
};

TEST_F(TileTemplateTest, ABoxThatCoversItsTileAndStaysInItsCellLoads) {
  EXPECT_EQ(Load(8, "[0, 0, 0]", "[1, 1, 0.2]"), "");         // the whole cell
  EXPECT_EQ(Load(8, "[0.2, -0.2, 0]", "[0.6, 0.6, 0.2]"), "");  // over its centre, touching the cell's edge
  EXPECT_EQ(Load(8, "[0, 0, 0.1]", "[1, 1, 0.2]"), "");        // its back face on the board's plane
}

TEST_F(TileTemplateTest, ATileTheFingerWouldMissOrFindInAnotherCellIsRefused) {
  struct Case {
    int layer;
    const char* center;
    const char* size;
    const char* expect;
  };
  const Case cases[] = {
      {0, "[0, 0, 0]", "[1, 1, 0.2]", "(Normal): field \"layer\": tiles must be on layer 8 (Tile), found 0"},
      {8, "[1, 0, 0]", "[1, 1, 0.2]", "component BoxCollider: field \"center\": the box must cover the tile's centre"},
      {8, "[0, -0.2, 0]", "[0.8, 0.8, 0.2]", "field \"center\""},   // over its centre, past the cell's edge
      {8, "[0.35, 0, 0]", "[0.2, 0.2, 0.2]", "field \"center\""},   // within the cell, beside the centre
      {8, "[0, 0, 5]", "[1, 1, 0.2]", "the box must reach the board's plane"},
      {8, "[0, 0, 0]", "[100000, 1, 0.2]", "field \"size\": expected x and y above 0 and at most the cell (1)"},
      {8, "[0, 0, 0]", "[1, 0, 0.2]", "field \"size\""},
  };
  for (const Case& c : cases) {
    const std::string err = Load(c.layer, c.center, c.size);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.center << " " << c.size << ": " << err;
    EXPECT_NE(err.find("Tile template " + (dir / "tile.json").string()), std::string::npos) << err;
  }
  std::ofstream(dir / "tile.json", std::ios::trunc) << R"({"name": "T", "layer": 8, "components": [{"type": "Tile"}]})";
  try {
    BoardAssets::LoadObjectPooler((dir / "pooler.json").string(), BoardAssets::TileRules{8, {1, 1}});
    ADD_FAILURE() << "a tile without a box loaded";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("has no BoxCollider for the finger to hit"), std::string::npos) << e.what();
  }
}

}  // namespace
