// SPDX-License-Identifier: MIT
#include "puzzle/rules/drop_preview.h"

namespace Rules {

std::string_view ToString(DropResult r) {
  switch (r) {
    case DropResult::None: return "none";
    case DropResult::Partial: return "partial";
    case DropResult::Win: return "win";
    case DropResult::Jam: return "jam";
  }
  return "?";
}

// Gathers the End cells once, then runs an outcome-only Check per empty cell on a scratch copy,
// leaving the caller's board unchanged.
void PreviewDrops(const Board& board, Cell from, const GameConfiguration& config, PreviewWorkspace& ws, std::vector<DropMark>& out) {
  out.clear();
  if (!CanLift(board, from)) return;
  const std::size_t cells = board.CellCount();
  out.reserve(cells);
  ws.ends.clear();
  ws.ends.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i)
    if (board.PieceAt(i) == GearType::End) ws.ends.push_back(static_cast<std::uint32_t>(i));
  const int ends = static_cast<int>(ws.ends.size());

  // The board with the piece in the air; each candidate puts it down and takes it up again.
  const GearType piece = board.Piece(from);
  ws.board = board;  // same size: the copy reuses the scratch board's storage
  ws.board.SetPiece(from, GearType::None);
  CheckOptions options;
  options.outcomeOnly = true;
  for (std::size_t i = 0; i < cells; ++i) {
    // Reads the untouched board, where the lifted piece still fills its own cell, so that cell is
    // skipped.
    if (board.PieceAt(i) != GearType::None) continue;
    const Cell to = board.CellAt(i);
    ws.board.SetPiece(to, piece);
    // The result lives in ws.check and the next Check overwrites it, so the mark takes its numbers
    // now.
    const CheckResult& r = Check(ws.board, config, ws.check, options);
    DropMark mark{to, DropResult::None, 0, ends};
    if (r.outcome == Outcome::Jammed) {
      mark.result = DropResult::Jam;
    } else {
      for (std::uint32_t e : ws.ends) mark.endsTurning += r.AtIndex(e).connected ? 1 : 0;
      // Won is tested before the count: with no End on the board the count is 0 of 0, yet the drop
      // is a Win.
      mark.result = r.outcome == Outcome::Won ? DropResult::Win : mark.endsTurning > 0 ? DropResult::Partial : DropResult::None;
    }
    out.push_back(mark);
    // Without this the next candidate would be checked with two copies of the piece on the board.
    ws.board.SetPiece(to, GearType::None);
  }
}

}  // namespace Rules
