// SPDX-License-Identifier: MIT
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

#include "core/process/count_down_base.h"

namespace Korvane::Core::Runtime::Process {

class CountDownProcess : public detail::CountDownBase {
 public:
  CountDownProcess() = default;
  CountDownProcess(std::int32_t _startNumber, std::int32_t _endNumber) : CountDownBase(_startNumber, _endNumber) {}

  void Update(float dt) override { CountSeconds(dt); }
  void Pause(bool isPause) override;
};

}  // namespace Korvane::Core::Runtime::Process
