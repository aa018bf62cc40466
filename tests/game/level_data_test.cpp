// SPDX-License-Identifier: MIT
#include "puzzle/level_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/solver.h"

namespace {

// Checks the puzzle's level data: opposite directions, the mapping of level numbers to levels, the
// resizing of a level's grids, and the JSON files of levels and databases. MakeLevel sets size
// first and then calls OnSizeChanged, which brings the Tiles and Gears grids to that size. The
// database tests put such levels straight into a LevelDatabase, while LevelFileTest writes small
// files into a directory of its own and loads them through LevelFiles, where bad input has to end
// in a DataError.
std::shared_ptr<LevelData> MakeLevel(int w, int h) {
  auto l = std::make_shared<LevelData>();
  l->size = {w, h};
  l->OnSizeChanged();
  return l;
}

// None and the cast value 9 both come out as Down, whereas a rotation that is neither way round
// comes out as None: the two functions fall back differently.
TEST(GameExtensionTest, Opposites) {
  struct Case { Direction in, out; };
  for (auto c : {Case{Direction::Up, Direction::Down}, Case{Direction::Right, Direction::Left},
                 Case{Direction::Down, Direction::Up}, Case{Direction::Left, Direction::Right},
                 Case{Direction::None, Direction::Down}, Case{static_cast<Direction>(9), Direction::Down}})
    EXPECT_EQ(GameExtension::GetOppositeDirection(c.in), c.out);
  EXPECT_EQ(GameExtension::OppositeRotateDirection(RotateDirection::Clockwise), RotateDirection::CounterClockwise);
  EXPECT_EQ(GameExtension::OppositeRotateDirection(RotateDirection::CounterClockwise), RotateDirection::Clockwise);
  EXPECT_EQ(GameExtension::OppositeRotateDirection(RotateDirection::None), RotateDirection::None);
  EXPECT_EQ(GameExtension::OppositeRotateDirection(static_cast<RotateDirection>(7)), RotateDirection::None);
}

// Level numbers count from 1 and the index is (number - 1) rem the count of levels: with three
// levels, 5 gives 4 rem 3 = 1 and 3001 gives 3000 rem 3 = 0.
TEST(LevelDatabaseTest, GetLevelWraps) {
  LevelDatabase db;
  for (int i = 0; i < 3; ++i) db.levels.push_back(MakeLevel(1, 1));
  struct Case { int number; int index; };
  for (auto c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 0}, Case{5, 1}, Case{6, 2}, Case{3001, 0}})
    EXPECT_EQ(db.GetLevel(c.number), db.levels[static_cast<std::size_t>(c.index)]) << c.number;
  // Truncating remainder: 0 - 1 = -1 stays negative and is refused.
  EXPECT_THROW(db.GetLevel(0), std::out_of_range);
  EXPECT_THROW(db.GetLevel(-4), std::out_of_range);
  // -6 rem 3 is 0: the rule itself maps this number onto the first level.
  EXPECT_EQ(db.GetLevel(-5), db.levels[0]);

  LevelDatabase one;
  one.levels.push_back(MakeLevel(1, 1));
  for (int n : {1, 2, 17, 2147483647}) EXPECT_EQ(one.GetLevel(n), one.levels[0]);

  LevelDatabase empty;
  // An empty list has to be refused before the remainder is taken, since an integer remainder by 0
  // is undefined in C++.
  EXPECT_THROW(empty.GetLevel(1), std::out_of_range);
}

TEST(LevelDataTest, OnSizeChangedKeepsOverlapAndFillsTheRest) {
  auto l = MakeLevel(3, 2);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      l->Tiles(x, y) = TileType::Locked;
      // The six cells get six different values, 1 to 6, so a cell copied to the wrong place shows
      // up; cell (1, 1) gets 1 + 1 + 3 = 5, looked for again after the shrinking.
      l->Gears(x, y) = static_cast<GearType>(1 + x + 3 * y);
    }
  l->size = {4, 3};
  l->OnSizeChanged();
  ASSERT_EQ(l->Tiles.GetLength(0), 4);
  ASSERT_EQ(l->Tiles.GetLength(1), 3);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      bool old = x < 3 && y < 2;
      EXPECT_EQ(l->Tiles(x, y), old ? TileType::Locked : TileType::Normal);
      EXPECT_EQ(l->Gears(x, y), old ? static_cast<GearType>(1 + x + 3 * y) : GearType::None);
    }
  l->size = {2, 2};
  l->OnSizeChanged();
  EXPECT_EQ(l->Gears.GetLength(0), 2);
  EXPECT_EQ(l->Gears(1, 1), static_cast<GearType>(5));

  auto before = l->Tiles;
  // With a side of zero or below, OnSizeChanged leaves the grid as it was, though size already
  // holds the bad value.
  for (Engine::Vec2i bad : {Engine::Vec2i{0, 3}, Engine::Vec2i{3, -1}}) {
    l->size = bad;
    l->OnSizeChanged();
    EXPECT_EQ(l->Tiles, before);
  }
}

class LevelFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cogsong_level_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a loader.
    std::ofstream(p) << text;
    return p.string();
  }
};

TEST_F(LevelFileTest, ReadsTheFileFormat) {
  // The outer arrays run over x and the inner ones over y, so a 3 by 2 level has three lists of
  // two; Gears[2] = [0, 2] puts the End at (2, 1).
  auto path = Write("a.json", R"({ "size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 1], [0, 0]], "Gears": [[1, 0], [3, 0], [0, 2]] })");
  auto l = LevelFiles::LoadLevel(path);
  EXPECT_EQ(l->size, (Engine::Vec2i{3, 2}));
  EXPECT_EQ(l->Tiles(1, 1), TileType::Locked);
  EXPECT_EQ(l->Gears(0, 0), GearType::Start);
  EXPECT_EQ(l->Gears(1, 0), GearType::FourDir);
  EXPECT_EQ(l->Gears(2, 1), GearType::End);
}

TEST_F(LevelFileTest, RefusesWhatDoesNotFitNamingFileAndField) {
  struct Case { const char* text; const char* field; };
  // The sizes tell columns from rows: the first text has one Tiles column where x asks for two,
  // the second has one entry in Gears column 0 where y asks for two.
  const Case cases[] = {
      {R"({"size": {"x": 2, "y": 1}, "Tiles": [[0]], "Gears": [[0], [0]]})", "field \"Tiles\": expected 2 columns"},
      {R"({"size": {"x": 1, "y": 2}, "Tiles": [[0, 0]], "Gears": [[0]]})", "field \"Gears[0]\": expected 2 rows"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[7]], "Gears": [[0]]})", "field \"Tiles[0][0]\": unknown TileType value 7"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[11]]})", "field \"Gears[0][0]\": unknown GearType value 11"},
      {R"({"size": {"x": 0, "y": 1}, "Tiles": [], "Gears": []})", "field \"size.x\""},
      {R"({"size": {"x": 1, "y": 1}, "Gears": [[0]]})", "field \"Tiles\": missing"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[0]])", "not valid JSON"},
  };
  for (const auto& c : cases) {
    auto path = Write("bad.json", c.text);
    try {
      LevelFiles::LoadLevel(path);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const DataError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(path), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
  }
}

TEST_F(LevelFileTest, DatabaseListsLevelsRelativeToItselfAndRefusesAnEmptyList) {
  Write("one.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]]})");
  Write("two.json", R"({"size": {"x": 2, "y": 1}, "Tiles": [[0], [0]], "Gears": [[1], [2]]})");
  auto db = LevelFiles::LoadDatabase(Write("db.json", R"({"levels": ["one.json", "two.json"]})"));
  ASSERT_EQ(db->levels.size(), 2u);
  EXPECT_EQ(db->levels[1]->size.x, 2);
  EXPECT_THROW(LevelFiles::LoadDatabase(Write("empty.json", R"({"levels": []})")), DataError);
  EXPECT_THROW(LevelFiles::LoadDatabase(Write("missing.json", R"({"levels": ["nope.json"]})")), DataError);
  EXPECT_TRUE(db->chapters.empty());
  // Without chapters and par in the files, the chapter is -1 and par is empty, which is not the
  // same as a par of 0.
  EXPECT_EQ(db->ChapterOf(1), -1);
  EXPECT_EQ(db->levels[0]->chapter, -1);
  EXPECT_FALSE(db->levels[0]->par);
}

TEST(LevelDatabaseTest, AnEndlessDatabaseGeneratesBoardsPastItsLastLevel) {
  LevelDatabase db;
  for (int i = 0; i < 3; ++i) db.levels.push_back(MakeLevel(1, 1));
  EXPECT_EQ(db.GetLevel(4), db.levels[0]) << "a database that is not endless wraps";
  db.endless = true;
  EXPECT_FALSE(db.IsEndless(3));
  EXPECT_TRUE(db.IsEndless(4));
  EXPECT_EQ(db.GetLevel(3), db.levels[2]);
  const auto first = db.GetLevel(4);
  ASSERT_TRUE(first);
  EXPECT_EQ(db.IndexOf(first.get()), -1) << "a generated board is in no list";
  // The number of a generated board counts from 1 past the listed levels: level 4 of a database of
  // three is 4 - 3 = 1, level 5 is 2.
  EXPECT_EQ(first->endless, 1u);
  EXPECT_EQ(first->chapter, -1);
  EXPECT_EQ(db.GetLevel(4), first) << "asked again, the same board";
  const Rules::Board board = first->ToBoard();
  // The stored par is checked against a fresh solve; a par of at least 1 means the board is not
  // already won when it starts.
  const Rules::SolveResult r = Rules::Solve(board, GameConfiguration{});
  EXPECT_EQ(r.status, Rules::SolveStatus::Solved);
  EXPECT_EQ(first->par, r.par);
  EXPECT_GE(r.par, 1);
  const auto second = db.GetLevel(5);
  EXPECT_EQ(second->endless, 2u);
  EXPECT_NE(second->ToBoard(), board);
  // Another database, another run: board 1 is the same board.
  LevelDatabase other;
  // One listed level here, so level 2 is generated board 2 - 1 = 1, the same count as level 4
  // above: the board follows from that count and not from the listed levels.
  other.levels.push_back(MakeLevel(2, 2));
  other.endless = true;
  EXPECT_EQ(other.GetLevel(2)->ToBoard(), board);
  EXPECT_EQ(db.ChapterOf(4), -1);
}

TEST_F(LevelFileTest, ParAndChaptersReachTheLevelsAndLevelNumbers) {
  Write("one.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": 0})");
  Write("two.json", R"({"size": {"x": 2, "y": 1}, "Tiles": [[0], [0]], "Gears": [[1], [2]], "par": 3})");
  auto db = LevelFiles::LoadDatabase(Write("db.json", R"({"levels": ["one.json", "two.json", "one.json"],
      "chapters": [{"name": "First steps", "first": "one.json"}, {"name": "Then", "first": "two.json"}], "endless": true})"));
  EXPECT_TRUE(db->endless);
  ASSERT_EQ(db->chapters.size(), 2u);
  EXPECT_EQ(db->chapters[1].name, "Then");
  // The file two.json is second in the list, so its chapter starts at level 2 and, with no chapter
  // after it, runs to the last level, 3; numbers 0 and 4 lie in no chapter.
  EXPECT_EQ(db->chapters[1].firstLevel, 2);
  EXPECT_EQ(db->chapters[1].LastLevel(), 3);
  struct Case {
    int number, chapter;
  };
  for (auto c : {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, -1}}) EXPECT_EQ(db->ChapterOf(c.number), c.chapter) << c.number;
  EXPECT_EQ(db->levels[0]->par, 0);
  EXPECT_EQ(db->levels[1]->par, 3);
  EXPECT_EQ(db->levels[0]->chapter, 0);
  EXPECT_EQ(db->levels[2]->chapter, 1) << "a file listed twice is a level of each chapter";
  // A fault of the new fields is one line naming the file and the field.
  const std::string bad = Write("bad.json", R"({"levels": ["one.json"], "chapters": [{"name": "X", "first": "two.json"}]})");
  try {
    LevelFiles::LoadDatabase(bad);
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), "Level database " + bad + ": field \"chapters[0].first\": \"two.json\" is not in \"levels\"");
  }
  Write("badpar.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": -2})");
  EXPECT_THROW(LevelFiles::LoadDatabase(Write("db2.json", R"({"levels": ["badpar.json"]})")), DataError);
}

}  // namespace
