// SPDX-License-Identifier: MIT
// A level file's fields read into a Board. The file itself is opened and parsed by whoever reads
// it (the game: puzzle/level_data.cpp); this checks the parsed JSON and refuses a level that
// does not fit with one message naming the file and the field, so that no half-read level is
// ever played.
//
//   { "size": {"x": 3, "y": 2},
//     "Tiles": [[0, 0], [0, 1], [0, 0]],     // [column][row], TileType values
//     "Gears": [[1, 0], [3, 0], [0, 2]] }    // [column][row], GearType values
#pragma once
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/rules/board.h"

namespace Rules {

// A level that does not fit: "Level file PATH: field "FIELD": what was expected" (a database:
// "Level database PATH: ...").
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sizes from 1 to this, in each direction. A 64 x 64 board loads, plays and quits in a tenth of
// a second and about 30 MB (optimised build, with a screenshot); the bound is checked before
// anything is made for the board.
constexpr int kMaxLevelSide = 64;

// The most moves a level's recorded par may name.
constexpr int kMaxPar = 9999;

// A level file: the board and, when the file records it, its par (the moves of a shortest
// solution, as `cogsong-levels solve` finds it; `cogsong-levels check` holds the two equal).
struct LevelFile {
  Board board;
  std::optional<int> par;
};

// `path` names the file in messages. Throws LevelError. Keys the reader does not know are
// ignored, so that a file with a newer field still loads.
LevelFile ReadLevelFile(const nlohmann::json& root, const std::string& path);
// The board alone.
Board ReadLevel(const nlohmann::json& root, const std::string& path);

// A chapter of a database: a name for the player and the run of levels it holds.
struct Chapter {
  std::string name;
  std::size_t first = 0;  // index in DatabaseFile::levels
  std::size_t count = 0;
  // The card the game shows the first time the chapter is reached (empty: none), and the
  // pictures of How to play it shows above its text (names of kCardArt, in order).
  std::string card{};
  std::vector<std::string> art{};
};

// The most characters of a chapter's name (it is shown in one line beside the level number).
constexpr std::size_t kMaxChapterName = 40;
// The most characters of a chapter's card (it is set in three lines on the card).
constexpr std::size_t kMaxCardText = 160;
// The pictures a card may show: How to play's pictures of each kind of piece and tile (as the
// board draws them, with the sides they link on marked), at most kMaxCardArt of them.
inline constexpr std::array<std::string_view, 7> kCardArt = {"start", "end", "fourDir", "straight", "corner", "block", "locked"};
constexpr std::size_t kMaxCardArt = 3;

// A level database file:
//   { "levels": ["001.json", "002.json", ...],            // play order, names relative to it
//     "chapters": [{"name": "Straight and corner", "first": "001.json"}, ...],   // optional
//     "endless": true }                                  // optional: generated boards after the last
// A chapter runs from its first level up to the next chapter's first; the first chapter begins
// at the first level. Without "chapters" the database has none. A chapter may carry a card, and
// the card art: {"name": ..., "first": ..., "card": "A piece dropped here stays.", "art": ["locked"]}.
struct DatabaseFile {
  std::vector<std::string> levels;
  std::vector<Chapter> chapters;
  bool endless = false;
};

// Throws LevelError: "Level database PATH: field "FIELD": what was expected".
DatabaseFile ReadDatabase(const nlohmann::json& root, const std::string& path);

}  // namespace Rules
