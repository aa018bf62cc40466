// A whole-second countdown from startNumber to endNumber that keeps counting in wall-clock time
// while the application is in the background.
//
// Launching sets Current to startNumber and tells the listeners. Each pass adds the time step to
// a timer; the pass in which it reaches one second decrements Current, tells the listeners and
// either rewinds the timer (the excess is dropped) or, once Current is at or below endNumber,
// ends the process; at the end Current is endNumber. Pausing records the device-clock time in
// whole seconds (Engine::DeviceClock resists changes of the device time); resuming, when a pause
// was recorded, takes the whole seconds since then off Current at once, ending the countdown if
// that reaches endNumber. The jump tells no listener, leaves the timer as it was and keeps the
// recorded pause time.
#pragma once
#include <cstdint>
#include <functional>

#include "core/process/listener_list.h"
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

class CountDownProcess : public Process {
 public:
  using OnTimeUpdate = std::function<void(std::int32_t _current)>;
  using TimeUpdateHandle = ListenerList<std::int32_t>::Handle;

  CountDownProcess() = default;
  CountDownProcess(std::int32_t _startNumber, std::int32_t _endNumber);

  void SetInfo(std::int32_t _startNumber, std::int32_t _endNumber);

  TimeUpdateHandle AddTimeUpdateCallback(OnTimeUpdate callback);
  // False when the handle names no listener of this process.
  bool RemoveTimeUpdateCallback(TimeUpdateHandle handle);

  std::int32_t Current() const { return current_; }
  void Current(std::int32_t value) { current_ = value; }

  void Update(float dt) override;
  void Pause(bool isPause) override;
  void OnBegin() override;
  void OnTerminate() override;

  // Tells every listener Current.
  virtual void TimedUpdate();

 protected:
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

}  // namespace Korvane::Core::Runtime::Process
