// The search for the shortest solution: hand-made boards whose answers are known, then random
// small boards against a plain search that tries every sequence of moves (par, the number of
// shortest solutions, the chance of a random player, the traps), and the bounds, the cancel
// flag, the progress calls and threads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "common/offset_tables.h"
#include "draw_board.h"
#include "puzzle/rules/solver.h"

namespace {

using namespace Rules;
using DrawBoard::Draw;
using DrawBoard::Text;
using G = GearType;

const GameConfiguration& Config() {
  static const GameConfiguration c = OffsetTables::Distinct();
  return c;
}

// Won by the full check (wheel angles and all), not the outcome-only one the search uses.
bool WonByFullCheck(const Board& b) {
  Workspace ws;
  return Check(b, Config(), ws).outcome == Outcome::Won;
}

// Replays `moves` with the game's move rule: each is legal, only the last board is won.
::testing::AssertionResult Wins(Board b, const std::vector<Move>& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (WonByFullCheck(b)) return ::testing::AssertionFailure() << "won before move " << i;
    if (!ApplyMove(b, moves[i])) return ::testing::AssertionFailure() << "move " << i << " is refused on " << Text(b);
  }
  if (!WonByFullCheck(b)) return ::testing::AssertionFailure() << "not won at the end: " << Text(b);
  return ::testing::AssertionSuccess();
}

TEST(Solver, HandMadeBoardsHaveTheirParSolutionsAndStatus) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, locked;
    SolveStatus status;
    int par;
    std::uint64_t solutions;
    std::size_t states;  // 0: not checked
  };
  const Case cases[] = {
      {"won as it stands", {"SFE"}, {}, SolveStatus::Solved, 0, 1, 1},
      {"one piece to one place", {"S.E", ".F."}, {}, SolveStatus::Solved, 1, 1, 4},
      // Either FourDir to either gap, in either order.
      {"two identical pieces, two gaps", {"S..E", "FF.."}, {}, SolveStatus::Solved, 2, 4, 0},
      {"no piece can lift", {"S.E"}, {}, SolveStatus::Unsolvable, -1, 0, 1},
      // A StraightV has no socket to the sides: it never joins S and E on one row.
      {"the only piece never links the row", {"S.E", "V.."}, {}, SolveStatus::Unsolvable, -1, 0, 4},
      {"a piece on a Locked tile stays where it is", {"S.E", ".F."}, {"...", ".#."}, SolveStatus::Unsolvable, -1, 0, 1},
      {"a drop on an empty Locked tile can win", {"S.E", "F.."}, {".#.", "..."}, SolveStatus::Solved, 1, 1, 0},
      // A Block in the gap must go first, then the FourDir takes its place.
      {"a Block in the way", {"SBE", "F.."}, {}, SolveStatus::Solved, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Board b = Draw(c.rows, c.locked);
    const SolveResult r = Solve(b, Config());
    EXPECT_EQ(r.status, c.status) << ToString(r.status);
    EXPECT_EQ(r.par, c.par);
    if (c.solutions) {
      EXPECT_EQ(r.solutions, c.solutions);
    }
    if (c.states) {
      EXPECT_EQ(r.states, c.states);
    }
    EXPECT_FALSE(r.solutionsAtLeast);
    if (r.status == SolveStatus::Solved) {
      EXPECT_EQ(r.moves.size(), static_cast<std::size_t>(r.par));
      EXPECT_TRUE(Wins(b, r.moves));
    } else {
      EXPECT_TRUE(r.moves.empty());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The plain search: a breadth-first walk over boards kept as text for the par and the proof,
// then every sequence of par legal moves (each tried with Rules::CanDrop on every pair of cells)
// for the number of solutions, the boards on them and the chance of a random player.

std::vector<Move> PlainMoves(const Board& b) {
  std::vector<Move> out;
  for (int fx = 0; fx < b.width(); ++fx)
    for (int fy = 0; fy < b.height(); ++fy)
      for (int tx = 0; tx < b.width(); ++tx)
        for (int ty = 0; ty < b.height(); ++ty)
          if (CanDrop(b, {{fx, fy}, {tx, ty}})) out.push_back({{fx, fy}, {tx, ty}});
  return out;
}

struct Plain {
  int par = -1;  // -1: no reachable board is won
  std::size_t reachable = 0;
  std::map<std::string, int> distance;  // of every reachable board
};

Plain PlainBfs(const Board& start) {
  Plain p;
  std::vector<Board> layer{start};
  p.distance[Text(start)] = 0;
  for (int d = 0; !layer.empty(); ++d) {
    std::vector<Board> next;
    for (const Board& b : layer) {
      if (p.par < 0 && WonByFullCheck(b)) p.par = d;
      for (const Move& m : PlainMoves(b)) {
        Board n = b;
        ApplyMove(n, m);
        if (p.distance.emplace(Text(n), d + 1).second) next.push_back(n);
      }
    }
    layer = std::move(next);
  }
  p.reachable = p.distance.size();
  return p;
}

struct Sequences {
  std::uint64_t count = 0;
  double chance = 0;
  std::set<std::string> onPath;
  // Boards one drop on an empty Locked tile away from a board on the path, off the path.
  std::set<std::string> lockedSteps;
};

void Enumerate(const Board& b, int left, double chance, std::vector<Board>& trail, Sequences& out) {
  if (left == 0) {
    if (!WonByFullCheck(b)) return;
    ++out.count;
    out.chance += chance;
    for (const Board& t : trail) out.onPath.insert(Text(t));
    out.onPath.insert(Text(b));
    return;
  }
  const std::vector<Move> moves = PlainMoves(b);
  trail.push_back(b);
  for (const Move& m : moves) {
    Board n = b;
    ApplyMove(n, m);
    Enumerate(n, left - 1, chance / static_cast<double>(moves.size()), trail, out);
  }
  trail.pop_back();
}

Board RandomBoard(std::mt19937& rng) {
  const G movable[] = {G::FourDir, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U, G::Block};
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Board b(2 + below(2), 2 + below(3));
  std::vector<Cell> cells;
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) cells.push_back({x, y});
  std::shuffle(cells.begin(), cells.end(), rng);
  std::size_t next = 0;
  b.SetPiece(cells[next++], G::Start);
  if (below(4) == 0) b.SetPiece(cells[next++], G::Start);
  b.SetPiece(cells[next++], G::End);
  for (int i = 1 + below(3); i > 0 && next < cells.size(); --i) b.SetPiece(cells[next++], movable[below(8)]);
  for (int i = below(3); i > 0; --i) b.SetTile(cells[static_cast<std::size_t>(below(static_cast<int>(cells.size())))], TileType::Locked);
  return b;
}

TEST(Solver, AgreesWithThePlainSearchOnRandomSmallBoards) {
  std::mt19937 rng(20240611);
  int solved = 0, unsolvable = 0, withTraps = 0;
  for (int round = 0; round < 200; ++round) {
    const Board b = RandomBoard(rng);
    SCOPED_TRACE(Text(b));
    const Plain plain = PlainBfs(b);
    SolveOptions options;
    options.analyse = true;
    const SolveResult r = Solve(b, Config(), options);
    EXPECT_EQ(CanStillWin(b, Config()), plain.par < 0 ? SolveStatus::Unsolvable : SolveStatus::Solved);
    if (plain.par < 0) {
      ++unsolvable;
      EXPECT_EQ(r.status, SolveStatus::Unsolvable);
      EXPECT_EQ(r.states, plain.reachable) << "the proof searched every reachable board, and only those";
      continue;
    }
    ++solved;
    ASSERT_EQ(r.status, SolveStatus::Solved);
    EXPECT_EQ(r.par, plain.par);
    EXPECT_TRUE(Wins(b, r.moves));
    Sequences seq;
    std::vector<Board> trail;
    Enumerate(b, plain.par, 1.0, trail, seq);
    EXPECT_EQ(r.solutions, seq.count);
    ASSERT_TRUE(r.analysis.has_value());
    EXPECT_EQ(r.analysis->pathBoards, seq.onPath.size());
    EXPECT_NEAR(r.analysis->randomBits, -std::log2(seq.chance), 1e-9);
    // Traps: from every board on the path, every drop on an empty Locked tile that leaves the
    // path, to a board from which nothing is won.
    std::set<std::string> traps;
    std::vector<Board> frontier{b};
    std::set<std::string> visited{Text(b)};
    while (!frontier.empty()) {
      Board cur = frontier.back();
      frontier.pop_back();
      if (!seq.onPath.count(Text(cur))) continue;
      const int here = plain.distance.at(Text(cur));
      if (here == plain.par) continue;  // won: the level is over
      for (const Move& m : PlainMoves(cur)) {
        Board n = cur;
        ApplyMove(n, m);
        const std::string t = Text(n);
        const bool good = seq.onPath.count(t) && plain.distance.at(t) == here + 1;
        if (!good && cur.Tile(m.to) == TileType::Locked && PlainBfs(n).par < 0) traps.insert(t);
        if (visited.insert(t).second) frontier.push_back(n);
      }
    }
    EXPECT_EQ(r.analysis->deadEnds, traps.size());
    EXPECT_EQ(r.analysis->deadEndsUnknown, 0u);
    withTraps += !traps.empty();
  }
  // The draw covers every answer.
  EXPECT_GT(solved, 40);
  EXPECT_GT(unsolvable, 20);
  EXPECT_GT(withTraps, 3);
}

TEST(Solver, TheFiguresOfOneBoardOnThePath) {
  // From the start the FourDir has three places: one wins, one (the Locked tile below the gap)
  // leaves it there for good, off every link.
  const Board b = Draw({"S.E", "F.."}, {"...", ".#."});
  SolveOptions options;
  options.analyse = true;
  const SolveResult r = Solve(b, Config(), options);
  ASSERT_EQ(r.status, SolveStatus::Solved);
  ASSERT_TRUE(r.analysis);
  EXPECT_EQ(r.analysis->pathBoards, 2u);
  EXPECT_DOUBLE_EQ(r.analysis->meanMoves, 3.0);
  EXPECT_DOUBLE_EQ(r.analysis->meanGoodMoves, 1.0);
  EXPECT_DOUBLE_EQ(r.analysis->randomBits, std::log2(3.0));
  EXPECT_EQ(r.analysis->deadEnds, 1u);
  // Without the Locked tile no move can trap.
  const SolveResult free = Solve(Draw({"S.E", "F.."}), Config(), options);
  EXPECT_EQ(free.analysis->deadEnds, 0u);
}

TEST(Solver, CanStillWinSearchesPlacementsNotMoves) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, locked;
    SolveStatus want;
  };
  const Case cases[] = {
      {"won as it stands", {"SFE"}, {}, SolveStatus::Solved},
      {"the piece goes in the gap", {"S.E", "F.."}, {}, SolveStatus::Solved},
      {"the only piece was dropped on a Locked tile", {"S.E", ".F."}, {"...", ".#."}, SolveStatus::Unsolvable},
      // S drives E at once; the FourDir, wherever it goes, is driven by two gears that disagree
      // (beside the corner piece and E, or beside S and the corner on the right).
      {"the win needs no piece but the one left cannot stand anywhere", {"2SF", ".E4"}, {"#..", "..#"}, SolveStatus::Unsolvable},
      {"the same with a free cell where it does no harm", {"2SF", ".E."}, {"#..", "..."}, SolveStatus::Solved},
      // No empty Normal cell: only the drop on the Locked tile is a move.
      // No empty Normal cell: the only moves are drops on the Locked tiles.
      {"a full board whose drop wins", {"S.E", "F.B"}, {".#.", ".#."}, SolveStatus::Solved},
      {"a full board whose drops cannot link", {"S.E", "V.B"}, {".#.", ".#."}, SolveStatus::Unsolvable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Board b = Draw(c.rows, c.locked);
    EXPECT_EQ(CanStillWin(b, Config()), c.want) << ToString(CanStillWin(b, Config()));
    EXPECT_EQ(Solve(b, Config()).status == SolveStatus::Solved, c.want == SolveStatus::Solved) << "the moves agree";
  }
}

// A board with thousands of reachable boards and no win: Cross_U_R pieces can never link S to
// E across a row.
Board Roomy() { return Draw({"S....E", "......", "1111.."}); }

TEST(Solver, BoundsGiveUpAndTheCancelFlagStops) {
  SolveOptions full;
  const SolveResult all = Solve(Roomy(), Config(), full);
  ASSERT_EQ(all.status, SolveStatus::Unsolvable);
  ASSERT_GT(all.states, 1000u);

  SolveOptions bounded;
  bounded.maxStates = 500;
  const SolveResult r = Solve(Roomy(), Config(), bounded);
  EXPECT_EQ(r.status, SolveStatus::GaveUp) << "a bound is no proof";
  EXPECT_EQ(r.states, 500u);
  EXPECT_EQ(r.par, -1);

  SolveOptions tight;
  tight.maxMemory = 10;
  EXPECT_EQ(Solve(Roomy(), Config(), tight).status, SolveStatus::GaveUp);

  std::atomic<bool> cancel{true};
  SolveOptions cancelled;
  cancelled.cancel = &cancel;
  const SolveResult c = Solve(Roomy(), Config(), cancelled);
  EXPECT_EQ(c.status, SolveStatus::Cancelled);
  EXPECT_EQ(c.states, 1u);
  // An End walled in: the placement search grows every network of FourDirs before it knows.
  const Board walled = Draw({"S...BE", "FFFF.B"}, {"....##", ".....#"});
  EXPECT_EQ(CanStillWin(walled, Config(), cancelled), SolveStatus::Cancelled);
  EXPECT_EQ(CanStillWin(walled, Config()), SolveStatus::Unsolvable);
  SolveOptions few;
  few.maxStates = 3;
  EXPECT_EQ(CanStillWin(walled, Config(), few), SolveStatus::GaveUp);

  // Raised while the search runs (from its own progress call): it stops soon after.
  cancel = false;
  std::vector<std::size_t> seen;
  SolveOptions watched;
  watched.cancel = &cancel;
  watched.progressEvery = 100;
  watched.progress = [&](const SolveProgress& p) {
    seen.push_back(p.states);
    EXPECT_EQ(p.maxStates, watched.maxStates);
    if (p.states == 300) cancel = true;
  };
  const SolveResult w = Solve(Roomy(), Config(), watched);
  EXPECT_EQ(w.status, SolveStatus::Cancelled);
  EXPECT_EQ(seen, (std::vector<std::size_t>{100, 200, 300}));
  EXPECT_LT(w.states, all.states);
}

TEST(Solver, TheBoundReachedWhileCountingTheLastLayerKeepsTheSolution) {
  // Par 2 with four solutions; the bound falls inside the layer at two moves.
  const Board b = Draw({"S..E", "FF.."});
  const SolveResult full = Solve(b, Config());
  ASSERT_EQ(full.par, 2);
  for (std::size_t bound = 1; bound < full.states; ++bound) {
    SolveOptions o;
    o.maxStates = bound;
    const SolveResult r = Solve(b, Config(), o);
    SCOPED_TRACE(bound);
    if (r.status == SolveStatus::Solved) {
      EXPECT_EQ(r.par, 2);
      EXPECT_TRUE(r.solutionsAtLeast);
      EXPECT_LE(r.solutions, full.solutions);
      EXPECT_TRUE(Wins(b, r.moves));
    } else {
      EXPECT_EQ(r.status, SolveStatus::GaveUp);
    }
  }
}

TEST(Solver, AHintStopsAtTheFirstWinAndNamesAFirstMove) {
  const Board b = Draw({"S...E", "FFF..", "....."});
  const SolveResult full = Solve(b, Config());
  ASSERT_EQ(full.status, SolveStatus::Solved);
  SolveOptions quick;
  quick.countSolutions = false;
  const SolveResult r = Solve(b, Config(), quick);
  EXPECT_EQ(r.par, full.par);
  EXPECT_EQ(r.solutions, 1u);
  EXPECT_LT(r.states, full.states);
  EXPECT_TRUE(Wins(b, r.moves));

  const std::optional<Move> hint = NextMove(b, Config());
  ASSERT_TRUE(hint);
  Board after = b;
  ASSERT_TRUE(ApplyMove(after, *hint));
  EXPECT_EQ(Solve(after, Config()).par, full.par - 1) << "the hint is a step of a shortest solution";
  EXPECT_FALSE(NextMove(Draw({"SFE"}), Config())) << "won already";
  EXPECT_FALSE(NextMove(Draw({"S.E", "V.."}), Config())) << "cannot be won";
}

TEST(Solver, LegalMovesAreEveryLiftToEveryEmptyCell) {
  // Lifts: the FourDir and the Block (a Start, an End and a piece on a Locked tile stay); three
  // empty cells, the empty Locked one among them.
  const Board b = Draw({"SF.", "B.E", ".V."}, {"...", "...", "##."});
  const std::vector<Move> moves = LegalMoves(b);
  EXPECT_EQ(moves.size(), 2u * 4u);
  for (const Move& m : moves) EXPECT_TRUE(CanDrop(b, m));
  EXPECT_EQ(moves.front(), (Move{{0, 1}, {0, 2}}));
}

TEST(Solver, RunsOnManyThreadsAtOnceWithTheSameAnswer) {
  const Board b = Draw({"S...E", "FFV..", "....."});
  const SolveResult want = Solve(b, Config());
  std::vector<SolveResult> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = Solve(Board(b), Config()); });
  for (auto& t : threads) t.join();
  for (const SolveResult& r : got) {
    EXPECT_EQ(r.par, want.par);
    EXPECT_EQ(r.solutions, want.solutions);
    EXPECT_EQ(r.states, want.states);
    EXPECT_EQ(r.moves, want.moves);
  }
}

}  // namespace
