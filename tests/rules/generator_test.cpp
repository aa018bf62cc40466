// Random levels built backwards from a won arrangement: what a recipe asks for is what comes out,
// every level kept is solved with its par in the bounds, the same seed gives the same level,
// and the endless boards are all solvable puzzles.
#include <gtest/gtest.h>

#include <map>

#include "draw_board.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/gear_traits.h"

namespace {

using namespace Rules;
using G = GearType;

// Drives the level generator with fixed seeds and checks each board in two ways: cell by cell
// against the numbers the test asked for, and by replaying the returned moves with the game's own
// move rule. One default-built configuration goes into every call that takes one, so building,
// solving and replaying all judge a win by the same tables. The tests also cover calls that must
// yield no level, and the text given for bad recipes.
const GameConfiguration kNoTables;

// Counts movable pieces by kind, either on Normal tiles (`onNormal` true) or on all the other
// tiles. A kind that does not occur has no entry.
std::map<G, int> Kinds(const Board& b, bool onNormal) {
  std::map<G, int> n;
  for (std::size_t c = 0; c < b.CellCount(); ++c)
    if (Traits(b.PieceAt(c)).movable && (b.TileAt(c) == TileType::Normal) == onNormal) ++n[b.PieceAt(c)];
  return n;
}

// Replays the solution; only the last board is won.
::testing::AssertionResult SolvedBy(Board b, const std::vector<Move>& moves) {
  Workspace ws;
  for (std::size_t i = 0; i < moves.size(); ++i) {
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
    // Each wall brings a Locked tile of its own, so 2 asked for and 3 walls make 5.
    EXPECT_EQ(locked, 2 + 3) << "the Locked tiles and the walls";
    // Walls are movable kinds held by their tiles, so they count here too: 5 + 3 = 8.
    EXPECT_EQ(movable, 5 + 3) << "the pieces of the list and the walls";
    // At least, not exactly: a wall may be of a listed kind and raise its count above the
    // recipe's.
    for (const auto& [kind, n] : std::map<G, int>{{G::FourDir, 2}, {G::StraightV, 1}, {G::StartghtH, 1}, {G::Block, 1}})
      EXPECT_GE(kinds[kind], n) << ToString(kind);
    EXPECT_EQ(g->solution.status, SolveStatus::Solved);
    EXPECT_GE(g->solution.par, 3);
    EXPECT_LE(g->solution.par, 5);
    // Solving the finished board afresh shows that the stored par belongs to this very board.
    EXPECT_EQ(g->solution.par, Solve(b, kNoTables).par) << "the verdict is the solver's";
    EXPECT_TRUE(SolvedBy(b, g->solution.moves));
    // The same seed, the same level.
    EXPECT_EQ(Generate(recipe, seed, kNoTables)->board, b);
  }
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
  // Only pieces on Normal tiles are held to the chain kinds; those on Locked tiles are left out of
  // the count.
  for (const auto& [kind, n] : Kinds(g->board, true)) EXPECT_TRUE(kind == G::FourDir || kind == G::StraightV) << ToString(kind);
  EXPECT_TRUE(SolvedBy(g->board, g->solution.moves));

  GeneratorRecipe hopeless;
  hopeless.width = 3;
  hopeless.height = 3;
  hopeless.pieces = {G::FourDir};
  hopeless.minPar = 5;  // one piece: one move at most
  hopeless.attempts = 40;
  EXPECT_FALSE(Generate(hopeless, 1, kNoTables));
  std::atomic<bool> cancel{true};
  // The same recipe and seed gave a level above, so the empty result here comes from the raised
  // flag.
  EXPECT_FALSE(Generate(recipe, 9, kNoTables, &cancel));
}

TEST(Generator, RecipeErrorsSayWhatIsWrong) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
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
  for (const Case& c : cases) {
    // A fresh recipe for each case keeps one edit from leaking into the next, and the check before
    // the edit ties the error to that edit alone.
    GeneratorRecipe s;
    s.pieces = {G::FourDir};
    EXPECT_EQ(RecipeError(s), "") << "the base recipe is sound";
    c.edit(s);
    EXPECT_EQ(RecipeError(s), c.error) << c.why;
  }
}

TEST(Generator, EndlessBoardsAreSolvedPuzzlesTheSameEveryTime) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 1; n <= 24; ++n) numbers.push_back(n);
  // The last number is 2^32: cut to 32 bits it would become 0, so it exercises the full width.
  numbers.insert(numbers.end(), {31, 100, 1000, 4294967296ull});
  for (std::uint64_t n : numbers) {
    SCOPED_TRACE(n);
    const GeneratedLevel g = EndlessLevel(n, kNoTables);
    // Stops the whole test on failure, since the par and the moves mean nothing without a solved
    // status.
    ASSERT_EQ(g.solution.status, SolveStatus::Solved);
    EXPECT_GE(g.solution.par, 2) << "never a board won in one move or before any";
    EXPECT_LE(g.board.width(), 6);
    EXPECT_LE(g.board.height(), 7);
    EXPECT_TRUE(SolvedBy(g.board, g.solution.moves));
    EXPECT_EQ(EndlessLevel(n, kNoTables).board, g.board);
  }
  EXPECT_NE(EndlessLevel(1, kNoTables).board, EndlessLevel(2, kNoTables).board);
}

}  // namespace
