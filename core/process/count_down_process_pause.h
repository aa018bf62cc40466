// A whole-second countdown like CountDownProcess, but without wall-clock catch-up: pausing only
// records the flag, and while it is set on iOS the countdown stands still (an update does
// nothing). On every other platform it keeps counting the time steps it is given, paused or not.
#pragma once
#include <cstdint>
#include <functional>

#include "core/process/listener_list.h"
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

class CountDownProcessPause : public Process {
 public:
  using OnTimeUpdate = std::function<void(std::int32_t _current)>;
  using TimeUpdateHandle = ListenerList<std::int32_t>::Handle;

  CountDownProcessPause() = default;
  CountDownProcessPause(std::int32_t _startNumber, std::int32_t _endNumber);

  void SetInfo(std::int32_t _startNumber, std::int32_t _endNumber);

  TimeUpdateHandle AddTimeUpdateCallback(OnTimeUpdate callback);
  // False when the handle names no listener of this process.
  bool RemoveTimeUpdateCallback(TimeUpdateHandle handle);

  std::int32_t Current() const { return current_; }
  void Current(std::int32_t value) { current_ = value; }

  void Update(float dt) override;
  // Stores the flag.
  void Pause(bool isPause) override;
  void OnBegin() override;
  void OnTerminate() override;

  // Tells every listener Current.
  virtual void TimedUpdate();

 protected:
  ListenerList<std::int32_t> TimeUpdateCallback;
  std::int32_t startNumber = 0;
  std::int32_t endNumber = 0;
  float timer = 0;
  // Kept for symmetry with CountDownProcess: reset at launch, never set otherwise.
  float pausedDuration = 0;
  std::uint64_t startPauseTime = 0;
  bool isPause = false;

 private:
  std::int32_t current_ = 0;
};

}  // namespace Korvane::Core::Runtime::Process
