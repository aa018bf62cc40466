// SPDX-License-Identifier: MIT
// How many moves take one arrangement of a board's pieces to another, and a shortest sequence
// of them. A move takes any piece that lifts to any empty cell, so the distance is not searched:
// it follows from which cells change.
//
// Compare the two boards cell by cell. Every cell whose piece differs and that holds a piece in
// `to` needs one drop (its target); pieces of one kind are interchangeable. Read each differing
// cell as an edge from the kind it holds in `from` to the kind it holds in `to` (empty being a
// kind of its own): a run of edges from empty back to empty is a chain of moves in which each
// piece goes straight to its place (the first drop fills an empty cell, which frees the piece's
// own cell for the next); a closed run that never meets empty is a ring of pieces that must
// trade places, and costs one move more (a piece set aside on a free Normal cell and brought
// back). Runs that share a kind join into one, so
//
//   moves = targets + rings,
//
// where rings counts the connected groups of kinds, among the changing cells, that never meet
// an empty cell (each needs at least one piece set aside: a lower bound, and the chains reach
// it). A piece on a Locked tile never moves, a drop on a Locked tile is its piece's last move,
// and a piece set aside needs an empty Normal cell: with none at the start and none freed on the
// way, a ring cannot be undone.
//
// The boards must have the same size, the same tiles and the same fixed pieces; no board on the
// way is looked at (whether one of them is won is the caller's question).
#pragma once
#include <vector>

#include "puzzle/rules/board.h"

namespace Rules {

// The fewest moves from `from` to `to`; -1 when no sequence of moves gets there (a piece that
// cannot lift would have to move, a fixed piece differs, the pieces of a kind differ in number,
// or a ring has no free cell to open it).
int MovesBetween(const Board& from, const Board& to);

// A shortest sequence of moves from `from` to `to` (MovesBetween of them); empty when there is
// none or the boards are equal.
std::vector<Move> ShortestMoves(const Board& from, const Board& to);

}  // namespace Rules
