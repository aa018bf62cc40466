// SPDX-License-Identifier: MIT
#include "platform/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace Assets = Engine::Assets;

namespace {

// A scratch folder in which each case lays out the folders that may hold the game's data.
class AssetSearchTest : public ::testing::Test {
 protected:
  fs::path root = fs::temp_directory_path() / ("cogsong_assets_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // A folder holding the game's data (its level database).
  std::string WithData(const std::string& rel) {
    fs::create_directories(root / rel / "levels");
    std::ofstream(root / rel / "levels" / "database.json") << R"({"levels": []})";
    return (root / rel).string();
  }
  std::string Abs(const std::string& rel) { return (root / rel).string(); }
};

TEST_F(AssetSearchTest, InstalledDataBesideTheExecutableComesBeforeItsOwnAssetsFolder) {
  const std::string installed = WithData("prefix/share/cogsong");
  WithData("prefix/bin/assets");
  WithData("prefix/games/assets");
  for (const char* binDir : {"prefix/bin", "prefix/games"}) {
    SCOPED_TRACE(binDir);
    EXPECT_EQ(Assets::FirstWithData(Assets::Candidates(Abs(binDir))), installed);
  }
}

TEST_F(AssetSearchTest, ABuildFolderPlaysTheSourceTreeItLinksAndNothingElse) {
  const std::string source = WithData("src/assets");
  fs::create_directories(root / "src/build");
  fs::create_directory_symlink(source, root / "src/build/assets");
  // A share/cogsong of another package that holds no level database does not count.
  fs::create_directories(root / "src/share/cogsong/templates");
  EXPECT_EQ(Assets::FirstWithData(Assets::Candidates(Abs("src/build"))), Abs("src/build/assets"));
  // Without the link (an installed copy, a package) there is nothing else to fall back on.
  EXPECT_EQ(Assets::FirstWithData(Assets::Candidates(Abs("usr/games"))), "");
  EXPECT_EQ(Assets::FirstWithData(Assets::Candidates("")), "");
}

TEST_F(AssetSearchTest, NeverReadsTheCurrentDirectory) {
  // The current directory holds data both where a relative build tree and a relative
  // executable folder would point: neither is searched.
  WithData("assets");
  WithData("share/cogsong");
  const fs::path before = fs::current_path();
  fs::current_path(root);
  const auto candidates = Assets::Candidates("bin");
  const std::string found = Assets::FirstWithData(candidates);
  fs::current_path(before);
  EXPECT_TRUE(candidates.empty());
  EXPECT_EQ(found, "");
}

TEST(AssetsTest, TheBuiltGameFindsItsDataAndAnOverrideWins) {
  ASSERT_TRUE(Assets::Found());
  EXPECT_TRUE(fs::is_regular_file(Assets::Path("levels/database.json")));
  EXPECT_TRUE(fs::path(Assets::Dir()).is_absolute());
  Assets::SetDir("/elsewhere");
  EXPECT_EQ(Assets::Path("levels/database.json"), "/elsewhere/levels/database.json");
  Assets::SetDir("");
  EXPECT_TRUE(fs::is_regular_file(Assets::Path("levels/database.json")));
}

}  // namespace
