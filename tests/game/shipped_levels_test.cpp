// SPDX-License-Identifier: MIT
// Every level the game ships loads, is a puzzle (not won before a move), and is won by its
// solution played move by move through the real game; the solutions are the solver's, stored
// in tests/golden/solutions.json (scripts/store_solutions.sh, see HACKING.md).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board_fixture.h"
#include "common/shipped_solutions.h"
#include "puzzle/level_data.h"

namespace {

// Reads the level database from the source tree and checks it twice, first its metadata and then
// by play. The play test pairs level i with stored solution i, so both lists need the same length
// and order. Each level's file text goes to the fixture, and the controller it returns takes the
// moves one at a time.
const std::string kSource = COGSONG_SOURCE_DIR;

// A file that cannot be opened gives an empty string here and no error.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ShippedLevels, TheDatabaseLoadsWithItsChaptersAndEveryLevelItsPar) {
  std::shared_ptr<LevelDatabase> db;
  ASSERT_NO_THROW(db = LevelFiles::LoadDatabase(kSource + "/assets/levels/database.json"));
  EXPECT_GE(db->LevelCount(), 100);
  EXPECT_EQ(db->chapters.size(), 8u);
  EXPECT_TRUE(db->endless) << "after the last level come generated boards";
  for (const auto& l : db->levels) {
    EXPECT_TRUE(l->par.has_value()) << l->sourcePath;
    EXPECT_GE(l->chapter, 0) << l->sourcePath;
  }
}

class ShippedLevelPlay : public BoardFixture {};

TEST_F(ShippedLevelPlay, EveryLevelWaitsForAMoveAndItsSolutionWinsMoveByMove) {
  const auto db = LevelFiles::LoadDatabase(kSource + "/assets/levels/database.json");
  const auto& stored = ShippedSolutions::All();
  // Fatal on a mismatch, because the loop below indexes the solutions by level number.
  ASSERT_EQ(stored.size(), db->levels.size()) << "every shipped level needs its solution in tests/golden/solutions.json";
  for (std::size_t i = 0; i < db->levels.size(); ++i) {
    const auto& level = db->levels[i];
    const ShippedSolutions::Solution& s = stored[i];
    SCOPED_TRACE(s.file);
    EXPECT_EQ(level->sourcePath, kSource + "/assets/levels/" + s.file) << "solutions.json lists the levels in play order";
    // A level without a par compares as -2, which cannot pass together with the next check, since
    // a move count is never negative.
    EXPECT_EQ(s.par, level->par.value_or(-2)) << "the stored solution is the solver's for this file";
    ASSERT_EQ(static_cast<int>(s.moves.size()), s.par);
    GameController* gc = Play(Read(level->sourcePath), 1);
    EXPECT_EQ(gc->battleState, BattleState::WaitForInput) << "won before any move";
    for (std::size_t m = 0; m < s.moves.size(); ++m) {
      const auto& mv = s.moves[m];
      // The state is read before each move, so a solution that wins early fails here instead of
      // playing on.
      ASSERT_EQ(gc->battleState, BattleState::WaitForInput) << "won before move " << m;
      ASSERT_TRUE(gc->ApplyMove({{mv[0], mv[1]}, {mv[2], mv[3]}})) << "move " << m << " is refused";
      // The win check is called by hand after every move; the state tested next depends on it.
      gc->DoCheckRotateGear();
    }
    EXPECT_EQ(gc->battleState, BattleState::GameOver) << "the solution does not win";
    Engine::Scene::Clear();
  }
}

}  // namespace
