// SPDX-License-Identifier: MIT
// `cogsong-levels check`: every level loads, has a Start, is not won before a move, can be
// won, and has the par the solver finds recorded. Of a database also: no level is another's
// board (shifted, turned, mirrored, or with empty rows or columns at an edge); within each
// chapter the par never falls nor rises by more than 2 from one level to the next; the database
// uses every movable piece kind and a Locked tile. One line per fault, each naming its file.
#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/measures.h"

namespace LevelsTool {

struct CheckedLevel {
  std::string path;                   // the file, as the database's folder and its name give it
  std::optional<Rules::Board> board;  // empty when it did not load
  std::optional<int> recordedPar;
  Rules::LevelVerdict verdict;
  int chapter = -1;  // index in DatabaseCheck::chapters
};

struct DatabaseCheck {
  // Empty when the database itself loaded; otherwise its one error line, and nothing else.
  std::string databaseError;
  std::vector<std::string> faults;
  std::vector<CheckedLevel> levels;
  std::vector<Rules::Chapter> chapters;
  // Stopped by the cancel flag: the levels up to the one being searched were checked.
  bool interrupted = false;
  bool isDatabase = false;  // a database was checked, not level files

  bool Passed() const { return databaseError.empty() && faults.empty() && !interrupted; }
  // "N levels, par A to B, K chapters: NAME (levels 1-18, par 1 to 6, answers 1 to 3, greedy
  // 0.00 to 0.45, jam chances 0 to 4, difficulty 1.0 to 12.5), ...": the count, the par range
  // and, for a database, each chapter's measures.
  std::string Summary() const;
  std::size_t States() const;
};

struct DatabaseCheckOptions {
  std::size_t maxStates = Rules::SolveOptions{}.maxStates;
  std::size_t maxMemory = Rules::SolveOptions{}.maxMemory;
  const std::atomic<bool>* cancel = nullptr;
  // Called from each level's search with its place among the levels checked and its path.
  std::function<void(std::size_t, const std::string&, const Rules::SolveProgress&)> progress;
};

// Whether `path` holds a level database (a JSON object with "levels") rather than a level file;
// a file that cannot be read counts as a level file (its check then names what is wrong).
bool IsDatabaseFile(const std::string& path);

DatabaseCheck CheckDatabase(const std::string& databasePath, const DatabaseCheckOptions& options);
// Level files on their own: the rules of a level, none of a database.
DatabaseCheck CheckLevelFiles(const std::vector<std::string>& paths, const DatabaseCheckOptions& options);

// The board with its empty Normal rows and columns at the edges cut away, the same for each of
// its eight turns and mirror images: two boards of one layout give one key.
std::string LayoutKey(const Rules::Board& board);

}  // namespace LevelsTool
