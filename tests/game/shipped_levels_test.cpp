// Every level the game ships loads, is a puzzle (not won before a move), and is won by its
// solution played move by move through the real game; the solutions are the solver's, stored
// in tests/common/shipped_solutions.jsonl (`cogsong-levels solve --json`, see HACKING.md).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "board_fixture.h"
#include "platform/json.h"
#include "puzzle/level_data.h"

namespace {

const std::string kSource = COGSONG_SOURCE_DIR;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Stored {
  int par = -1;
  std::vector<Rules::Move> moves;
};

// The stored solutions by file name ("001.json").
std::map<std::string, Stored> StoredSolutions() {
  std::map<std::string, Stored> out;
  std::istringstream lines(Read(kSource + "/tests/common/shipped_solutions.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    const Engine::Json j = Engine::Json::parse(line);
    const std::string file = j["file"].get<std::string>();
    Stored s;
    s.par = j["par"].is_null() ? -1 : j["par"].get<int>();
    for (const auto& m : j["moves"]) s.moves.push_back({{m[0].get<int>(), m[1].get<int>()}, {m[2].get<int>(), m[3].get<int>()}});
    out[file.substr(file.find_last_of('/') + 1)] = std::move(s);
  }
  return out;
}

TEST(ShippedLevels, TheDatabaseLoadsWithItsChaptersAndEveryLevelItsPar) {
  std::shared_ptr<LevelDatabase> db;
  ASSERT_NO_THROW(db = LevelFiles::LoadDatabase(kSource + "/assets/levels/database.json"));
  EXPECT_GE(db->LevelCount(), 100);
  EXPECT_EQ(db->chapters.size(), 6u);
  EXPECT_TRUE(db->endless) << "after the last level come generated boards";
  for (const auto& l : db->levels) {
    EXPECT_TRUE(l->par.has_value()) << l->sourcePath;
    EXPECT_GE(l->chapter, 0) << l->sourcePath;
  }
}

class ShippedLevelPlay : public BoardFixture {};

TEST_F(ShippedLevelPlay, EveryLevelWaitsForAMoveAndItsSolutionWinsMoveByMove) {
  const auto db = LevelFiles::LoadDatabase(kSource + "/assets/levels/database.json");
  const auto stored = StoredSolutions();
  ASSERT_EQ(stored.size(), db->levels.size()) << "every shipped level needs its solution in tests/common/shipped_solutions.jsonl";
  for (const auto& level : db->levels) {
    const std::string name = level->sourcePath.substr(level->sourcePath.find_last_of('/') + 1);
    SCOPED_TRACE(name);
    const auto it = stored.find(name);
    ASSERT_NE(it, stored.end()) << "no stored solution";
    const Stored& s = it->second;
    EXPECT_EQ(s.par, level->par.value_or(-2)) << "the stored solution is the solver's for this file";
    EXPECT_EQ(static_cast<int>(s.moves.size()), s.par);
    GameController* gc = Play(Read(level->sourcePath), 1);
    EXPECT_EQ(gc->battleState, BattleState::WaitForInput) << "won before any move";
    for (std::size_t i = 0; i < s.moves.size(); ++i) {
      ASSERT_EQ(gc->battleState, BattleState::WaitForInput) << "won before move " << i;
      ASSERT_TRUE(gc->ApplyMove(s.moves[i])) << "move " << i << " is refused";
      gc->DoCheckRotateGear();
    }
    EXPECT_EQ(gc->battleState, BattleState::GameOver) << "the solution does not win";
    Engine::Scene::Clear();
  }
}

}  // namespace
