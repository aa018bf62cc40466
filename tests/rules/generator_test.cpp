// SPDX-License-Identifier: MIT
// Random levels built backwards from a won arrangement: what a recipe asks for is what comes out,
// every level kept is solved with its par in the bounds, the same seed gives the same level,
// and the endless boards are all solvable puzzles.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "draw_board.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_code.h"

namespace {

using namespace Rules;
using G = GearType;

// Nothing is filled in here, and the tests below hand it to the generator, the solver and the win
// test alike, also for boards with two-wheel pieces. They therefore compare boards, pars and
// moves, never wheel angles.
const GameConfiguration kNoTables;

// Counts the movable pieces of each kind, either those on Normal tiles or, with `onNormal` false,
// those on the other tiles. Sources and goals are left out either way, and a kind that does not
// occur has no entry.
std::map<G, int> Kinds(const Board& b, bool onNormal) {
  std::map<G, int> n;
  for (std::size_t c = 0; c < b.CellCount(); ++c)
    if (Traits(b.PieceAt(c)).movable && (b.TileAt(c) == TileType::Normal) == onNormal) ++n[b.PieceAt(c)];
  return n;
}

// Replays the solution; only the last board is won.
::testing::AssertionResult SolvedBy(Board b, const std::vector<Move>& moves) {
  // The board came in by value, so the moves are played on a copy and the caller can go on
  // comparing its own.
  Workspace ws;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    // Tested before every move, the first included: a board that is won as dealt fails at move 0,
    // and a solution with a move to spare fails at that move.
    if (IsWon(b, kNoTables, ws)) return ::testing::AssertionFailure() << "won before move " << i;
    if (!ApplyMove(b, moves[i])) return ::testing::AssertionFailure() << "move " << i << " refused";
  }
  if (!IsWon(b, kNoTables, ws)) return ::testing::AssertionFailure() << "not won: " << DrawBoard::Text(b);
  return ::testing::AssertionSuccess();
}

TEST(Generator, ALevelHasThePiecesTilesAndParItsRecipeAsksFor) {
  GeneratorRecipe recipe;
  recipe.width = 5;
  recipe.height = 4;
  recipe.pieces = {G::FourDir, G::FourDir, G::StraightV, G::StartghtH, G::Block};
  recipe.locked = 2;
  recipe.walls = 3;
  recipe.starts = 1;
  recipe.ends = 2;
  recipe.minPar = 3;
  recipe.maxPar = 5;
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // ASSERT, not EXPECT, because the level is dereferenced right after; a failure ends the whole
    // test, not just this seed.
    const auto g = Generate(recipe, seed, kNoTables);
    ASSERT_TRUE(g) << "no level";
    const Board& b = g->board;
    EXPECT_EQ(b.width(), 5);
    EXPECT_EQ(b.height(), 4);
    int starts = 0, ends = 0, locked = 0, movable = 0;
    std::map<G, int> kinds;
    for (std::size_t c = 0; c < b.CellCount(); ++c) {
      starts += b.PieceAt(c) == G::Start;
      ends += b.PieceAt(c) == G::End;
      locked += b.TileAt(c) == TileType::Locked;
      if (Traits(b.PieceAt(c)).movable) {
        ++movable;
        ++kinds[b.PieceAt(c)];
      }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 2);
    // A wall is a movable piece on a Locked tile, so the three walls count here and again among
    // the movable pieces below: 5 Locked tiles, 8 movable pieces.
    EXPECT_EQ(locked, 2 + 3) << "the Locked tiles and the walls";
    EXPECT_EQ(movable, 5 + 3) << "the pieces of the list and the walls";
    // At least, not exactly: the counts include the walls, and a wall may be of a listed kind. Two
    // FourDirs asked for can come out as up to five.
    for (const auto& [kind, n] : std::map<G, int>{{G::FourDir, 2}, {G::StraightV, 1}, {G::StartghtH, 1}, {G::Block, 1}})
      EXPECT_GE(kinds[kind], n) << ToString(kind);
    EXPECT_EQ(g->solution.status, SolveStatus::Solved);
    EXPECT_GE(g->solution.par, 3);
    EXPECT_LE(g->solution.par, 5);
    // Solves the finished board again from scratch, so the par that came with the level must hold
    // for the board as it stands.
    EXPECT_EQ(g->solution.par, Solve(b, kNoTables).par) << "the verdict is the solver's";
    EXPECT_TRUE(SolvedBy(b, g->solution.moves));
    // The same seed, the same level.
    EXPECT_EQ(Generate(recipe, seed, kNoTables)->board, b);
  }
  // Both seeds gave a level in the loop above, or its ASSERT would have left the test before this
  // line.
  EXPECT_NE(Generate(recipe, 1, kNoTables)->board, Generate(recipe, 2, kNoTables)->board);
}

TEST(Generator, ChainKindsFitTheirCellsAndASpecThatCannotBeMetGivesNothing) {
  GeneratorRecipe recipe;
  recipe.width = 4;
  recipe.height = 4;
  recipe.chainKinds = {G::FourDir, G::StraightV};
  recipe.minChain = 3;
  recipe.maxChain = 5;
  recipe.minPar = 2;
  const auto g = Generate(recipe, 9, kNoTables);
  ASSERT_TRUE(g);
  // Only pieces on Normal tiles are held to the two chain kinds; whatever stands on a Locked tile
  // is not looked at.
  for (const auto& [kind, n] : Kinds(g->board, true)) EXPECT_TRUE(kind == G::FourDir || kind == G::StraightV) << ToString(kind);
  EXPECT_TRUE(SolvedBy(g->board, g->solution.moves));

  GeneratorRecipe hopeless;
  hopeless.width = 3;
  hopeless.height = 3;
  hopeless.pieces = {G::FourDir};
  hopeless.minPar = 5;  // one piece: one move at most
  hopeless.attempts = 40;
  EXPECT_FALSE(Generate(hopeless, 1, kNoTables));
  // Set before the call. The recipe and seed are those that gave a level above, so the empty
  // result can only come from the flag.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(Generate(recipe, 9, kNoTables, &cancel));
}

TEST(Generator, RecipeErrorsSayWhatIsWrong) {
  struct Case {
    const char* why;
    void (*edit)(GeneratorRecipe&);
    std::string error;
  };
  const Case cases[] = {
      {"a board too wide", [](GeneratorRecipe& s) { s.width = 65; }, "the size must be 1 to 64 in each direction"},
      {"no Start", [](GeneratorRecipe& s) { s.starts = 0; }, "a level needs a Start"},
      {"a fixed piece", [](GeneratorRecipe& s) { s.pieces = {G::End}; }, "a piece that cannot be moved: End"},
      {"too many pieces", [](GeneratorRecipe& s) { s.pieces.assign(15, G::FourDir); }, "more pieces than cells"},
      {"par from 0", [](GeneratorRecipe& s) { s.minPar = 0; }, "the par range is empty (the least par is 1: a level is never won before a move)"},
      {"a Block in a chain", [](GeneratorRecipe& s) { s.chainKinds = {G::Block}; }, "a kind that cannot be part of a chain: Block"},
      {"walls below zero", [](GeneratorRecipe& s) { s.walls = -1; }, "a count below zero"},
  };
  // Each case edits a fresh recipe, so one error cannot hide behind another, and the check before
  // the edit shows that the message comes from the edit alone.
  for (const Case& c : cases) {
    GeneratorRecipe s;
    s.pieces = {G::FourDir};
    EXPECT_EQ(RecipeError(s), "") << "the base recipe is sound";
    c.edit(s);
    EXPECT_EQ(RecipeError(s), c.error) << c.why;
  }
}

// The least par of endless board n: it climbs over the first 30 boards and stays.
int LeastPar(std::uint64_t n) { return 2 + static_cast<int>(3 * std::min<std::uint64_t>(n, 30) / 30); }

TEST(Generator, EndlessBoardsClimbHoldEveryKindAndAreTheSameEveryTime) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 1; n <= 40; ++n) numbers.push_back(n);
  for (std::uint64_t n = 1000; n < 1010; ++n) numbers.push_back(n);
  // 2 to the power of 32, the first number that no longer fits in 32 bits.
  numbers.push_back(4294967296ull);
  // Filled board by board in the loop and read at the end, when runs of ten are put together.
  std::map<std::uint64_t, std::set<G>> kinds;
  for (std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    const GeneratedLevel g = EndlessLevel(n, kNoTables);
    ASSERT_EQ(g.solution.status, SolveStatus::Solved);
    // The integer division makes the ramp climb in steps: at least 2 for boards 1 to 9, 3 for 10
    // to 19, 4 for 20 to 29 and 5 from board 30 on.
    EXPECT_GE(g.solution.par, LeastPar(n)) << "the par never falls back below the ramp's";
    EXPECT_LE(g.board.width(), 6);
    EXPECT_LE(g.board.height(), 7);
    int walls = 0;
    for (std::size_t c = 0; c < g.board.CellCount(); ++c) {
      walls += g.board.PieceAt(c) != G::None && g.board.TileAt(c) == TileType::Locked && Traits(g.board.PieceAt(c)).movable;
      // Only pieces the player can lift count towards the variety asked for below; a kind present
      // just as a wall does not.
      if (Liftable(g.board.PieceAt(c), g.board.TileAt(c))) kinds[n].insert(g.board.PieceAt(c));
    }
    // Multiplied out to stay in whole numbers: on a full 6 x 7 board, 40 * 42 = 1680, so 16 walls
    // pass (1600) and 17 do not (1700).
    EXPECT_LE(walls * 100, 40 * static_cast<int>(g.board.CellCount())) << "walls take at most 40 % of the cells";
    EXPECT_TRUE(SolvedBy(g.board, g.solution.moves));
    EXPECT_EQ(EndlessLevel(n, kNoTables).board, g.board);
    const CodeReading shared = ReadLevelCode(LevelCode(g.board));
    EXPECT_TRUE(shared.board && *shared.board == g.board) << "its code reads back as the same board";
  }
  EXPECT_NE(EndlessLevel(1, kNoTables).board, EndlessLevel(2, kNoTables).board);
  // Any ten boards in a row hold every movable kind.
  for (std::uint64_t first : {1ull, 11ull, 21ull, 31ull, 1000ull}) {
    std::set<G> seen;
    // Each run must lie wholly within `numbers`: for a board that was not generated, `kinds[n]`
    // would quietly add an empty set.
    for (std::uint64_t n = first; n < first + 10; ++n) seen.insert(kinds[n].begin(), kinds[n].end());
    for (G k : kAllGearTypes)
      if (Traits(k).movable) {
        EXPECT_TRUE(seen.count(k)) << "boards " << first << " to " << first + 9 << " hold no " << ToString(k);
      }
  }
}

TEST(Generator, ADailyBoardIsItsDatesAlone) {
  const CalendarDate day{2025, 3, 14};
  const GeneratedLevel g = DailyLevel(day, kNoTables);
  ASSERT_EQ(g.solution.status, SolveStatus::Solved);
  // Held to the top of the endless ramp, a par of 5, whatever the date.
  EXPECT_GE(g.solution.par, LeastPar(30));
  EXPECT_TRUE(SolvedBy(g.board, g.solution.moves));
  EXPECT_EQ(DailyLevel(*ParseDate("2025-03-14"), kNoTables).board, g.board) << "the same date, the same board";
  EXPECT_NE(DailyLevel({2025, 3, 15}, kNoTables).board, g.board);
  // Same day and month a year later, so the year has to count as well.
  EXPECT_NE(DailyLevel({2026, 3, 14}, kNoTables).board, g.board);
}

TEST(Calendar, DatesParseOnlyWhenTheyAreRealDays) {
  struct Case {
    const char* text;
    std::optional<CalendarDate> date;
  };
  // The leap years cover each part of the rule: 2024 divides by 4, 2000 by 400, while 1900 divides
  // by 100 only and has no 29 February. The rest pin the exact shape: full zero padding, dashes,
  // nothing trailing, no year 0.
  const Case cases[] = {
      {"2025-03-14", CalendarDate{2025, 3, 14}}, {"2024-02-29", CalendarDate{2024, 2, 29}}, {"2000-02-29", CalendarDate{2000, 2, 29}},
      {"0001-01-01", CalendarDate{1, 1, 1}},     {"9999-12-31", CalendarDate{9999, 12, 31}}, {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},              {"2025-04-31", std::nullopt},               {"2025-13-01", std::nullopt},
      {"2025-00-10", std::nullopt},              {"2025-1-01", std::nullopt},                {"25-01-01", std::nullopt},
      {"2025/01/01", std::nullopt},              {"2025-01-01x", std::nullopt},              {"0000-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDate(c.text), c.date);
    if (c.date) {
      // Written back, a date must give the very same text, so the year 1 needs its zeros:
      // 0001-01-01.
      EXPECT_EQ(ToString(*c.date), c.text);
    }
  }
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
  // 1 January 2000 is day 10957; 31 days of January and 29 of February bring it to 11017.
  EXPECT_EQ(DayNumber({2000, 3, 1}), 11017);
  EXPECT_EQ(DayNumber({2024, 3, 1}) - DayNumber({2024, 2, 28}), 2) << "a leap day between";
}

}  // namespace
