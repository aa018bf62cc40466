// `cogsong-levels check DATABASE`: every level loads, is not won before a move, can be won, has
// the par the solver finds recorded, and is no other level's board (also shifted, or with
// empty rows or columns added at an edge); within each chapter the par never falls nor rises
// by more than 2 from one level to the next, and the difficulty never falls (a chapter is in
// the order of `rate`); the database uses every movable piece kind and a Locked tile. One
// line per fault, each naming its file.
#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/rating.h"

namespace LevelsTool {

struct CheckedLevel {
  std::string path;                 // the file, as the database's folder and its name give it
  std::optional<Rules::Board> board;  // empty when it did not load
  std::optional<int> recordedPar;
  Rules::SolveResult solve;
  std::optional<Rating> rating;
  int chapter = -1;                 // index in DatabaseCheck::chapters
};

struct DatabaseCheck {
  // Empty when the database itself loaded; otherwise its one error line, and nothing else.
  std::string databaseError;
  std::vector<std::string> faults;
  std::vector<CheckedLevel> levels;
  std::vector<Rules::Chapter> chapters;
  // Stopped by the cancel flag: the levels up to the one being searched were checked.
  bool interrupted = false;

  bool Passed() const { return databaseError.empty() && faults.empty() && !interrupted; }
  // "N levels, par A to B, K chapters: NAME (levels 1-18, par 1 to 6), ...": the count, the
  // par range and the chapters.
  std::string Summary() const;
};

struct DatabaseCheckOptions {
  std::size_t maxStates = 2'000'000;
  const std::atomic<bool>* cancel = nullptr;
  // Called from each level's search, with the level's path.
  std::function<void(const std::string&, const Rules::SolveProgress&)> progress;
};

DatabaseCheck CheckDatabase(const std::string& databasePath, const DatabaseCheckOptions& options);

// The board with its empty Normal rows and columns at the edges cut away: two boards of the
// same layout, shifted or padded, give the same key.
std::string LayoutKey(const Rules::Board& board);

}  // namespace LevelsTool
