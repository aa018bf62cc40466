// SPDX-License-Identifier: MIT
// What a drop would do, before the finger lets go: for a piece lifted from its cell, the outcome
// of dropping it on each empty cell of the board. Each candidate is the rule's own check of the
// board with the piece moved there, asked for the outcome only (no wheel angles), so a whole
// board of candidates costs a few microseconds per candidate (bench/preview_bench.cpp).
//
//   Rules::PreviewWorkspace ws;               // keep it: once grown to a board, nothing allocates
//   std::vector<Rules::DropMark> marks;
//   Rules::PreviewDrops(board, {1, 1}, config, ws, marks);
//   for (const Rules::DropMark& m : marks) ... m.cell, m.result
//
// The board does not change while a piece is held, so one preview serves the whole lift.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"

namespace Rules {

enum class DropResult : std::uint8_t {
  None = 0,     // no End would turn
  Partial = 1,  // some End would turn, not all
  Win = 2,      // every End would turn (the level would be won)
  Jam = 3,      // some gear would be driven two ways at once
};

// "none", "partial", "win", "jam": the names the state dump writes.
std::string_view ToString(DropResult r);

// One candidate drop. endsTurning of ends: how many End gears would turn (0 for a jam).
struct DropMark {
  Cell cell;
  DropResult result = DropResult::None;
  int endsTurning = 0;
  int ends = 0;
  friend bool operator==(const DropMark&, const DropMark&) = default;
};

// The preview's working storage: a scratch board, the check's workspace and the End cells. It
// grows to the largest board it has previewed and is reused.
struct PreviewWorkspace {
  Board board;
  Workspace check;
  std::vector<std::uint32_t> ends;
};

// The drop of the piece on `from` on every empty cell of `board`, in board order (column by
// column), into `out` (cleared first): one mark per empty cell, a Locked one included (a drop
// there is accepted). `out` stays empty when the piece on `from` cannot be lifted (CanLift).
// The piece's own cell is not a candidate: dropped there, it goes home and nothing changes.
void PreviewDrops(const Board& board, Cell from, const GameConfiguration& config, PreviewWorkspace& workspace,
                  std::vector<DropMark>& out);

}  // namespace Rules
