// SPDX-License-Identifier: MIT
// Boards drawn as text for the rule's tests: rows of one character per cell, top row first.
#pragma once
#include <string>
#include <vector>

#include "puzzle/rules/board.h"

namespace DrawBoard {

// '.' empty, S Start, E End, F FourDir, V StraightV, H StartghtH, 1..4 Cross_U_R, Cross_R_D,
// Cross_D_L, Cross_L_U, B Block.
inline constexpr const char* kKinds = ".SEFVH1234B";

// `locked`, when given, has the same shape: any character but '.' makes that tile Locked.
inline Rules::Board Draw(const std::vector<std::string>& rows, const std::vector<std::string>& locked = {}) {
  const std::string kinds = kKinds;
  Rules::Board b(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
      b.SetPiece({x, y}, static_cast<GearType>(kinds.find(rows[uy][ux])));
      if (!locked.empty() && locked[uy][ux] != '.') b.SetTile({x, y}, TileType::Locked);
    }
  return b;
}

// A side x side board crowded with FourDirs: the Start in the top left corner, the End in the
// bottom right, a wall of Blocks down the middle column and one empty cell (two moves win it: a
// Block out of the wall, a FourDir into the gap), so that the ways of standing the pieces a
// network leaves are countless. With `oneEmpty` false no cell is empty and nothing can move.
inline Rules::Board Crowded(int side, bool oneEmpty = true) {
  Rules::Board b(side, side);
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y) b.SetPiece({x, y}, x == side / 2 ? GearType::Block : GearType::FourDir);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({side - 1, side - 1}, GearType::End);
  if (oneEmpty) b.SetPiece({side / 4, side / 4}, GearType::None);
  return b;
}

// The board as Draw reads it, rows joined by '/', a Locked tile's piece in brackets.
inline std::string Text(const Rules::Board& b) {
  std::string s;
  for (int y = 0; y < b.height(); ++y) {
    if (y) s += '/';
    for (int x = 0; x < b.width(); ++x) {
      const char c = kKinds[static_cast<int>(b.Piece({x, y}))];
      if (b.Tile({x, y}) == TileType::Locked) s += std::string("[") + c + "]";
      else s += c;
    }
  }
  return s;
}

}  // namespace DrawBoard
