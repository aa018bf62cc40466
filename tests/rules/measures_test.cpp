// SPDX-License-Identifier: MIT
// The measures of a level: what counts as one answer, the greedy player and the jam chances
// against plain versions that check every drop, and the verdicts JudgeLevel gives.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "common/offset_tables.h"
#include "draw_board.h"
#include "plain_search.h"
#include "puzzle/rules/answers.h"
#include "puzzle/rules/measures.h"
#include "puzzle/rules/seeded_random.h"

namespace {

using namespace Rules;
using DrawBoard::Draw;
using DrawBoard::Text;

const GameConfiguration& Config() {
  // Built on the first call and kept until the program ends, so the reference stays valid and the
  // measures and their plain versions read the same offsets.
  static const GameConfiguration c = OffsetTables::Distinct();
  return c;
}

// The cells the answer keeps, as rows of 'x' and '.'.
std::vector<std::string> Kept(const Board& b) {
  Workspace ws;
  // The key is read as one character per cell index, '\0' for a cell the answer leaves out. CellAt
  // turns each index into x and y, so the drawing does not depend on how the board orders its
  // cells.
  const std::string key = AnswerKey(b, Config(), ws);
  std::vector<std::string> rows(static_cast<std::size_t>(b.height()), std::string(static_cast<std::size_t>(b.width()), '.'));
  for (std::size_t c = 0; c < b.CellCount(); ++c)
    if (key[c] != '\0') rows[static_cast<std::size_t>(b.CellAt(c).y)][static_cast<std::size_t>(b.CellAt(c).x)] = 'x';
  return rows;
}

TEST(Answers, AWinKeepsTheTurningPiecesOnTheWaysBetweenStartsAndEnds) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, kept;
  };
  const Case cases[] = {
      {"a chain", {"SFFE"}, {"xxxx"}},
      {"a spare that turns nothing", {"SFE", "..V"}, {"xxx", "..."}},
      {"a gear dangling from the chain drives nothing", {"SFE", ".F."}, {"xxx", "..."}},
      {"a branch of two that leads nowhere", {"SFE", ".F.", ".F."}, {"xxx", "...", "..."}},
      {"a second way round is part of the answer", {"SFE", "FFF"}, {"xxx", "xxx"}},
      {"a chain from one Start to another", {"SFS", "..E", "..."}, {"xxx", "..x", "..."}},
      {"a Start alone stays", {"S.S", "F.E"}, {"x.x", "..x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The kept cells are only compared on a board that is won, so a mistyped drawing stops the
    // test here.
    ASSERT_TRUE(PlainSearch::Won(Draw(c.rows), Config()));
    EXPECT_EQ(Kept(Draw(c.rows)), c.kept);
  }
}

// The greedy player as plainly as it can be read: every legal move checked in full (the best
// moves of a board kept for the next run that meets it).
double PlainGreedy(const Board& start, int par) {
  std::unordered_map<Board, std::vector<Move>, BoardHash> known;
  Workspace ws;
  // Ranks every drop that does not jam by Ends turning, then by gears turning: 1 End and 2 gears
  // beats 0 Ends and 5 gears. All drops that tie for best are returned; the list is empty when
  // every drop jams or nothing can move, and that empty list is remembered too.
  auto bestMoves = [&](const Board& now) -> const std::vector<Move>& {
    auto [at, fresh] = known.try_emplace(now);
    if (!fresh) return at->second;
    int ends = -1, gears = -1;
    for (const Move& m : LegalMoves(now)) {
      Board n = now;
      ApplyMove(n, m);
      const CheckResult& r = Check(n, Config(), ws);
      if (r.outcome == Outcome::Jammed) continue;
      int e = 0, g = 0;
      for (std::size_t c = 0; c < n.CellCount(); ++c) {
        // Starts are left out of the gear count; a turning End counts both as a gear and as an
        // End.
        if (n.PieceAt(c) == GearType::None || n.PieceAt(c) == GearType::Start || !r.AtIndex(c).connected) continue;
        ++g;
        e += n.PieceAt(c) == GearType::End;
      }
      if (e < ends || (e == ends && g < gears)) continue;
      // Only a strictly better drop empties the list. A tie is added behind the others, so the
      // list keeps the order of LegalMoves, which matters because the player picks by index.
      if (e > ends || g > gears) at->second.clear();
      ends = e;
      gears = g;
      at->second.push_back(m);
    }
    return at->second;
  };
  int wins = 0;
  for (int run = 1; run <= kGreedyRuns; ++run) {
    // The seed comes from the run number alone and each step draws once, so the result repeats.
    // Another draw or another order would shift the later picks and could break the exact
    // comparison with Greedy.
    SeededRandom rng(Mix(static_cast<std::uint64_t>(run)));
    Board now = start;
    // A run has twice par moves: at par 3 it may make 6. A win is looked for only after a move, so
    // par 0 would give 0 here where Greedy gives 1; the caller passes only boards with par above
    // 0.
    for (int step = 0; step < 2 * par; ++step) {
      const std::vector<Move>& best = bestMoves(now);
      if (best.empty()) break;
      ApplyMove(now, best[rng.Below(best.size())]);
      if (PlainSearch::Won(now, Config())) {
        ++wins;
        break;
      }
    }
  }
  return static_cast<double>(wins) / kGreedyRuns;
}

// Counts the single moves after which the board is jammed. On a board that is jammed already, each
// move that leaves it so counts as well.
int PlainJamChances(const Board& b) {
  int jams = 0;
  for (const Move& m : LegalMoves(b)) {
    Board n = b;
    ApplyMove(n, m);
    Workspace ws;
    jams += Check(n, Config(), ws).outcome == Outcome::Jammed;
  }
  return jams;
}

TEST(Measures, GreedyAndJamChancesAgreeWithCheckingEveryDrop) {
  std::mt19937 rng(5);
  const GearType kinds[] = {GearType::FourDir, GearType::Cross_U_R, GearType::Cross_D_L, GearType::StraightV, GearType::StartghtH, GearType::Block};
  int jamming = 0, mixed = 0;
  for (int round = 0; round < 45; ++round) {
    Board b(4 + static_cast<int>(rng() % 2), 4);
    std::vector<std::size_t> cells(b.CellCount());
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = i;
    std::shuffle(cells.begin(), cells.end(), rng);
    // Every third board starts jammed: a StartghtH between two Starts of one colour.
    if (round % 3 == 0) {
      for (int x = 0; x < 3; ++x) b.SetPiece({x, 0}, x == 1 ? GearType::StartghtH : GearType::Start);
      // Takes the three filled cells out of the shuffled list so that later pieces cannot
      // overwrite them. At least 13 cells remain, and at most 8 are used below.
      std::erase_if(cells, [&](std::size_t c) { return b.PieceAt(c) != GearType::None; });
    }
    std::size_t next = 0;
    b.SetPieceAt(cells[next++], GearType::Start);
    if (rng() % 2 == 0) b.SetPieceAt(cells[next++], GearType::Start);
    b.SetPieceAt(cells[next++], GearType::End);
    for (int i = 0; i < 5; ++i) b.SetPieceAt(cells[next++], kinds[rng() % 6]);
    const int par = Solve(b, Config()).par;
    // Skips boards that are unsolvable (-1) or already won (0).
    if (par <= 0) continue;
    SCOPED_TRACE(Text(b));
    const double greedy = Greedy(b, par, Config());
    EXPECT_DOUBLE_EQ(greedy, PlainGreedy(b, par));
    EXPECT_EQ(Greedy(b, par, Config()), greedy) << "the same runs every time";
    const int jams = JamChances(b, Config());
    EXPECT_EQ(jams, PlainJamChances(b));
    jamming += jams > 0;
    // Counts the boards where some runs win and others do not, the ones on which the random picks
    // decide.
    mixed += greedy > 0 && greedy < 1;
  }
  // These floors fail the test if the random boards stop showing jams or mixed results, since the
  // comparisons above would then prove little.
  EXPECT_GT(jamming, 5);
  EXPECT_GT(mixed, 5);
}

TEST(Measures, TheGreedyPlayerKeepsTheGearThatTurnsWhenTheWinNeedsItGone) {
  // Dropping the F in the gap turns 1 End and 2 gears; no other drop reaches the End, so every run
  // takes it.
  EXPECT_EQ(Greedy(Draw({"S.E", "F.."}), 1, Config()), 1.0) << "the winning drop is the best drop";
  EXPECT_EQ(Greedy(Draw({"SFE"}), 0, Config()), 1.0) << "won as it stands";
  // The corner beside the Start turns; taking it away turns nothing, so the lookahead player
  // never does, and only moves the StartghtH about. The win: corner out, StartghtH in.
  const Board trap = Draw({"S3E", "..H"});
  ASSERT_EQ(PlainSearch::Run(trap, Config()).par, 2);
  EXPECT_EQ(Greedy(trap, 2, Config()), 0.0);
  // With no checks allowed the result is -1, which cannot be mistaken for the 0 of a player who
  // never wins.
  EXPECT_EQ(Greedy(trap, 2, Config(), 0), -1.0) << "past the bound on checks";
}

TEST(Measures, JudgeLevelGivesTheVerdictAndTheMeasures) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, locked;
    Verdict verdict;
    int par;
  };
  const Case cases[] = {
      {"solved", {"S.E", "F.."}, {}, Verdict::Solved, 1},
      {"won before a move", {"SFE"}, {}, Verdict::WonAtStart, 0},
      {"nothing turns without a Start", {"F.E"}, {}, Verdict::NoStart, -1},
      {"cannot be won", {"S.E", "V.."}, {}, Verdict::Unsolvable, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const LevelVerdict v = JudgeLevel(Draw(c.rows, c.locked), Config());
    EXPECT_EQ(v.verdict, c.verdict) << ToString(v.verdict);
    EXPECT_EQ(v.par, c.par);
  }
  // Two Starts whose drives meet: the StartghtH between them jams (its wheels turn against each
  // other, the Starts both clockwise).
  const Board jams = Draw({"S.S", "F..", "H.E"});
  const LevelVerdict v = JudgeLevel(jams, Config());
  ASSERT_EQ(v.verdict, Verdict::Solved);
  EXPECT_EQ(v.jamChances, PlainJamChances(jams));
  EXPECT_GT(v.jamChances, 0);
  // The plain search keeps its answers in a set, so wins that share a key count once.
  EXPECT_EQ(v.answers, static_cast<int>(PlainSearch::Run(jams, Config()).answers.size()));
  EXPECT_DOUBLE_EQ(v.difficulty, Difficulty(v.par, v.answers, v.greedy, v.jamChances));
  EXPECT_FALSE(v.solution.empty());

  JudgeOptions few;
  few.maxStates = 1;
  EXPECT_EQ(JudgeLevel(jams, Config(), few).verdict, Verdict::GaveUp);
  // The flag is up before the call, and the options hold only its address, so it has to outlive
  // the call.
  std::atomic<bool> cancel{true};
  JudgeOptions cancelled;
  cancelled.cancel = &cancel;
  EXPECT_EQ(JudgeLevel(Draw({"S.....E", "FFFFFF."}), Config(), cancelled).verdict, Verdict::Cancelled);
}

// Past the first line, each comparison changes one argument and checks only which side is larger,
// so the weights may change while the order holds.
TEST(Measures, DifficultyGrowsWithMovesGreedyMissesAndFallsWithAnswers) {
  EXPECT_DOUBLE_EQ(Difficulty(1, 1, 1.0, 0), 1.0) << "one forced move";
  EXPECT_GT(Difficulty(4, 1, 0.0, 0), Difficulty(4, 1, 0.5, 0));
  EXPECT_GT(Difficulty(4, 1, 0.5, 3), Difficulty(4, 1, 0.5, 0));
  EXPECT_GT(Difficulty(4, 1, 0.5, 0), Difficulty(4, 2, 0.5, 0));
  EXPECT_GT(Difficulty(4, 1000, 0.0, 0), 0.0);
}

}  // namespace
