// Every level the game ships loads, is a puzzle (not won before a move) and can be solved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board_fixture.h"
#include "platform/json.h"
#include "puzzle/level_data.h"
#include "common/shipped_solutions.h"

namespace {

std::string ShippedPath(const std::string& name) { return std::string(COGSONG_SOURCE_DIR) + "/assets/levels/" + name; }

TEST(ShippedLevels, DatabaseAndEveryLevelLoad) {
  std::shared_ptr<LevelDatabase> db;
  ASSERT_NO_THROW(db = LevelFiles::LoadDatabase(ShippedPath("database.json")));
  ASSERT_GE(db->levels.size(), 3u);
  for (const auto& l : db->levels) {
    int starts = 0;
    for (int x = 0; x < l->size.x; ++x)
      for (int y = 0; y < l->size.y; ++y) starts += l->Gears(x, y) == GearType::Start;
    EXPECT_GE(starts, 1) << l->sourcePath;
  }
}

class ShippedLevelPlay : public BoardFixture {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The level with pieces moved from -> to, as a player's drops would leave it.
  static std::string Moved(const std::string& text, const std::vector<std::array<int, 4>>& moves) {
    Engine::Json j = Engine::Json::parse(text);
    for (const auto& m : moves) {
      auto& from = j["Gears"][static_cast<std::size_t>(m[0])][static_cast<std::size_t>(m[1])];
      auto& to = j["Gears"][static_cast<std::size_t>(m[2])][static_cast<std::size_t>(m[3])];
      EXPECT_EQ(to.get<int>(), 0) << "the target of a move must be empty";
      EXPECT_EQ(j["Tiles"][static_cast<std::size_t>(m[0])][static_cast<std::size_t>(m[1])].get<int>(), 0)
          << "a piece on a locked tile cannot be moved";
      to = from.get<int>();
      from = 0;
    }
    return j.dump();
  }
};

// The solutions live in tests/golden/solutions.json (tests/common/shipped_solutions.h), which the
// designer-data mutation run (scripts/mutate_designer_data.py) plays through the real game as well.
TEST_F(ShippedLevelPlay, EveryLevelWaitsForAMoveAndItsSolutionWins) {
  const auto& cases = ShippedSolutions::All();
  auto db = LevelFiles::LoadDatabase(ShippedPath("database.json"));
  ASSERT_EQ(db->levels.size(), cases.size()) << "every shipped level needs its solution in solutions.json";
  std::size_t i = 0;
  for (const auto& c : cases) {
    const std::string& file = c.file;
    EXPECT_EQ(db->levels[i++]->sourcePath, ShippedPath(file)) << "solutions.json lists the levels in play order";
    const std::string text = Read(ShippedPath(file));
    GameController* gc = Play(text, 3);
    EXPECT_EQ(gc->battleState, BattleState::WaitForInput) << file << " is won before any move";
    Engine::Scene::Clear();
    gc = Play(Moved(text, c.moves), 3);
    EXPECT_EQ(gc->battleState, BattleState::GameOver) << file << ": its solution does not win";
    Engine::Scene::Clear();
  }
}

}  // namespace
