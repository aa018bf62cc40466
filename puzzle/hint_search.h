// SPDX-License-Identifier: MIT
// A hint's search off the frame (puzzle/off_frame_job.h): the solver (Rules::Solve) runs on a
// worker thread on its own copy of the board, bounded in states and with a cancel flag; the
// frame asks, without ever waiting, whether it has finished.
//
//   HintSearch search;
//   search.Start(gc.CurrentBoard(), config);   // returns at once
//   ... every frame:
//   if (auto r = search.Take()) ...            // nothing while it runs
//   search.Cancel();                           // the board changed: the answer is of no use
#pragma once
#include <memory>
#include <optional>

#include "puzzle/off_frame_job.h"
#include "puzzle/rules/solver.h"

class HintSearch {
 public:
  // Networks a hint may meet (the search keeps only its path: a few kilobytes at any board);
  // past it the hint gives up.
  static constexpr std::size_t kMaxStates = 500'000;

  struct Outcome {
    Rules::SolveStatus status = Rules::SolveStatus::GaveUp;
    // Gave up because memory ran out: the search ended, the game goes on.
    bool outOfMemory = false;
    int par = -1;
    // The first move of a shortest solution (none when won as it stands, or not solved).
    std::optional<Rules::Move> next;
    // The board it was asked about.
    Rules::Board board;
  };

  // Starts a search of `board` (copied). `config` must outlive the search: hand it in through a
  // shared pointer. `options` (tests) overrides the bounds; its cancel flag is the search's own.
  // With `onWorker` false the search runs here and now, and Take has its outcome at once: the
  // headless driver's way, so that a script's hint lands on the same frame on any machine.
  void Start(const Rules::Board& board, std::shared_ptr<const GameConfiguration> config, Rules::SolveOptions options = {},
             bool onWorker = true);
  // Abandons the running search (its result will not be read).
  void Cancel() { job_.Cancel(); }
  // Whether a search was started and its outcome has not been taken, nor the search cancelled.
  bool Running() const { return job_.Running(); }
  // The finished search's outcome, once: nothing while it runs, when none was started, and on
  // every call after the one that took it.
  std::optional<Outcome> Take() { return job_.Take(); }

 private:
  OffFrameJob<Outcome> job_;
};
