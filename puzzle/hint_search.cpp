// SPDX-License-Identifier: MIT
#include "puzzle/hint_search.h"

#include <new>

// Packs the search into a job that owns all it needs: a board copy, a share of the config and the
// options. The job returns an Outcome even when memory runs out.
void HintSearch::Start(const Rules::Board& board, std::shared_ptr<const GameConfiguration> config, Rules::SolveOptions options,
                       bool onWorker) {
  // An untouched limit is swapped for the hint's own; a caller passing exactly the solver's
  // default gets the swap too.
  if (options.maxStates == Rules::SolveOptions{}.maxStates) options.maxStates = kMaxStates;
  options.countAnswers = false;
  job_.Start(
      [board, config = std::move(config), options](const std::atomic<bool>& cancel) mutable {
        Outcome outcome;
        outcome.board = board;
        options.cancel = &cancel;
        try {
          const Rules::SolveResult r = Rules::Solve(outcome.board, *config, options);
          outcome.status = r.status;
          outcome.par = r.par;
          outcome.outOfMemory = r.outOfMemory;
          // A board already won is solved with no moves, so front() needs this check.
          if (r.status == Rules::SolveStatus::Solved && !r.moves.empty()) outcome.next = r.moves.front();
        } catch (const std::bad_alloc&) {
          // Anywhere else on the way (the answer's copy): the search gave up all the same.
          outcome.status = Rules::SolveStatus::GaveUp;
          outcome.outOfMemory = true;
          outcome.next.reset();
        }
        return outcome;
      },
      onWorker);
}
