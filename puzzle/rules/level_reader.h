// A level file's fields read into a Board. The file itself is opened and parsed by whoever reads
// it (the game: puzzle/level_data.cpp); this checks the parsed JSON and refuses a level that
// does not fit with one message naming the file and the field, so that no half-read level is
// ever played.
//
//   { "size": {"x": 3, "y": 2},
//     "Tiles": [[0, 0], [0, 1], [0, 0]],     // [column][row], TileType values
//     "Gears": [[1, 0], [3, 0], [0, 2]] }    // [column][row], GearType values
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "puzzle/rules/board.h"

namespace Rules {

// A level that does not fit: "Level file PATH: field "FIELD": what was expected".
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sizes from 1 to this, in each direction. A 64 x 64 board loads, plays and quits in a tenth of
// a second and about 30 MB (optimised build, with a screenshot); the bound is checked before
// anything is made for the board.
constexpr int kMaxLevelSide = 64;

// `path` names the file in messages. Throws LevelError.
Board ReadLevel(const nlohmann::json& root, const std::string& path);

}  // namespace Rules
