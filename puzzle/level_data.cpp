// SPDX-License-Identifier: MIT
#include "puzzle/level_data.h"

#include <algorithm>

#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/log.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_reader.h"

// Resizes into fresh grids, then moves them in, so the old cells stay readable while they are
// copied. A zero or negative size leaves both grids untouched.
void LevelData::OnSizeChanged() {
  if (size.x <= 0 || size.y <= 0) return;
  // One missing grid is enough to start both afresh, so the two always leave this branch with the
  // same dimensions.
  if (Tiles.IsMissing() || Gears.IsMissing()) {
    Tiles = Engine::Array2D<TileType>(size.x, size.y, TileType::Normal);
    Gears = Engine::Array2D<GearType>(size.x, size.y, GearType::None);
    return;
  }
  // The overlap is taken on each axis separately: going from 4x3 to 3x5 keeps columns 0 to 2 and
  // rows 0 to 2, and rows 3 and 4 stay Normal tiles without gears.
  const int keptWidth = std::min(size.x, Tiles.GetLength(0));
  const int keptHeight = std::min(size.y, Tiles.GetLength(1));
  Engine::Array2D<TileType> tiles(size.x, size.y, TileType::Normal);
  Engine::Array2D<GearType> gears(size.x, size.y, GearType::None);
  for (int x = 0; x < keptWidth; ++x)
    for (int y = 0; y < keptHeight; ++y) {
      tiles(x, y) = Tiles(x, y);
      gears(x, y) = Gears(x, y);
    }
  Tiles = std::move(tiles);
  Gears = std::move(gears);
}

void LevelData::ToBoard(Rules::Board& board) const {
  board.Reset(size.x, size.y);
  for (int x = 0; x < size.x; ++x)
    for (int y = 0; y < size.y; ++y) {
      board.SetTile({x, y}, Tiles(x, y));
      board.SetPiece({x, y}, Gears(x, y));
    }
}

Rules::Board LevelData::ToBoard() const {
  Rules::Board board;
  ToBoard(board);
  return board;
}

// Only the size and the grids come from the board; path, par, chapter and endless number keep
// their defaults, and the callers here fill in what they know.
LevelData LevelData::FromBoard(const Rules::Board& board) {
  LevelData level;
  level.size = {board.width(), board.height()};
  level.Tiles = Engine::Array2D<TileType>(board.width(), board.height(), TileType::Normal);
  level.Gears = Engine::Array2D<GearType>(board.width(), board.height(), GearType::None);
  for (int x = 0; x < board.width(); ++x)
    for (int y = 0; y < board.height(); ++y) {
      level.Tiles(x, y) = board.Tile({x, y});
      level.Gears(x, y) = board.Piece({x, y});
    }
  return level;
}

std::shared_ptr<LevelData> LevelDatabase::GetLevel(int levelIndex) const {
  const long long count = static_cast<long long>(levels.size());
  // Must come before the remainder below, which would divide by zero, and before the endless test,
  // which an empty endless list would pass for level 1.
  if (count == 0) throw std::out_of_range("The level database holds no level");
  if (IsEndless(levelIndex)) return EndlessLevel(levelIndex);
  // Truncating remainder: its sign follows the dividend.
  const long long index = (static_cast<long long>(levelIndex) - 1) % count;
  // With five levels, number 7 gives index 1, the second level, while number 0 gives -1 and
  // throws.
  if (index < 0 || index >= count)
    throw std::out_of_range("Level number " + std::to_string(levelIndex) + " maps outside the level database");
  return levels[static_cast<std::size_t>(index)];
}

std::shared_ptr<LevelData> LevelDatabase::EndlessLevel(int levelNumber) const {
  // With 30 levels, number 31 becomes board 1; a number inside the list is clamped to 1 as well.
  // The subtraction is done in long long so that it cannot overflow int.
  const auto number = static_cast<std::uint64_t>(std::max<long long>(1, static_cast<long long>(levelNumber) - LevelCount()));
  // One board is remembered, keyed by its endless number, so asking for A, B and A again generates
  // A twice and returns two different objects.
  if (lastEndless_ && lastEndless_->endless == number) return lastEndless_;
  // The generator asks the check for outcomes only: no offset table is read.
  static const GameConfiguration kNoTables;
  const Rules::GeneratedLevel g = Rules::EndlessLevel(number, kNoTables);
  auto level = std::make_shared<LevelData>(LevelData::FromBoard(g.board));
  level->par = g.solution.par;
  level->endless = number;
  lastEndless_ = level;
  return level;
}

int LevelDatabase::ChapterOf(int levelNumber) const {
  // Both ends are inclusive and the first match wins. A chapter of no levels has its last level
  // just before its first, so it matches nothing.
  for (std::size_t c = 0; c < chapters.size(); ++c)
    if (levelNumber >= chapters[c].firstLevel && levelNumber <= chapters[c].LastLevel()) return static_cast<int>(c);
  return -1;
}

int LevelDatabase::IndexOf(const LevelData* level) const {
  // Compares addresses, not contents: an equal copy of a listed level gives -1.
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i].get() == level) return static_cast<int>(i);
  return -1;
}

namespace LevelFiles {
namespace {
std::string DirectoryOf(const std::string& path) {
  // "levels/db.json" gives "levels" and a bare "db.json" gives ".". For "/db.json" the result is
  // empty, and the slash the caller adds restores the root.
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

std::shared_ptr<LevelData> LoadLevel(const std::string& path) {
  Engine::Json root = Engine::ReadJsonFile(path, "Level file");
  Rules::LevelFile file;
  try {
    file = Rules::ReadLevelFile(root, path);
  } catch (const Rules::LevelError& e) {
    // Rethrown as DataError so that callers have a single exception type to handle for a bad file.
    throw DataError(e.what());
  }
  // Played as it is (a test may want a level won at once), but never without a word.
  Rules::Workspace workspace;
  Rules::CheckOptions outcome;
  // Only the outcome is compared below, so the default configuration will do here.
  outcome.outcomeOnly = true;
  if (Rules::Check(file.board, GameConfiguration{}, workspace, outcome).outcome == Rules::Outcome::Won)
    Engine::Log::Warning("Level file " + path + ": won before a move (nothing jams and every End turns at the start)");
  auto level = std::make_shared<LevelData>(LevelData::FromBoard(file.board));
  level->sourcePath = path;
  level->par = file.par;
  return level;
}

std::shared_ptr<LevelDatabase> LoadDatabase(const std::string& path) {
  Engine::Json root = Engine::ReadJsonFile(path, "Level database");
  Rules::DatabaseFile file;
  try {
    file = Rules::ReadDatabase(root, path);
  } catch (const Rules::LevelError& e) {
    throw DataError(e.what());
  }
  auto db = std::make_shared<LevelDatabase>();
  db->endless = file.endless;
  const std::string dir = DirectoryOf(path);
  for (const std::string& name : file.levels)
    db->levels.push_back(LoadLevel(!name.empty() && name[0] == '/' ? name : dir + "/" + name));
  for (std::size_t c = 0; c < file.chapters.size(); ++c) {
    const Rules::Chapter& ch = file.chapters[c];
    // The file counts from 0 and level numbers from 1: first 10 with count 5 becomes levels 11 to
    // 15, while the loop below marks indices 10 to 14.
    db->chapters.push_back({ch.name, static_cast<int>(ch.first) + 1, static_cast<int>(ch.count), ch.card, ch.art});
    for (std::size_t i = ch.first; i < ch.first + ch.count; ++i) db->levels[i]->chapter = static_cast<int>(c);
  }
  return db;
}

std::shared_ptr<LevelDatabase> SingleLevelDatabase(const std::string& levelPath) {
  auto db = std::make_shared<LevelDatabase>();
  // With one level and endless left false, GetLevel returns this level for whatever number it is
  // given.
  db->levels.push_back(LoadLevel(levelPath));
  return db;
}
}  // namespace LevelFiles
