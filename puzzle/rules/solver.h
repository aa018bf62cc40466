// SPDX-License-Identifier: MIT
// The shortest way to win a board. A move takes any piece that lifts to any empty cell, so the
// moves to a given arrangement are not searched but counted (arrangement.h): the solver searches
// the won arrangements instead. Every won board is a driven network that reaches each End
// without a jam, plus the pieces that drive nothing, parked where no driven gear links to them;
// the networks are grown from the Starts one piece at a time, each met once (networks.h), and
// for each won one the cheapest place for the pieces left is worked out. The par is the fewest
// moves to any of them (the path there passes no win: a win on the way would be nearer), and
// the solution is that path.
//
//   Rules::SolveResult r = Rules::Solve(board, config, {});
//   if (r.status == Rules::SolveStatus::Solved) ... r.par, r.moves
//
// With SolveOptions::countAnswers the same search counts the answers (answers.h): the
// essentially different wins a player can reach without passing through another.
//
// Solve keeps nothing between calls and reads nothing global: run it on a worker thread on its
// own copy of the board, with a cancel flag to abandon it (a hint the player no longer waits
// for). Its memory is a few kilobytes for the par; counting answers keeps the answers seen and,
// when a few of them cannot be settled otherwise, searches the boards themselves within
// SolveOptions::maxMemory. Running out of memory anyway (std::bad_alloc) ends the search as
// GaveUp with SolveResult::outOfMemory. The offset tables are not read (only the outcome of a
// check matters here).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/game_configuration.h"

namespace Rules {

enum class SolveStatus : std::uint8_t {
  Solved = 0,      // a shortest solution is in `moves` (none when the board is won as it stands)
  Unsolvable = 1,  // every won arrangement was searched and none is reached: a proof
  GaveUp = 2,      // a bound (networks or memory) was reached before the search could tell
  Cancelled = 3,   // the cancel flag was raised
};
std::string_view ToString(SolveStatus status);

// Where a search stands, for a progress line or bar.
struct SolveProgress {
  std::size_t states = 0;  // networks met so far
  std::size_t maxStates = 0;
  double done = 0;         // about what share of the search is done, 0 to 1
};

// The answers counted to this many; past it a level is anything but tight.
constexpr int kMaxAnswers = 1000;

struct SolveOptions {
  // Networks the search may meet (the fixed one of the Starts included); past it it gives up.
  std::size_t maxStates = 2'000'000;
  // Bytes the answer count may keep (the answers seen, and the boards of its last resort);
  // past it it gives up on the answers. Callers pass what the process may use
  // (Engine::MemoryBudget in the game and the level tool).
  std::size_t maxMemory = std::size_t{256} << 20;
  // Read at every network met (and every few thousand steps of the work within one, and of
  // the answers' last resort); true stops the search soon after.
  const std::atomic<bool>* cancel = nullptr;
  // Called every `progressEvery` networks, on the searching thread.
  std::function<void(const SolveProgress&)> progress;
  std::size_t progressEvery = 4096;
  // Also count the answers (SolveResult::answers); the search then meets every won network,
  // not only those that could lower the par.
  bool countAnswers = false;
  // Answers no quick proof settles are settled by searching the boards reachable without a win
  // (bounded by maxStates and maxMemory). Off, they stay open (answersAtLeast): for tests.
  bool settleAnswers = true;
  // With countAnswers: also list them (SolveResult::answerKeys).
  bool listAnswers = false;
};

struct SolveResult {
  SolveStatus status = SolveStatus::GaveUp;
  // Moves of a shortest solution; -1 unless solved (0: won as it stands).
  int par = -1;
  // One shortest solution, in play order (the same one for the same board, every run).
  std::vector<Move> moves;
  // Networks met (a search that answers at the start meets one).
  std::size_t states = 0;
  // Gave up because memory ran out (std::bad_alloc), not at a bound.
  bool outOfMemory = false;
  // Gave up in the ways of standing the pieces a won network leaves (a board with few empty
  // cells): their bound grows with maxStates.
  bool placementsCut = false;
  // With countAnswers and solved: the answers, up to kMaxAnswers (1 when won as it stands).
  int answers = -1;
  // Only a lower bound: some answers could not be settled within the bounds, or kMaxAnswers
  // were found.
  bool answersAtLeast = false;
  // With listAnswers: each answer counted as its Rules::AnswerKey (answers.h), in order.
  std::vector<std::string> answerKeys;
};

// Searches `board` as it stands. Never throws for a board the level reader accepts; a board of
// no cells is won (nothing jams and there is no End).
SolveResult Solve(const Board& board, const GameConfiguration& config, const SolveOptions& options = {});

// The first move of a shortest solution (a hint): empty when the board is won already, cannot be
// won, or the search gave up or was cancelled.
std::optional<Move> NextMove(const Board& board, const GameConfiguration& config, SolveOptions options = {});

// Whether `board` can still be won, in however many moves: Solved (yes), Unsolvable (no: a
// drop on a Locked tile took a piece the win needs, or put one where it jams), GaveUp (the
// search met options.maxStates) or Cancelled. Stops at the first won arrangement it can reach.
// For a game that tells a player who trapped themselves to undo or restart.
SolveStatus CanStillWin(const Board& board, const GameConfiguration& config, const SolveOptions& options = {});

// Every legal move of `board`, lifts in board order, each to every empty cell in board order.
std::vector<Move> LegalMoves(const Board& board);

// Won as it stands: nothing jams and every End turns. `workspace` is the check's.
bool IsWon(const Board& board, const GameConfiguration& config, Workspace& workspace);

}  // namespace Rules
