// SPDX-License-Identifier: MIT
#include "tools/cogsong-levels/level_text.h"

#include <string_view>

#include "puzzle/rules/gear_traits.h"

namespace LevelsTool {

// Writes a board out as two texts: a level file in JSON, whose grids run column by column, and a
// picture for reading, which runs row by row. Both only read the board, cell by cell; the file
// holds tile and piece kinds as the plain integers of their enums.
std::string LevelFileText(const Rules::Board& b, std::optional<int> par) {
  auto grid = [&b](auto value) {
    std::string s = "[";
    for (int x = 0; x < b.width(); ++x) {
      s += x ? ", [" : "[";
      for (int y = 0; y < b.height(); ++y) {
        if (y) s += ", ";
        s += std::to_string(value(Rules::Cell{x, y}));
      }
      s += "]";
    }
    return s + "]";
  };
  std::string s = "{ \"size\": {\"x\": " + std::to_string(b.width()) + ", \"y\": " + std::to_string(b.height()) + "},\n";
  s += "  \"Tiles\": " + grid([&b](Rules::Cell c) { return static_cast<int>(b.Tile(c)); }) + ",\n";
  s += "  \"Gears\": " + grid([&b](Rules::Cell c) { return static_cast<int>(b.Piece(c)); });
  if (par) s += ",\n  \"par\": " + std::to_string(*par);
  return s + " }\n";
}

std::string BoardPicture(const Rules::Board& b) {
  std::string s;
  // Rows are the outer loop here, columns in the file's grids: cell (2, 0) is the third glyph of
  // the first row, but the first number of the third list.
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const std::string_view g = Traits(b.Piece({x, y})).glyph;
      const bool locked = b.Tile({x, y}) == TileType::Locked;
      s += locked ? '[' : ' ';
      s += g;
      s += locked ? ']' : ' ';
    }
    s += "\n";
  }
  return s;
}

}  // namespace LevelsTool
