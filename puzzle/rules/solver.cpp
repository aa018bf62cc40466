// SPDX-License-Identifier: MIT
// The par is the fewest moves to any won board; the search over networks meets the won boards
// and keeps the cheapest. A network's placed pieces that stand where the start has no piece of
// their kind, and the start's pieces whose cells a piece of another kind took, are each a move
// at least, whatever is added to the network: once that is no less than the best found, the
// networks grown from it are not searched (unless the answers are counted, which need them all).
#include "puzzle/rules/solver.h"

#include <climits>
#include <cstdint>
#include <new>

#include "puzzle/rules/answers.h"
#include "puzzle/rules/arrangement.h"
#include "puzzle/rules/networks.h"

namespace Rules {

std::string_view ToString(SolveStatus status) {
  switch (status) {
    case SolveStatus::Solved: return "solved";
    case SolveStatus::Unsolvable: return "unsolvable";
    case SolveStatus::GaveUp: return "gave up";
    case SolveStatus::Cancelled: return "cancelled";
  }
  return "?";
}

bool IsWon(const Board& board, const GameConfiguration& config, Workspace& workspace) {
  CheckOptions options;
  options.outcomeOnly = true;
  return Check(board, config, workspace, options).outcome == Outcome::Won;
}

std::vector<Move> LegalMoves(const Board& board) {
  std::vector<Move> moves;
  std::vector<Cell> empty;
  for (std::size_t i = 0; i < board.CellCount(); ++i)
    if (board.PieceAt(i) == GearType::None) empty.push_back(board.CellAt(i));
  for (std::size_t i = 0; i < board.CellCount(); ++i) {
    if (!Liftable(board.PieceAt(i), board.TileAt(i))) continue;
    for (const Cell& to : empty) moves.push_back({board.CellAt(i), to});
  }
  return moves;
}

namespace {

// The steps the ways of standing the pieces left may take, per network the search may meet
// (PlacementBudget): only boards with few empty cells spend them.
constexpr std::size_t kPlacementStepsPerState = 256;

PlacementBudget Budget(const SolveOptions& options) {
  const std::size_t steps = options.maxStates > SIZE_MAX / kPlacementStepsPerState ? SIZE_MAX : options.maxStates * kPlacementStepsPerState;
  return PlacementBudget(steps, options.cancel);
}

// No piece can move (none lifts, or no cell is empty: a move keeps the number of empty cells):
// the board stays as it is.
bool Frozen(const Board& board) {
  bool lifts = false, empty = false;
  for (std::size_t i = 0; i < board.CellCount() && !(lifts && empty); ++i) {
    lifts = lifts || Liftable(board.PieceAt(i), board.TileAt(i));
    empty = empty || board.PieceAt(i) == GearType::None;
  }
  return !(lifts && empty);
}

SolveResult Search(const Board& board, const GameConfiguration& config, const SolveOptions& options) {
  SolveResult r;
  r.states = 1;
  Workspace ws;
  if (IsWon(board, config, ws)) {
    r.status = SolveStatus::Solved;
    r.par = 0;
    if (options.countAnswers) r.answers = 1;
    if (options.listAnswers) r.answerKeys = {AnswerKey(board, config, ws)};
    return r;
  }
  if (Frozen(board)) {
    r.status = SolveStatus::Unsolvable;
    return r;
  }
  NetworkSearch search(board);
  PlacementBudget budget = Budget(options);
  std::optional<AnswerCount> answers;
  if (options.countAnswers) answers.emplace(board, config, options);
  int best = INT_MAX;
  Board cheapest, won;
  std::size_t nextProgress = options.progressEvery;
  auto visit = [&](const NetworkSearch& s) {
    if (s.Won()) {
      const int cost = CheapestWonBoard(s, won, budget);
      if (budget.Cut()) return NetworkSearch::Step::Stop;
      if (cost >= 0 && cost < best) {
        best = cost;
        cheapest = won;
      }
      if (answers) answers->Meet(s, won, cost);
    }
    if (options.progress && options.progressEvery > 0 && s.nodes() >= nextProgress) {
      while (nextProgress <= s.nodes()) nextProgress += options.progressEvery;
      options.progress({s.nodes(), options.maxStates, s.done()});
    }
    const bool allNeeded = answers && !answers->Full() && !answers->OutOfRoom();
    if (!allNeeded && std::max(s.Wrong(), s.Displaced()) >= best) return NetworkSearch::Step::Prune;
    return NetworkSearch::Step::Grow;
  };
  const NetworkSearch::Outcome outcome = search.Run(visit, options.maxStates, options.cancel);
  r.states = search.nodes();
  const bool cancelled = options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
  if (outcome == NetworkSearch::Outcome::Cancelled || (budget.Cut() && cancelled)) {
    r.status = SolveStatus::Cancelled;
    return r;
  }
  if (outcome == NetworkSearch::Outcome::Bound || budget.Cut()) {
    r.status = SolveStatus::GaveUp;
    r.placementsCut = budget.Cut();
    return r;
  }
  if (best == INT_MAX) {
    r.status = SolveStatus::Unsolvable;
    return r;
  }
  r.status = SolveStatus::Solved;
  r.par = best;
  r.moves = ShortestMoves(board, cheapest);
  if (answers) {
    answers->Settle();
    if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
      r = SolveResult{};
      r.status = SolveStatus::Cancelled;
      return r;
    }
    r.answers = answers->Count();
    r.answersAtLeast = answers->AtLeast();
    if (options.listAnswers) r.answerKeys = answers->Keys();
  }
  return r;
}

}  // namespace

SolveResult Solve(const Board& board, const GameConfiguration& config, const SolveOptions& options) {
  try {
    return Search(board, config, options);
  } catch (const std::bad_alloc&) {
    SolveResult r;
    r.status = SolveStatus::GaveUp;
    r.outOfMemory = true;
    return r;
  }
}

SolveStatus CanStillWin(const Board& board, const GameConfiguration& config, const SolveOptions& options) {
  try {
    Workspace ws;
    if (IsWon(board, config, ws)) return SolveStatus::Solved;
    if (Frozen(board)) return SolveStatus::Unsolvable;
    NetworkSearch search(board);
    PlacementBudget budget = Budget(options);
    bool found = false;
    Board won;
    auto visit = [&](const NetworkSearch& s) {
      if (s.Won() && CheapestWonBoard(s, won, budget) >= 0) {
        found = true;
        return NetworkSearch::Step::Stop;
      }
      return budget.Cut() ? NetworkSearch::Step::Stop : NetworkSearch::Step::Grow;
    };
    const NetworkSearch::Outcome outcome = search.Run(visit, options.maxStates, options.cancel);
    if (budget.Cut())
      return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed) ? SolveStatus::Cancelled : SolveStatus::GaveUp;
    switch (outcome) {
      case NetworkSearch::Outcome::Done: return found ? SolveStatus::Solved : SolveStatus::Unsolvable;
      case NetworkSearch::Outcome::Bound: return SolveStatus::GaveUp;
      case NetworkSearch::Outcome::Cancelled: return SolveStatus::Cancelled;
    }
  } catch (const std::bad_alloc&) {
  }
  return SolveStatus::GaveUp;
}

std::optional<Move> NextMove(const Board& board, const GameConfiguration& config, SolveOptions options) {
  options.countAnswers = false;
  const SolveResult r = Solve(board, config, options);
  if (r.status != SolveStatus::Solved || r.moves.empty()) return std::nullopt;
  return r.moves.front();
}

}  // namespace Rules
