// Every level the game ships loads.
#include <gtest/gtest.h>

#include "puzzle/level_data.h"

TEST(ShippedLevels, DatabaseAndEveryLevelLoad) {
  std::shared_ptr<LevelDatabase> db;
  ASSERT_NO_THROW(db = LevelFiles::LoadDatabase(std::string(COGSONG_SOURCE_DIR) + "/assets/levels/database.json"));
  ASSERT_GE(db->levels.size(), 3u);
  for (const auto& l : db->levels) {
    int starts = 0;
    for (int x = 0; x < l->size.x; ++x)
      for (int y = 0; y < l->size.y; ++y) starts += l->Gears(x, y) == GearType::Start;
    EXPECT_GE(starts, 1) << l->sourcePath;
  }
}
