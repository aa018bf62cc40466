// SPDX-License-Identifier: MIT
// What the two whole-second countdowns (CountDownProcess, CountDownProcessPause) share: their
// fields, their listeners, the launch, the end and the one-second tick. They differ only in
// how they pause (see their own headers).
#pragma once
#include <cstdint>
#include <functional>

#include "core/process/listener_list.h"
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process::detail {

class CountDownBase : public Process {
 public:
  using OnTimeUpdate = std::function<void(std::int32_t _current)>;
  using TimeUpdateHandle = ListenerList<std::int32_t>::Handle;

  void SetInfo(std::int32_t _startNumber, std::int32_t _endNumber);

  TimeUpdateHandle AddTimeUpdateCallback(OnTimeUpdate callback);
  // False when the handle names no listener of this process.
  bool RemoveTimeUpdateCallback(TimeUpdateHandle handle);

  std::int32_t Current() const { return current_; }
  void Current(std::int32_t value) { current_ = value; }

  // Current is startNumber, the timer and the pause record are cleared, the listeners are told.
  void OnBegin() override;
  // Current is endNumber.
  void OnTerminate() override;

  // Tells every listener Current.
  virtual void TimedUpdate();

 protected:
  CountDownBase() = default;
  CountDownBase(std::int32_t _startNumber, std::int32_t _endNumber) : startNumber(_startNumber), endNumber(_endNumber) {}

  // One pass of the count: the timer grows by dt; the pass in which it reaches one second takes
  // one off Current, tells the listeners and either rewinds the timer (the excess is dropped)
  // or, once Current is at or below endNumber, ends the process. An ended process does nothing.
  void CountSeconds(float dt);

  ListenerList<std::int32_t> TimeUpdateCallback;
  std::int32_t startNumber = 0;
  std::int32_t endNumber = 0;
  // Time since the last tick.
  float timer = 0;
  // The whole seconds that passed during the last pause.
  float pausedDuration = 0;
  // Device-clock time of the last pause, whole seconds since the time utilities' epoch; 0 = none.
  std::uint64_t startPauseTime = 0;

 private:
  std::int32_t current_ = 0;
};

}  // namespace Korvane::Core::Runtime::Process::detail
