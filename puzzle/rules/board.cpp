// SPDX-License-Identifier: MIT
#include "puzzle/rules/board.h"

#include "puzzle/rules/gear_traits.h"

namespace Rules {

// SetPieceAt masks a kind to four bits, so a kind numbered 16 would be stored as 0 and read back
// as an empty cell.
static_assert(kAllGearTypes.size() <= 16, "a board cell keeps the gear type in four bits");

Board::Board(int width, int height) { Reset(width, height); }

void Board::Reset(int width, int height) {
  // One bad side clears both, so a 0 x 5 board equals the default one and no negative size reaches
  // the unsigned product below.
  if (width < 1 || height < 1) width = height = 0;
  width_ = width;
  height_ = height;
  cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

void Board::SetTile(Cell c, TileType t) {
  if (!Contains(c)) return;
  std::uint8_t& v = cells_[Index(c)];
  // The mask keeps the piece while the tile is replaced: tile value 1 over piece value 3 gives
  // 0x13.
  v = static_cast<std::uint8_t>((v & kPieceMask) | (static_cast<unsigned>(t) << kTileShift));
}

void Board::SetPiece(Cell c, GearType g) {
  if (Contains(c)) SetPieceAt(Index(c), g);
}

std::size_t Board::Hash() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  // The size is mixed in because a 2 x 3 and a 3 x 2 board can hold the same six bytes.
  for (int v : {width_, height_})
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(static_cast<unsigned>(v) >> shift));
  for (std::uint8_t c : cells_) mix(c);
  return static_cast<std::size_t>(h);
}

bool Liftable(GearType piece, TileType tile) { return Traits(piece).movable && tile == TileType::Normal; }

bool CanLift(const Board& board, Cell cell) { return board.Contains(cell) && Liftable(board.Piece(cell), board.Tile(cell)); }

bool CanDrop(const Board& board, const Move& move) {
  return CanLift(board, move.from) && board.Contains(move.to) && board.Piece(move.to) == GearType::None;
}

bool ApplyMove(Board& board, const Move& move) {
  // This also refuses a move onto the piece's own cell, which is not empty; otherwise the second
  // write below would erase the piece.
  if (!CanDrop(board, move)) return false;
  board.SetPiece(move.to, board.Piece(move.from));
  board.SetPiece(move.from, GearType::None);
  return true;
}

}  // namespace Rules
