// SPDX-License-Identifier: MIT
// A level (size, tile grid, gear grid) and the ordered database of levels.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/array2d.h"
#include "platform/data_error.h"
#include "platform/math.h"
#include "puzzle/rules/board.h"
#include "puzzle/rules/game_types.h"
#include "puzzle/rules/level_reader.h"

class LevelData {
 public:
  // Columns (x) and rows (y).
  Engine::Vec2i size;
  // Tiles(x, y) is the tile of column x, row y; both grids have dimensions [size.x, size.y].
  Engine::Array2D<TileType> Tiles;
  Engine::Array2D<GearType> Gears;

  // Scratch values of the editing tools; no game rule reads or writes them.
  static inline TileType tempTile = TileType::Normal;
  static inline Engine::Rect tempRect{};

  // Where it was loaded from (for messages); empty for levels made in code.
  std::string sourcePath;
  // The moves of a shortest solution, when the file records it (a generated board always has
  // it); `cogsong-levels check` holds a shipped level's par equal to the solver's.
  std::optional<int> par;
  // Index in LevelDatabase::chapters of the chapter holding the level; -1 when none does.
  int chapter = -1;
  // A generated board after the last level: its number (1 for the first after the last level);
  // 0 for a level of the database.
  std::uint64_t endless = 0;

  // Editing support: resizes both grids to `size`, keeping the cells that still fit.
  void OnSizeChanged();

  // The level as the rule's board value (grids smaller than `size` are outside the contract),
  // written into `board` (whose storage is reused), and back.
  void ToBoard(Rules::Board& board) const;
  Rules::Board ToBoard() const;
  static LevelData FromBoard(const Rules::Board& board);
};

// A chapter of the database: its name and the level numbers it holds (1-based, as GameLevel).
struct LevelChapter {
  std::string name;
  int firstLevel = 1;
  int levelCount = 0;
  // The card shown the first time the chapter is reached (empty: none) and its art (names of
  // Rules::kCardArt): see Rules::Chapter.
  std::string card{};
  std::vector<std::string> art{};
  int LastLevel() const { return firstLevel + levelCount - 1; }
};

class LevelDatabase {
 public:
  std::vector<std::shared_ptr<LevelData>> levels;
  // In play order; empty when the database file names none.
  std::vector<LevelChapter> chapters;
  // Level numbers past the last level are generated boards (Rules::EndlessLevel) instead of the
  // list again from its first level.
  bool endless = false;

  // The chapter holding level number `levelNumber`: an index in `chapters`, or -1 (no chapters,
  // or a number outside the list).
  int ChapterOf(int levelNumber) const;
  int LevelCount() const { return static_cast<int>(levels.size()); }
  // Level number `levelNumber` is a generated board: the database is endless and the number is
  // past its last level.
  bool IsEndless(int levelNumber) const { return endless && levelNumber > LevelCount(); }

  // 1-based level number. Past the last level: a generated board when the database is endless
  // (EndlessLevel), otherwise the list again from its first level. Throws std::out_of_range on
  // an empty list (or a number that maps outside it).
  std::shared_ptr<LevelData> GetLevel(int levelIndex) const;
  // The generated board of level number `levelNumber` (past the last level), solved before it is
  // returned (its par is set), the same board for the same number on every run. The last one
  // made is kept, so asking again for the same number gives the same object.
  std::shared_ptr<LevelData> EndlessLevel(int levelNumber) const;
  // Position of a level in the list, -1 when absent (a generated board is in no list).
  int IndexOf(const LevelData* level) const;

 private:
  mutable std::shared_ptr<LevelData> lastEndless_;
};

// A data file that does not fit (declared in the engine layer, used by every reader).
using Engine::DataError;

// The most columns, and the most rows, a level may have. Checked before anything is allocated
// for its grids. Chosen from measurements of loading, playing and quitting the largest accepted
// board (README, "Limits").
inline constexpr int kMaxBoardSide = Rules::kMaxLevelSide;

namespace LevelFiles {
// Reads one level file; throws DataError naming the file and the field when it does not fit.
std::shared_ptr<LevelData> LoadLevel(const std::string& path);
// Reads a database file ({"levels": ["001.json", ...], "chapters": [...]}, names relative to
// it; see Rules::DatabaseFile) and every level it lists; throws DataError (an empty list is
// refused too).
std::shared_ptr<LevelDatabase> LoadDatabase(const std::string& path);
// A database of exactly one level.
std::shared_ptr<LevelDatabase> SingleLevelDatabase(const std::string& levelPath);
}  // namespace LevelFiles
