// SPDX-License-Identifier: MIT
// The drop preview as a plain function: what lifting a piece and dropping it on each empty cell
// would do, on small drawn boards and against moving the piece and checking the whole board.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "common/offset_tables.h"
#include "puzzle/rules/drop_preview.h"

namespace {

using namespace Rules;
using G = GearType;

// Rows of one character per cell: '.' empty, S Start, E End, F FourDir, V StraightV,
// H StartghtH, 1..4 the corner pieces, B Block; a lower-case letter stands on a Locked tile, and
// ',' is an empty Locked tile.
Board Draw(const std::vector<std::string>& rows) {
  const std::string kinds = ".SEFVH1234B";
  Board b(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      const bool locked = c == ',' || std::islower(static_cast<unsigned char>(c));
      const char kind = c == ',' ? '.' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      b.SetPiece({x, y}, static_cast<G>(kinds.find(kind)));
      if (locked) b.SetTile({x, y}, TileType::Locked);
    }
  return b;
}

std::string Text(const std::vector<DropMark>& marks) {
  std::string s;
  for (const DropMark& m : marks) {
    if (!s.empty()) s += " ";
    s += "(" + std::to_string(m.cell.x) + "," + std::to_string(m.cell.y) + ")" + std::string(ToString(m.result));
    if (m.result == DropResult::Partial) s += std::to_string(m.endsTurning) + "/" + std::to_string(m.ends);
  }
  return s;
}

TEST(DropPreview, EachEmptyCellShowsWhatTheDropThereWouldDo) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Cell from;
    // Every empty cell in board order (column by column) with its result.
    const char* marks;
  };
  const GameConfiguration config = OffsetTables::Distinct();
  const Case cases[] = {
      // The first shipped level: between the source and the goal it wins; beside the source it
      // turns but reaches no goal; under the goal nothing drives it.
      {"win and none", {"S.E", ".F."}, {1, 1}, "(0,1)none (1,0)win (2,1)none"},
      // Two goals: the gap between the source and one of them lights one of the two. The piece's
      // own cell is no candidate (dropped there it goes home).
      {"partial", {"S.E", "F..", "E.."}, {0, 1}, "(1,0)partial1/2 (1,1)none (1,2)none (2,1)none (2,2)none"},
      // Between a source and a gear the other source turns: driven both ways at once. Between
      // the second source and the goal below it: won.
      {"jam", {"S.FS", ".F..", "...E"}, {1, 1}, "(0,1)none (0,2)none (1,0)jam (1,2)none (2,1)none (2,2)none (3,1)win"},
      // An empty Locked tile takes a drop like any other (',' is one).
      {"locked target", {"S,E", ".F."}, {1, 1}, "(0,1)none (1,0)win (2,1)none"},
      // A board without goals is won by any drop that does not jam.
      {"no goal", {"S.", ".F"}, {1, 1}, "(0,1)win (1,0)win"},
      // A two-wheel piece carries the drive on through both of its wheels.
      {"two wheels", {"S.E", "..H"}, {2, 1}, "(0,1)none (1,0)win (1,1)none"},
  };
  PreviewWorkspace ws;  // one workspace for every board
  std::vector<DropMark> marks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewDrops(Draw(c.rows), c.from, config, ws, marks);
    EXPECT_EQ(Text(marks), c.marks);
  }
}

TEST(DropPreview, APieceThatCannotBeLiftedHasNoPreview) {
  const GameConfiguration config = OffsetTables::Distinct();
  PreviewWorkspace ws;
  std::vector<DropMark> marks{{{9, 9}, DropResult::Win, 1, 1}};  // what a last preview left
  struct Case {
    const char* name;
    Cell from;
  };
  for (Case c : {Case{"a source", {0, 0}}, Case{"a goal", {2, 0}}, Case{"a piece on a Locked tile", {1, 1}},
                 Case{"an empty cell", {0, 1}}, Case{"a cell off the board", {5, 0}}}) {
    SCOPED_TRACE(c.name);
    PreviewDrops(Draw({"S.E", ".f."}), c.from, config, ws, marks);
    EXPECT_TRUE(marks.empty()) << Text(marks);
  }
}

// The preview keeps a scratch board and a check workspace from one candidate and one board to
// the next; each of its marks must still be what moving the piece and checking the whole board
// from scratch gives.
TEST(DropPreview, EveryMarkIsWhatTheMovedBoardChecksTo) {
  std::mt19937 rng(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const G pieces[] = {G::FourDir, G::FourDir, G::FourDir, G::End, G::StraightV, G::StartghtH, G::Cross_U_R,
                      G::Cross_R_D, G::Cross_D_L, G::Cross_L_U, G::Block};
  const GameConfiguration config = OffsetTables::Distinct();
  PreviewWorkspace ws;
  std::vector<DropMark> marks;
  int seen[4] = {0, 0, 0, 0};
  for (int round = 0; round < 400; ++round) {
    const int w = pick(1, 8), h = pick(1, 9);
    Board board(w, h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        if (pick(0, 2) != 0) board.SetPiece({x, y}, pieces[pick(0, 10)]);
        if (pick(0, 9) == 0) board.SetTile({x, y}, TileType::Locked);
      }
    for (int s = pick(1, 2); s > 0; --s) board.SetPiece({pick(0, w - 1), pick(0, h - 1)}, G::Start);
    const Cell from{pick(0, w - 1), pick(0, h - 1)};
    SCOPED_TRACE("round " + std::to_string(round));
    PreviewDrops(board, from, config, ws, marks);
    if (!CanLift(board, from)) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < board.CellCount(); ++i) {
      const Cell to = board.CellAt(i);
      if (board.Piece(to) != G::None) continue;
      ASSERT_LT(next, marks.size());
      const DropMark& m = marks[next++];
      ASSERT_EQ(m.cell, to);
      Board moved = board;
      ASSERT_TRUE(ApplyMove(moved, {from, to}));
      Workspace fresh;
      const CheckResult& r = Check(moved, config, fresh);
      int ends = 0, turning = 0;
      for (std::size_t k = 0; k < moved.CellCount(); ++k)
        if (moved.PieceAt(k) == G::End) {
          ++ends;
          turning += r.AtIndex(k).connected;
        }
      const DropResult want = r.stuck ? DropResult::Jam
                              : r.everyEndTurns ? DropResult::Win
                              : turning > 0 ? DropResult::Partial
                                            : DropResult::None;
      EXPECT_EQ(m.result, want) << "drop on (" << to.x << ", " << to.y << ")";
      EXPECT_EQ(m.ends, ends);
      if (!r.stuck) {
        EXPECT_EQ(m.endsTurning, turning);
      }
      ++seen[static_cast<int>(m.result)];
    }
    EXPECT_EQ(next, marks.size());
  }
  // The sample holds every kind of mark.
  for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 20) << ToString(static_cast<DropResult>(k)) << ": " << seen[k];
}

}  // namespace
