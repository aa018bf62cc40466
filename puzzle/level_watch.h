// SPDX-License-Identifier: MIT
// The level editor's verdict on the board being made, off the frame (puzzle/off_frame_job.h):
// Rules::JudgeLevel on a worker thread on a copy of the board; a new board cancels the judging
// of the last one, so the verdict always follows the latest edit and the frame never waits.
//
//   LevelWatch watch;
//   watch.Watch(board);                       // after every edit; returns at once
//   ... every frame:
//   watch.Poll();
//   if (const auto* v = watch.VerdictOf(board)) ...   // null while it is being judged
#pragma once
#include <optional>

#include "puzzle/off_frame_job.h"
#include "puzzle/rules/measures.h"

class LevelWatch {
 public:
  // Bounds of one verdict: the boards a player makes are judged in well under a second; past
  // them the verdict is GaveUp (too large to make sure of).
  static constexpr std::size_t kMaxStates = 400'000;
  static constexpr std::size_t kMaxChecks = 4'000'000;

  struct Outcome {
    Rules::Board board;
    Rules::LevelVerdict verdict;
  };

  // Judges `board` unless it is the board judged last or being judged. `onWorker` false judges
  // here and now (the headless driver's way: a script reads the verdict on the same frame on
  // any machine).
  void Watch(const Rules::Board& board, bool onWorker = true);
  // Takes a finished verdict in (true when one came); call it every frame.
  bool Poll();
  // The verdict on `board`, when the last one judged is that board; null otherwise.
  const Rules::LevelVerdict* VerdictOf(const Rules::Board& board) const;
  // A board is being judged.
  bool Judging() const { return job_.Running(); }
  // Forgets the verdict and cancels the judging.
  void Reset();
  const std::optional<Outcome>& Last() const { return last_; }

 private:
  OffFrameJob<Outcome> job_;
  std::optional<Rules::Board> watched_;
  std::optional<Outcome> last_;
};
