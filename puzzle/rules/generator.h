// SPDX-License-Identifier: MIT
// Random levels, built backwards from a won arrangement so that each is solvable by
// construction, and kept only when the solver agrees and the par reaches the minimum.
//
// One candidate: the Starts and Ends at random cells at least two apart; a random chain of cells
// from each End to a Start or to the chain already laid (and from every further Start to the
// chain), each cell taking a piece of the list whose sockets fit the chain's turns (a FourDir
// fits any, a two-wheel piece only its own two sides); the pieces of the list left over (and the
// Blocks) on other cells; the walls; the Locked tiles; the check must call that arrangement won. Then the
// scramble: some pieces, in a random order, each lifted once to an empty Normal cell (a Block
// likes the cells the chain's pieces left, so that it stands in the way). Played backwards
// that is a solution, so the search finds one; it is kept when its par is within the bounds.
// A piece of the chain on a Locked tile either stands there from the start or was dropped there
// by the solution (its tile is empty at the start).
//
// Everything follows from the seed, with a generator of its own (no std distribution), so the
// same seed gives the same level on every machine and standard library.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/calendar.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/solver.h"

namespace Rules {

struct GeneratorRecipe {
  int width = 4;
  int height = 4;
  // Every movable piece of the level (Blocks included), each on the board at the start.
  std::vector<GearType> pieces;
  // When not empty: the chains take pieces of these kinds, each one of a kind that fits its
  // cell (a FourDir fits any; a cell where chains branch needs one), minChain to maxChain
  // cells of them, and `pieces` are all extra (decoys, Blocks).
  std::vector<GearType> chainKinds;
  int minChain = 1;
  int maxChain = 8;
  int locked = 0;
  // Fixed pieces on Locked tiles, on cells the won arrangement leaves empty and linked to nothing
  // there (gears whose sockets face no neighbour's, or Blocks): they shape a large board without
  // growing its search (every empty Normal cell is a place a piece can go).
  int walls = 0;
  int starts = 1;
  int ends = 1;
  int minPar = 1;
  int maxPar = 9999;
  // Bound of each candidate's search; a candidate whose search gives up is dropped.
  std::size_t maxStates = 200'000;
  // Candidates tried before giving up.
  int attempts = 500;
};

struct GeneratedLevel {
  Board board;
  // The solver's verdict on it (solved, par within the recipe's bounds).
  SolveResult solution;
  // Candidates tried, this one included.
  int attempts = 0;
};

// What is wrong with a recipe (empty when nothing): sizes outside 1 to kMaxLevelSide, counts
// below zero, a piece that is not movable, more pieces than cells, no Start, a par range that is
// empty.
std::string RecipeError(const GeneratorRecipe& recipe);

// The first candidate that passes, from `seed`; empty when none of recipe.attempts did (or the
// cancel flag was raised). The recipe must have no RecipeError.
std::optional<GeneratedLevel> Generate(const GeneratorRecipe& recipe, std::uint64_t seed, const GameConfiguration& config,
                                       const std::atomic<bool>* cancel = nullptr);

// Boards past the last level of a database: board `number` (1 for the first board after the
// last level, 2 for the next, ...) is the same on every run and machine. The boards grow over the
// first 30 numbers (from 4 x 5 to 6 x 7 at most, the least par from 2 to 5), then stay at their
// largest, and the par never falls back below the ramp's. Each board holds the two two-wheel
// kinds its number features (any three boards in a row feature all six), FourDirs on every second
// board and a Block on every third, so that any ten boards in a row hold every movable kind;
// walls (fixed pieces on Locked tiles) take at most 35 % of the cells. Of the candidates that
// pass, the first with one answer is taken, or failing that the one with fewest. Each one is
// solved before it is returned: never a board that cannot be won or is won before a move. Takes a
// few milliseconds (BM_Generate).
GeneratedLevel EndlessLevel(std::uint64_t number, const GameConfiguration& config);

// The daily board of `date`: one generated board per calendar day, from the date alone (the same
// everywhere), a board of the endless ramp's end (its two-wheel kinds that day's turn in the
// cycle). Its place in the level list, its key in the store and its share code are the caller's:
// the date names it.
GeneratedLevel DailyLevel(const CalendarDate& date, const GameConfiguration& config);

}  // namespace Rules
