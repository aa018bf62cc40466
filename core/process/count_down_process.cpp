#include "core/process/count_down_process.h"

#include "core/process/process_ended.h"
#include "core/utils/time_utils.h"
#include "platform/clock.h"

namespace Korvane::Core::Runtime::Process {

using Korvane::Core::Runtime::Utils::TimeUtils;

CountDownProcess::CountDownProcess(std::int32_t _startNumber, std::int32_t _endNumber)
    : startNumber(_startNumber), endNumber(_endNumber) {}

void CountDownProcess::SetInfo(std::int32_t _startNumber, std::int32_t _endNumber) {
  startNumber = _startNumber;
  endNumber = _endNumber;
}

CountDownProcess::TimeUpdateHandle CountDownProcess::AddTimeUpdateCallback(OnTimeUpdate callback) {
  return TimeUpdateCallback.Add(std::move(callback));
}

bool CountDownProcess::RemoveTimeUpdateCallback(TimeUpdateHandle handle) { return TimeUpdateCallback.Remove(handle); }

void CountDownProcess::OnBegin() {
  timer = 0;
  pausedDuration = 0;
  startPauseTime = 0;
  current_ = startNumber;
  TimeUpdateCallback.Invoke(startNumber);
}

void CountDownProcess::Update(float dt) {
  // Ended by a resume jump: no further tick may go past endNumber.
  if (HasEnded(*this)) return;
  timer += dt;
  if (timer < 1) return;
  --current_;
  TimedUpdate();
  if (current_ > endNumber) {
    timer = 0;
  } else {
    Terminate();
  }
}

void CountDownProcess::OnTerminate() { current_ = endNumber; }

void CountDownProcess::Pause(bool isPause) {
  if (isPause) {
    startPauseTime = TimeUtils::ConvertToTimeInSecond(Engine::DeviceClock::Now());
    return;
  }
  if (startPauseTime == 0) return;
  const std::uint64_t now = TimeUtils::ConvertToTimeInSecond(Engine::DeviceClock::Now());
  // The device clock does not go back; a negative difference (a test clock, say) counts as 0.
  std::int64_t k = static_cast<std::int64_t>(now - startPauseTime);
  if (k < 0) k = 0;
  pausedDuration = static_cast<float>(k);
  if (static_cast<std::int64_t>(current_) - k <= endNumber) {
    current_ = endNumber;
    Terminate();
  } else {
    current_ = static_cast<std::int32_t>(current_ - k);
  }
}

void CountDownProcess::TimedUpdate() { TimeUpdateCallback.Invoke(current_); }

}  // namespace Korvane::Core::Runtime::Process
