// The shortest way to win a board: a breadth-first search over boards. A board is its own
// state (pieces of one kind are interchangeable, so two arrangements that look the same are the
// same board); the moves out of a board are every legal lift to every empty cell, and a piece
// dropped on a Locked tile stays there for good. A board is won when nothing jams and every End
// turns (Rules::Check). The search goes layer by layer, so the first won board it meets is at the
// smallest number of moves (the par); it finishes that layer to count every shortest solution.
//
//   Rules::SolveResult r = Rules::Solve(board, config, {});
//   if (r.status == Rules::SolveStatus::Solved) ... r.par, r.moves, r.solutions
//
// Solve keeps nothing between calls and reads nothing global: run it on a worker thread on its
// own copy of the board, with a cancel flag to abandon it (a hint the player no longer waits
// for). The offset tables are not read (only the outcome of a check matters here).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/game_configuration.h"

namespace Rules {

enum class SolveStatus : std::uint8_t {
  Solved = 0,      // a shortest solution is in `moves` (none when the board is won as it stands)
  Unsolvable = 1,  // every board reachable from it was searched and none is won: a proof
  GaveUp = 2,      // a bound (states or memory) was reached before the search could tell
  Cancelled = 3,   // the cancel flag was raised
};
std::string_view ToString(SolveStatus status);

// Where a search stands, for a progress line or bar.
struct SolveProgress {
  std::size_t states = 0;    // distinct boards seen so far
  int depth = 0;             // moves from the start of the boards being expanded
  std::size_t frontier = 0;  // boards at that depth
  std::size_t maxStates = 0;
};

struct SolveOptions {
  // Distinct boards the search may keep (the start included); past it the search gives up.
  std::size_t maxStates = 2'000'000;
  // Bytes the boards may take (a board costs about half a byte per cell that can change, plus
  // some twenty bytes of bookkeeping); past it the search gives up as at maxStates.
  std::size_t maxMemory = std::size_t{512} << 20;
  // Read between boards (and every few thousand moves of one board); true stops the search.
  const std::atomic<bool>* cancel = nullptr;
  // Called each time another `progressEvery` boards have been seen, on the searching thread.
  std::function<void(const SolveProgress&)> progress;
  std::size_t progressEvery = 1000;
  // false: stop at the first won board (par and one solution; `solutions` is then 1). A hint
  // needs no more.
  bool countSolutions = true;
  // Also work out the figures of the boards on shortest solutions (SolveResult::analysis): about
  // one more pass over the boards searched, plus a search from every board one drop on a
  // Locked tile off a shortest solution (each within the bounds left).
  bool analyse = false;
};

// How hard a board is to find one's way through, from the boards that lie on some shortest
// solution ("on the path").
struct SolveAnalysis {
  std::size_t pathBoards = 0;   // distinct boards on some shortest solution (the start and the won ones included)
  double meanMoves = 0;         // legal moves of a board on the path, on average: the branching a player meets
  double meanGoodMoves = 0;     // of those, the moves that stay on a shortest solution
  // -log2 of the chance that a player who picks each move at random among the legal ones
  // follows a shortest solution to its end: the bits of luck the level asks for.
  double randomBits = 0;
  // Boards one move off the path (the move drops a piece on an empty Locked tile) from which the
  // level can no longer be won: the traps that only an undo or a restart gets the player out of.
  std::size_t deadEnds = 0;
  // Such boards whose search gave up at the bounds: neither counted as a trap nor ruled out.
  std::size_t deadEndsUnknown = 0;
};

struct SolveResult {
  SolveStatus status = SolveStatus::GaveUp;
  // Moves of a shortest solution; -1 unless solved (0: won as it stands).
  int par = -1;
  // One shortest solution, in play order (the same one for the same board, every run).
  std::vector<Move> moves;
  // The distinct shortest solutions (sequences of moves; two orders of the same moves are two);
  // saturates at the largest 64-bit value.
  std::uint64_t solutions = 0;
  // Only a lower bound: the bounds were reached while the last layer was being counted.
  bool solutionsAtLeast = false;
  // Distinct boards seen, the start included.
  std::size_t states = 0;
  // Boards whose moves were all tried, and the moves tried from them.
  std::size_t expanded = 0;
  std::size_t movesTried = 0;
  // Moves from the start of the deepest boards seen.
  int depth = 0;
  // When asked for (SolveOptions::analyse) and solved.
  std::optional<SolveAnalysis> analysis;

  // Legal moves per board expanded, on average.
  double Branching() const { return expanded == 0 ? 0.0 : static_cast<double>(movesTried) / static_cast<double>(expanded); }
};

// Searches `board` as it stands. Never throws for a board the level reader accepts; a board of
// no cells is unsolvable unless it is won (it is: nothing jams and there is no End).
SolveResult Solve(const Board& board, const GameConfiguration& config, const SolveOptions& options = {});

// The first move of a shortest solution (a hint): empty when the board is won already, cannot be
// won, or the search gave up or was cancelled. Stops at the first won board it meets.
std::optional<Move> NextMove(const Board& board, const GameConfiguration& config, SolveOptions options = {});

// Whether `board` can still be won, in however many moves: Solved (yes), Unsolvable (no: a
// drop on a Locked tile took a piece the win needs, or put one where it jams), GaveUp (the
// search met options.maxStates) or Cancelled. Much cheaper than Solve when the answer is no:
// while one Normal cell is empty, every arrangement of the movable pieces on Normal tiles
// reaches every other, so it searches the placements that make a driven network, not the
// moves. For a game that tells a player who trapped themselves to undo or restart.
SolveStatus CanStillWin(const Board& board, const GameConfiguration& config, const SolveOptions& options = {});

// Every legal move of `board`, lifts in board order, each to every empty cell in board order:
// the moves the search tries.
std::vector<Move> LegalMoves(const Board& board);

// Won as it stands: nothing jams and every End turns. `workspace` is the check's.
bool IsWon(const Board& board, const GameConfiguration& config, Workspace& workspace);

}  // namespace Rules
