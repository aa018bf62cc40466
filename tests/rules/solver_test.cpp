// SPDX-License-Identifier: MIT
// The solver: hand-made boards whose answers are known, then random small boards against the
// plain search (par, proof, answers, the quick proofs of answers alone), the moves between two
// arrangements against the plain search's distances, and the bounds, the cancel flag, the
// progress calls and threads.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "common/offset_tables.h"
#include "common/watchdog.h"
#include "draw_board.h"
#include "plain_search.h"
#include "puzzle/rules/arrangement.h"
#include "puzzle/rules/generator.h"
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

// Replays `moves` with the game's move rule: each is legal, only the last board is won.
::testing::AssertionResult Wins(Board b, const std::vector<Move>& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (PlainSearch::Won(b, Config())) return ::testing::AssertionFailure() << "won before move " << i;
    if (!ApplyMove(b, moves[i])) return ::testing::AssertionFailure() << "move " << i << " is refused on " << Text(b);
  }
  if (!PlainSearch::Won(b, Config())) return ::testing::AssertionFailure() << "not won at the end: " << Text(b);
  return ::testing::AssertionSuccess();
}

SolveResult SolveAll(const Board& b, bool settle = true) {
  SolveOptions o;
  o.countAnswers = true;
  o.settleAnswers = settle;
  return Solve(b, Config(), o);
}

TEST(Solver, HandMadeBoardsHaveTheirParAnswersAndStatus) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, locked;
    SolveStatus status;
    int par;
    int answers;  // -1: not solved
  };
  const Case cases[] = {
      {"won as it stands", {"SFE"}, {}, SolveStatus::Solved, 0, 1},
      {"one piece to one place", {"S.E", ".F."}, {}, SolveStatus::Solved, 1, 1},
      // Either FourDir to either gap, in either order: one answer.
      {"two identical pieces, two gaps", {"S..E", "FF.."}, {}, SolveStatus::Solved, 2, 1},
      {"no piece can lift", {"S.E"}, {}, SolveStatus::Unsolvable, -1, -1},
      // A StraightV has no socket to the sides: it never joins S and E on one row.
      {"the only piece never links the row", {"S.E", "V.."}, {}, SolveStatus::Unsolvable, -1, -1},
      {"a piece on a Locked tile stays where it is", {"S.E", ".F."}, {"...", ".#."}, SolveStatus::Unsolvable, -1, -1},
      {"a drop on an empty Locked tile can win", {"S.E", "F.."}, {".#.", "..."}, SolveStatus::Solved, 1, 1},
      // A Block in the gap must go first, then the FourDir takes its place.
      {"a Block in the way", {"SBE", "F.."}, {}, SolveStatus::Solved, 2, 1},
      // The FourDir beside the Start on its right or below it: either way round to the End.
      {"two ways round", {"S.", ".E", "F."}, {}, SolveStatus::Solved, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Board b = Draw(c.rows, c.locked);
    const SolveResult r = SolveAll(b);
    EXPECT_EQ(r.status, c.status) << ToString(r.status);
    EXPECT_EQ(r.par, c.par);
    EXPECT_EQ(r.answers, c.answers);
    EXPECT_FALSE(r.answersAtLeast);
    if (r.status == SolveStatus::Solved) {
      EXPECT_EQ(r.moves.size(), static_cast<std::size_t>(r.par));
      EXPECT_TRUE(Wins(b, r.moves));
    } else {
      EXPECT_TRUE(r.moves.empty());
    }
  }
}

// A random board of up to 4 x 4: one or two Starts, one or two Ends, movable pieces, Locked
// tiles (some under fixed pieces).
Board RandomBoard(std::mt19937& rng, int maxSide, int maxPieces) {
  const G movable[] = {G::FourDir, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U, G::Block};
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Board b(2 + below(maxSide - 1), 2 + below(maxSide - 1));
  std::vector<Cell> cells;
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) cells.push_back({x, y});
  std::shuffle(cells.begin(), cells.end(), rng);
  std::size_t next = 0;
  b.SetPiece(cells[next++], G::Start);
  if (below(4) == 0 && next < cells.size()) b.SetPiece(cells[next++], G::Start);
  if (next < cells.size()) b.SetPiece(cells[next++], G::End);
  if (below(4) == 0 && next < cells.size()) b.SetPiece(cells[next++], G::End);
  // Mostly FourDirs and one or two kinds of two-wheel piece, as levels have them.
  const G second = movable[1 + below(6)];
  for (int i = 1 + below(maxPieces); i > 0 && next < cells.size(); --i)
    b.SetPiece(cells[next++], below(3) == 0 ? movable[below(8)] : below(2) ? G::FourDir : second);
  for (int i = below(3); i > 0; --i) b.SetTile(cells[static_cast<std::size_t>(below(static_cast<int>(cells.size())))], TileType::Locked);
  return b;
}

// A level of the generator's: built backwards from a won arrangement, so deeper than most
// random boards.
Board GeneratedBoard(std::uint64_t seed) {
  GeneratorRecipe recipe;
  recipe.width = 3 + static_cast<int>(seed % 2);
  recipe.height = 3;
  recipe.pieces = {G::FourDir, G::FourDir, seed % 3 == 0 ? G::Block : G::Cross_D_L, seed % 4 == 0 ? G::StraightV : G::FourDir};
  recipe.locked = static_cast<int>(seed % 3);
  recipe.ends = 1 + static_cast<int>(seed % 5 == 0);
  recipe.minPar = 3;
  const auto g = Generate(recipe, seed, Config());
  return g ? g->board : Board(3, 3);
}

TEST(Solver, AgreesWithThePlainSearchOnRandomSmallBoards) {
  std::mt19937 rng(20240611);
  int solved = 0, unsolvable = 0, severalAnswers = 0, deep = 0;
  for (int round = 0; round < 400; ++round) {
    const Board b = round % 4 == 3 ? GeneratedBoard(static_cast<std::uint64_t>(round)) : RandomBoard(rng, 4, 4);
    SCOPED_TRACE(Text(b));
    const PlainSearch::Result plain = PlainSearch::Run(b, Config());
    const SolveResult r = SolveAll(b);
    EXPECT_EQ(CanStillWin(b, Config()), plain.par < 0 ? SolveStatus::Unsolvable : SolveStatus::Solved);
    if (plain.par < 0) {
      ++unsolvable;
      EXPECT_EQ(r.status, SolveStatus::Unsolvable);
      continue;
    }
    ++solved;
    ASSERT_EQ(r.status, SolveStatus::Solved);
    EXPECT_EQ(r.par, plain.par);
    EXPECT_TRUE(Wins(b, r.moves));
    EXPECT_EQ(r.answers, static_cast<int>(plain.answers.size()));
    EXPECT_FALSE(r.answersAtLeast);
    severalAnswers += plain.answers.size() > 1;
    deep += plain.par >= 3;
  }
  // The draw covers every kind of answer.
  EXPECT_GT(solved, 100);
  EXPECT_GT(unsolvable, 40);
  EXPECT_GT(severalAnswers, 20);
  EXPECT_GT(deep, 20);
}

TEST(Solver, TheQuickProofsOfAnswersAreSound) {
  // Without the last resort every answer counted is one the plain search reaches, and a count
  // that says it is whole is the plain search's.
  std::mt19937 rng(7);
  int settled = 0, open = 0;
  for (int round = 0; round < 300; ++round) {
    const Board b = RandomBoard(rng, 4, 4);
    const PlainSearch::Result plain = PlainSearch::Run(b, Config());
    if (plain.par <= 0) continue;
    SCOPED_TRACE(Text(b));
    const SolveResult r = SolveAll(b, /*settle=*/false);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    EXPECT_LE(r.answers, static_cast<int>(plain.answers.size()));
    if (!r.answersAtLeast) {
      EXPECT_EQ(r.answers, static_cast<int>(plain.answers.size()));
      ++settled;
    } else {
      ++open;
    }
  }
  EXPECT_GT(settled, 10 * open) << "the quick proofs settle most boards";
}

TEST(Arrangement, TheMovesBetweenTwoArrangementsAreThePlainSearchsDistance) {
  std::mt19937 rng(99);
  int rings = 0;
  for (int round = 0; round < 300; ++round) {
    const Board b = RandomBoard(rng, 3, 5);
    const PlainSearch::Result plain = PlainSearch::Run(b, Config());
    // Every board the plain search met before passing a win: its distance is the moves between,
    // unless a win lies on every shortest way (then the plain search's is longer).
    for (const auto& [to, distance] : plain.distance) {
      SCOPED_TRACE(Text(b) + " to " + Text(to));
      const int moves = MovesBetween(b, to);
      if (plain.par < 0 || distance <= plain.par) {
        EXPECT_EQ(moves, distance);
      } else {
        EXPECT_GE(distance, moves);
      }
      const std::vector<Move> path = ShortestMoves(b, to);
      ASSERT_EQ(static_cast<int>(path.size()), moves);
      Board now = b;
      for (const Move& m : path) ASSERT_TRUE(ApplyMove(now, m));
      EXPECT_EQ(now, to);
      int targets = 0;
      for (std::size_t c = 0; c < b.CellCount(); ++c) targets += to.PieceAt(c) != G::None && to.PieceAt(c) != b.PieceAt(c);
      rings += moves > targets;
    }
  }
  EXPECT_GT(rings, 0) << "some arrangements need a piece set aside";
  // Nothing gets there: a fixed piece would have to move; another count of a kind; a ring on a
  // board with no free Normal cell.
  EXPECT_EQ(MovesBetween(Draw({"SF"}), Draw({"FS"})), -1);
  EXPECT_EQ(MovesBetween(Draw({"SF."}), Draw({"SFF"})), -1);
  EXPECT_EQ(MovesBetween(Draw({"SFV"}), Draw({"SVF"})), -1);
  EXPECT_EQ(MovesBetween(Draw({"SFV."}), Draw({"SVF."})), 3);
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
      // No empty Normal cell: the only moves are drops on the Locked tiles.
      {"a full board whose drop wins", {"S.E", "F.B"}, {".#.", ".#."}, SolveStatus::Solved},
      {"a full board whose drops cannot link", {"S.E", "V.B"}, {".#.", ".#."}, SolveStatus::Unsolvable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Board b = Draw(c.rows, c.locked);
    EXPECT_EQ(CanStillWin(b, Config()), c.want) << ToString(CanStillWin(b, Config()));
    EXPECT_EQ(Solve(b, Config()).status == SolveStatus::Solved, c.want == SolveStatus::Solved) << "the solver agrees";
  }
}

// A board with thousands of networks and no win: the End's neighbours are a fixed Block and a
// fixed StraightV, which faces neither it nor anything beside it.
Board Roomy() {
  return Draw({"FFFFFF", "..S...", "......", ".....B", "....VE"}, {"......", "......", "......", ".....#", "....#."});
}

TEST(Solver, BoundsGiveUpAndTheCancelFlagStops) {
  const SolveResult all = Solve(Roomy(), Config());
  ASSERT_EQ(all.status, SolveStatus::Unsolvable);
  ASSERT_GT(all.states, 1000u);

  SolveOptions bounded;
  bounded.maxStates = 500;
  const SolveResult r = Solve(Roomy(), Config(), bounded);
  EXPECT_EQ(r.status, SolveStatus::GaveUp) << "a bound is no proof";
  EXPECT_EQ(r.states, 500u);
  EXPECT_EQ(r.par, -1);
  EXPECT_FALSE(r.outOfMemory);
  EXPECT_EQ(CanStillWin(Roomy(), Config(), bounded), SolveStatus::GaveUp);

  std::atomic<bool> cancel{true};
  SolveOptions cancelled;
  cancelled.cancel = &cancel;
  EXPECT_EQ(Solve(Roomy(), Config(), cancelled).status, SolveStatus::Cancelled);
  EXPECT_EQ(CanStillWin(Roomy(), Config(), cancelled), SolveStatus::Cancelled);

  // Raised while the search runs (from its own progress call): it stops soon after.
  cancel = false;
  std::vector<SolveProgress> seen;
  SolveOptions watched;
  watched.cancel = &cancel;
  watched.progressEvery = 300;
  watched.progress = [&](const SolveProgress& p) {
    seen.push_back(p);
    if (seen.size() == 3) cancel = true;
  };
  const SolveResult w = Solve(Roomy(), Config(), watched);
  EXPECT_EQ(w.status, SolveStatus::Cancelled);
  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].states, 300 * (i + 1));
    EXPECT_LT(seen[i].states, 300 * (i + 2));
    EXPECT_EQ(seen[i].maxStates, watched.maxStates);
    EXPECT_GT(seen[i].done, i ? seen[i - 1].done : 0.0) << "the share done grows";
    EXPECT_LT(seen[i].done, 1.0);
  }
  EXPECT_LT(w.states, all.states);
}

// Boards of 64 x 64 crowded with pieces: with no empty cell nothing moves, so it is settled at
// once; with one, a won network leaves pieces with countless ways to stand, a search that must
// stay within its bound and heed the cancel flag inside it.
TEST(Solver, CrowdedBoardsEndWithinTheBoundsAndHeedTheCancelFlag) {
  using DrawBoard::Crowded;
  const SolveResult frozen = Solve(Crowded(64, false), Config());
  EXPECT_EQ(frozen.status, SolveStatus::Unsolvable);
  EXPECT_EQ(frozen.states, 1u) << "nothing can move: no network is searched";
  EXPECT_EQ(CanStillWin(Crowded(64, false), Config()), SolveStatus::Unsolvable);

  // Small bounds: the ways of standing the pieces are counted against them too.
  SolveOptions bounded;
  bounded.maxStates = 200;
  {
    Watchdog dog("a bounded search of a crowded board", std::chrono::seconds(300));
    const SolveResult r = Solve(Crowded(64), Config(), bounded);
    EXPECT_EQ(r.status, SolveStatus::GaveUp) << ToString(r.status);
    EXPECT_EQ(r.par, -1) << "no par from a search cut short";
    EXPECT_EQ(CanStillWin(Crowded(64), Config(), bounded), SolveStatus::GaveUp);
  }
  // The default bounds take far longer (seconds in each network's placements); the flag, raised
  // from another thread while the search is in them, ends it.
  for (const bool canStillWin : {false, true}) {
    SCOPED_TRACE(canStillWin ? "CanStillWin" : "Solve");
    std::atomic<bool> cancel{false}, met{false};
    SolveOptions o;
    o.cancel = &cancel;
    o.progressEvery = 1;
    o.progress = [&](const SolveProgress&) { met = true; };
    std::thread raiser([&] {
      while (!met) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancel = true;
    });
    Watchdog dog("a cancelled search of a crowded board", std::chrono::seconds(120));
    if (canStillWin) {
      met = true;  // CanStillWin calls no progress
      EXPECT_EQ(CanStillWin(Crowded(64), Config(), o), SolveStatus::Cancelled);
    } else {
      EXPECT_EQ(Solve(Crowded(64), Config(), o).status, SolveStatus::Cancelled);
    }
    raiser.join();
  }
}

// Half the cells of a 64 x 64 board hold a FourDir: every won network met leaves answers to
// prove, and each proof checks whole boards. The proofs' work is bounded with the networks, so a
// count bounded to a few thousand networks ends soon after them (it once took minutes).
TEST(Solver, CountingTheAnswersOfALargeBoardEndsWithItsBound) {
  std::mt19937 rng(64);
  Board b(64, 64);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y)
      if (rng() % 2 == 0) b.SetPiece({x, y}, G::FourDir);
  b.SetPiece({0, 0}, G::Start);
  b.SetPiece({63, 63}, G::End);
  SolveOptions o;
  o.countAnswers = true;
  o.maxStates = 5000;
  Watchdog dog("an answer count bounded to 5000 networks", std::chrono::seconds(300));
  const SolveResult r = Solve(b, Config(), o);
  EXPECT_EQ(r.status, SolveStatus::GaveUp) << ToString(r.status);
  EXPECT_LE(r.states, 5000u);
  EXPECT_EQ(r.answers, -1);
}

TEST(Solver, AHintNamesTheFirstMoveOfAShortestSolution) {
  const Board b = Draw({"S...E", "FFF..", "....."});
  const SolveResult full = Solve(b, Config());
  ASSERT_EQ(full.status, SolveStatus::Solved);
  const std::optional<Move> hint = NextMove(b, Config());
  ASSERT_TRUE(hint);
  EXPECT_EQ(*hint, full.moves.front());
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
  const SolveResult want = SolveAll(b);
  std::vector<SolveResult> got(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = SolveAll(Board(b)); });
  for (auto& t : threads) t.join();
  for (const SolveResult& r : got) {
    EXPECT_EQ(r.par, want.par);
    EXPECT_EQ(r.answers, want.answers);
    EXPECT_EQ(r.states, want.states);
    EXPECT_EQ(r.moves, want.moves);
  }
}

}  // namespace
