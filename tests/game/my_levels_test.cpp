// SPDX-License-Identifier: MIT
// The player's levels folder: saved whole, listed in order, a file that does not load left alone
// with one warning, names checked, copies named, removal; nothing written over another file.
#include "shell/my_levels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "rules/draw_board.h"

namespace {

namespace fs = std::filesystem;
using DrawBoard::Draw;

class MyLevelsTest : public ::testing::Test {
 protected:
  // A folder of its own per test run: a broken file is warned of once per file and process, so
  // a repeated test must not meet the same path again.
  static inline int runs = 0;
  fs::path dir = fs::temp_directory_path() / ("cogsong_mine_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(MyLevelsTest, SavedLevelsComeBackInTheOrderTheyWereMade) {
  const MyLevels mine((dir / "levels").string());
  EXPECT_TRUE(mine.List().empty());
  EXPECT_EQ(mine.NextName(), "My level 1");
  MyLevel a{"", "Two drives", Draw({"S.E", ".F."}, {"..x", "..."}), 1};
  MyLevel b{"", "Draft", Draw({"SF"}), std::nullopt};
  std::string why;
  ASSERT_TRUE(mine.Save(a, why)) << why;
  ASSERT_TRUE(mine.Save(b, why)) << why;
  EXPECT_EQ(a.file, "0001.json");
  EXPECT_EQ(b.file, "0002.json");
  EXPECT_EQ(mine.NextName(), "My level 3");
  const std::vector<MyLevel> list = mine.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Two drives");
  EXPECT_TRUE(list[0].board == a.board);
  EXPECT_EQ(list[0].par, 1);
  EXPECT_TRUE(list[0].Playable());
  EXPECT_FALSE(list[1].Playable()) << "a draft has no par";
  // A save of a level that has a file goes over it.
  a.name = "Renamed";
  ASSERT_TRUE(mine.Save(a, why));
  EXPECT_EQ(mine.Load("0001.json")->name, "Renamed");
  EXPECT_EQ(mine.List().size(), 2u);
  // The file is a level file the game's reader takes, with its name.
  EXPECT_NE(Read(dir / "levels" / "0001.json").find("\"name\":\"Renamed\""), std::string::npos);
  ASSERT_TRUE(mine.Remove("0001.json", why));
  EXPECT_EQ(mine.List().size(), 1u);
  EXPECT_FALSE(mine.Remove("../prefs.json", why));
}

TEST_F(MyLevelsTest, AFileThatDoesNotLoadIsLeftAloneAndSkippedWithOneWarning) {
  fs::create_directories(dir / "levels");
  const std::string broken = "{\"size\": {\"x\": 2}, \"Tiles\": [";
  std::ofstream(dir / "levels" / "0007.json") << broken;
  std::ofstream(dir / "levels" / "0003.json") << R"({"name": "\u0007bell", "size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]]})";
  std::ofstream(dir / "levels" / "notes.txt") << "not a level";
  const MyLevels mine((dir / "levels").string());
  Engine::LogCapture log;
  std::vector<MyLevel> list = mine.List();
  list = mine.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "My level 3") << "a name with a control character is not shown";
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1) << "once, though the list was read twice";
  const std::vector<std::string> warnings = log.Texts(Engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("0007.json"), std::string::npos) << warnings[0];
  EXPECT_EQ(Read(dir / "levels" / "0007.json"), broken);
  // A new level takes the number after the highest, never the broken file's.
  MyLevel l{"", "New", Draw({"S"}), std::nullopt};
  std::string why;
  ASSERT_TRUE(mine.Save(l, why));
  EXPECT_EQ(l.file, "0008.json");
  EXPECT_EQ(Read(dir / "levels" / "0007.json"), broken);
}

TEST_F(MyLevelsTest, NamesAreCheckedAndACopyIsNamedWithinTheBound) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {{"Two drives", true},      {"", false},         {"   ", false},
                        {std::string(40, 'x'), true}, {std::string(41, 'x'), false}, {"tab\there", false},
                        {"caf\xC3\xA9", true},      {"caf\xE9", false}};
  for (const Case& c : cases) EXPECT_EQ(MyLevels::NameFault(c.name).empty(), c.ok) << c.name;

  const MyLevels mine((dir / "levels").string());
  std::string why;
  MyLevel bad{"", "", Draw({"S"}), std::nullopt};
  EXPECT_FALSE(mine.Save(bad, why));
  EXPECT_FALSE(fs::exists(dir / "levels" / "0001.json"));
  // 40 characters, the last ones two bytes each: the copy's name is cut between characters.
  MyLevel original{"", std::string(30, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                   Draw({"SFE"}), 2};
  ASSERT_TRUE(mine.Save(original, why)) << why;
  const std::optional<MyLevel> copy = mine.Duplicate(original, why);
  ASSERT_TRUE(copy) << why;
  EXPECT_EQ(copy->file, "0002.json");
  EXPECT_EQ(copy->name, std::string(30, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9 (copy)");
  EXPECT_TRUE(MyLevels::NameFault(copy->name).empty());
  EXPECT_TRUE(mine.Load("0002.json")->board == original.board);
}

TEST_F(MyLevelsTest, AFolderThatCannotBeMadeIsSaidAndNothingIsWritten) {
  fs::create_directories(dir);
  std::ofstream(dir / "levels") << "a file where the folder goes";
  const MyLevels mine((dir / "levels").string());
  MyLevel l{"", "Level", Draw({"S"}), std::nullopt};
  std::string why;
  EXPECT_FALSE(mine.Save(l, why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(l.file.empty());
  EXPECT_EQ(Read(dir / "levels"), "a file where the folder goes");
}

}  // namespace
