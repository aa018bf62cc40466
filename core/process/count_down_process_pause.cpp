#include "core/process/count_down_process_pause.h"

#include "core/process/process_ended.h"
#include "platform/time.h"

namespace Korvane::Core::Runtime::Process {

CountDownProcessPause::CountDownProcessPause(std::int32_t _startNumber, std::int32_t _endNumber)
    : startNumber(_startNumber), endNumber(_endNumber) {}

void CountDownProcessPause::SetInfo(std::int32_t _startNumber, std::int32_t _endNumber) {
  startNumber = _startNumber;
  endNumber = _endNumber;
}

CountDownProcessPause::TimeUpdateHandle CountDownProcessPause::AddTimeUpdateCallback(OnTimeUpdate callback) {
  return TimeUpdateCallback.Add(std::move(callback));
}

bool CountDownProcessPause::RemoveTimeUpdateCallback(TimeUpdateHandle handle) {
  return TimeUpdateCallback.Remove(handle);
}

void CountDownProcessPause::OnBegin() {
  timer = 0;
  pausedDuration = 0;
  startPauseTime = 0;
  current_ = startNumber;
  TimeUpdateCallback.Invoke(startNumber);
}

void CountDownProcessPause::Update(float dt) {
  if (HasEnded(*this)) return;
  if (isPause && Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer) return;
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

void CountDownProcessPause::OnTerminate() { current_ = endNumber; }

void CountDownProcessPause::Pause(bool pause) { isPause = pause; }

void CountDownProcessPause::TimedUpdate() { TimeUpdateCallback.Invoke(current_); }

}  // namespace Korvane::Core::Runtime::Process
