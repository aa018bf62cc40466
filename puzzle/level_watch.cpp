// SPDX-License-Identifier: MIT
#include "puzzle/level_watch.h"

#include "platform/memory.h"

void LevelWatch::Watch(const Rules::Board& board, bool onWorker) {
  if (watched_ && *watched_ == board) return;
  // Recorded before the job starts, so repeated calls with an unchanged board do not restart the
  // judging.
  watched_ = board;
  Rules::JudgeOptions o;
  o.maxStates = kMaxStates;
  o.maxChecks = kMaxChecks;
  o.maxMemory = Engine::MemoryBudget();
  job_.Start(
      [board, o](const std::atomic<bool>& cancel) mutable {
        // The flag belongs to the job, so it can only be set once the work runs.
        o.cancel = &cancel;
        // The rule's outcome is all the judging reads: no offset table.
        static const GameConfiguration kNoTables;
        return Outcome{board, Rules::JudgeLevel(board, kNoTables, o)};
      },
      onWorker);
  // Without a worker the job is already done, so its verdict is available on return.
  Poll();
}

bool LevelWatch::Poll() {
  std::optional<Outcome> o = job_.Take();
  if (!o) return false;
  last_ = std::move(*o);
  return true;
}

const Rules::LevelVerdict* LevelWatch::VerdictOf(const Rules::Board& board) const {
  return last_ && last_->board == board ? &last_->verdict : nullptr;
}

void LevelWatch::Reset() {
  job_.Cancel();
  // Forgotten too, or watching the same board again would return early without a verdict.
  watched_.reset();
  last_.reset();
}
