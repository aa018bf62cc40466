// SPDX-License-Identifier: MIT
#include "core/process/count_down_base.h"

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process::detail {

// Runs a countdown in whole-second steps: OnBegin loads startNumber, CountSeconds lowers the count
// as time accumulates, and OnTerminate settles it on endNumber. SetInfo does not touch the running
// count, so a new startNumber takes effect at the next OnBegin.
void CountDownBase::SetInfo(std::int32_t _startNumber, std::int32_t _endNumber) {
  startNumber = _startNumber;
  endNumber = _endNumber;
}

CountDownBase::TimeUpdateHandle CountDownBase::AddTimeUpdateCallback(OnTimeUpdate callback) {
  return TimeUpdateCallback.Add(std::move(callback));
}

bool CountDownBase::RemoveTimeUpdateCallback(TimeUpdateHandle handle) { return TimeUpdateCallback.Remove(handle); }

void CountDownBase::OnBegin() {
  timer = 0;
  pausedDuration = 0;
  startPauseTime = 0;
  current_ = startNumber;
  TimeUpdateCallback.Invoke(startNumber);
}

void CountDownBase::CountSeconds(float dt) {
  // Ended (by a resume jump, say): no further tick may go past endNumber.
  if (HasEnded(*this)) return;
  timer += dt;
  if (timer < 1) return;
  --current_;
  TimedUpdate();
  // Listeners have already heard the value tested here: from 3 to 0 they get 3 at the start, then
  // 2, 1 and 0 before Terminate.
  if (current_ > endNumber) {
    timer = 0;
  } else {
    Terminate();
  }
}

void CountDownBase::OnTerminate() { current_ = endNumber; }

void CountDownBase::TimedUpdate() { TimeUpdateCallback.Invoke(current_); }

}  // namespace Korvane::Core::Runtime::Process::detail
