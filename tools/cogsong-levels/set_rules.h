// SPDX-License-Identifier: MIT
// The rules a level set holds itself to, named in its database, and `cogsong-levels check`'s
// judgement of them. Database-wide ones under "rules", a chapter's own under its entry's
// "rules"; a database without them (an older one, a single level) is held to none of them.
//
//   { "levels": [...],
//     "rules": {"minLevels": 120, "climb": true, "hardest": {"levels": 10, "chapters": 2},
//               "levelsWithTwoStarts": 12, "levelsWithAJam": 15, "maxFixedShare": 0.35,
//               "minTilePixels": 48},
//     "chapters": [{"name": "Locked tiles", "first": "052.json",
//                   "rules": {"oneAnswer": true, "maxGreedy": 0.1, "minPieces": 5}}, ...] }
//
// HACKING.md, "The level set's rules", gives each one's meaning.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/measures.h"

namespace LevelsTool {

struct CheckedLevel;
struct DatabaseCheck;

struct ChapterRules {
  bool oneAnswer = false;            // exactly one answer (a proven count, not a lower bound)
  std::optional<double> maxGreedy;   // greedy at most this
  int minPieces = 0;                 // movable pieces (Blocks too)
  bool someSpares = false;           // some level of the chapter has a spare piece
  int minStarts = 0;                 // Starts on every level
  int minJamChances = 0;             // single drops from the start that jam, on every level
  bool drivesMeet = false;           // in every level's answer, two Starts drive one gear
};

struct SetRules {
  int minLevels = 0;
  bool climb = false;                // each chapter's hardest level harder than the last chapter's
  int hardestLevels = 0;             // the hardest `hardestLevels` levels of the set lie in
  int hardestChapters = 0;           // the last `hardestChapters` chapters
  int levelsWithTwoStarts = 0;       // levels with two or more Starts, at least
  int levelsWithAJam = 0;            // levels offering a jam in one drop from the start, at least
  std::optional<double> maxFixedShare;  // of any level's cells, pieces that cannot be lifted
  int minTilePixels = 0;             // a tile's side at the game's default window
  std::vector<ChapterRules> chapters;   // one per chapter of the database, in its order

  bool Any() const;
};

// The rules of a parsed database file; throws Rules::LevelError "Level database PATH: field
// "rules.climb": expected true or false, found 1" for a rule that does not fit, or a key no rule
// has (a misspelt rule would hold nothing).
SetRules ReadSetRules(const nlohmann::json& root, const std::string& path);

// What a level's board and answer show, beside its verdict.
struct LevelShape {
  int movable = 0;     // pieces a player can lift (Blocks too)
  int fixed = 0;       // pieces that cannot be lifted: Starts, Ends, pieces on Locked tiles
  int starts = 0;
  int spares = 0;      // movable gears the answer leaves out (no Block)
  bool drivesMeet = false;  // in the answer, a gear is driven from two Starts
  float tilePixels = 0;     // at the default window
};
// `solution` wins `board` (the solver's).
LevelShape ShapeOf(const Rules::Board& board, const std::vector<Rules::Move>& solution);

// Adds to `check.faults` a line per rule broken, each naming the file (a level's, or the
// database's for a rule of the whole set).
void JudgeSetRules(const SetRules& rules, const std::string& databasePath, DatabaseCheck& check);

}  // namespace LevelsTool
