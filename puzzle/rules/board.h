// SPDX-License-Identifier: MIT
// The board as a plain value: its size, the tile of every cell and the piece standing on it.
// One byte per cell, column by column (cell (x, y) at x * height + y, the order in which the
// level controller builds and lists its gears), so a board is cheap to copy, compare and hash:
// a search over boards, an undo history or a drop preview can keep as many as it needs.
//
// A piece has no identity beyond its kind and its cell. Moves follow the game's rules: a piece
// lifts when its kind is movable and it stands on a Normal tile; it drops on any empty cell of
// the board, a Locked one included (and stays there for good: a piece on a Locked tile does not
// lift).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "puzzle/rules/game_types.h"

namespace Rules {

// A cell: x is the column counted from the left, y the row counted from the top.
struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell next to `c` on side `d` (Up is y - 1); None gives `c` itself.
constexpr Cell Neighbour(Cell c, Direction d) {
  switch (d) {
    case Direction::Up: return {c.x, c.y - 1};
    case Direction::Right: return {c.x + 1, c.y};
    case Direction::Down: return {c.x, c.y + 1};
    case Direction::Left: return {c.x - 1, c.y};
    default: return c;
  }
}

class Board {
 public:
  // The board of no cells (no level built).
  Board() = default;
  // width x height Normal tiles and no piece. Sizes below 1 give the empty board.
  Board(int width, int height);

  // Makes this the board of width x height Normal tiles and no piece (the empty board for sizes
  // below 1), keeping the storage it has: refilling a board of the same size allocates nothing.
  void Reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  std::size_t CellCount() const { return cells_.size(); }
  bool Contains(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < width_ && c.y < height_; }
  // Column-major index of a cell on the board, and back.
  std::size_t Index(Cell c) const { return static_cast<std::size_t>(c.x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(c.y); }
  Cell CellAt(std::size_t index) const {
    return {static_cast<int>(index / static_cast<std::size_t>(height_)), static_cast<int>(index % static_cast<std::size_t>(height_))};
  }

  // Cells off the board read as a Normal tile with no piece; writes there are ignored.
  TileType Tile(Cell c) const { return Contains(c) ? TileAt(Index(c)) : TileType::Normal; }
  GearType Piece(Cell c) const { return Contains(c) ? PieceAt(Index(c)) : GearType::None; }
  void SetTile(Cell c, TileType t);
  void SetPiece(Cell c, GearType g);
  // By column-major index (which must be below CellCount()).
  TileType TileAt(std::size_t i) const { return static_cast<TileType>(cells_[i] >> kTileShift); }
  GearType PieceAt(std::size_t i) const { return static_cast<GearType>(cells_[i] & kPieceMask); }
  void SetPieceAt(std::size_t i, GearType g) {
    cells_[i] = static_cast<std::uint8_t>((cells_[i] & ~kPieceMask) | (static_cast<unsigned>(g) & kPieceMask));
  }

  friend bool operator==(const Board&, const Board&) = default;
  // FNV-1a over the size and the cells.
  std::size_t Hash() const;

 private:
  static constexpr unsigned kTileShift = 4;
  static constexpr std::uint8_t kPieceMask = 0x0F;

  int width_ = 0;
  int height_ = 0;
  // Per cell: the GearType value in the low four bits, the TileType value above them.
  std::vector<std::uint8_t> cells_;
};

struct BoardHash {
  std::size_t operator()(const Board& b) const { return b.Hash(); }
};

// A move of the piece on `from` to `to`, as a finger drags it. A drop off the board is a move to
// a cell off the board: refused, like a drop on an occupied cell.
struct Move {
  Cell from;
  Cell to;
  friend bool operator==(const Move&, const Move&) = default;
};

// A piece of this kind on a tile of this kind can be picked up: its kind is movable (not Start,
// not End) and the tile is Normal.
bool Liftable(GearType piece, TileType tile);
// A piece of a movable kind stands on `cell`, on a Normal tile.
bool CanLift(const Board& board, Cell cell);
// The piece on move.from lifts and move.to is an empty cell of the board.
bool CanDrop(const Board& board, const Move& move);
// Makes a legal move and returns true; any other move leaves the board as it is (the piece goes
// home) and returns false.
bool ApplyMove(Board& board, const Move& move);

}  // namespace Rules
