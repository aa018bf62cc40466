// SPDX-License-Identifier: MIT
// A whole-second countdown like CountDownProcess, but without wall-clock catch-up: pausing only
// records the flag, and while it is set on iOS the countdown stands still (an update does
// nothing). On every other platform it keeps counting the time steps it is given, paused or not.
// pausedDuration and startPauseTime are cleared at launch and never set otherwise.
#pragma once
#include <cstdint>

#include "core/process/count_down_base.h"

namespace Korvane::Core::Runtime::Process {

class CountDownProcessPause : public detail::CountDownBase {
 public:
  CountDownProcessPause() = default;
  CountDownProcessPause(std::int32_t _startNumber, std::int32_t _endNumber) : CountDownBase(_startNumber, _endNumber) {}

  void Update(float dt) override;
  // Stores the flag.
  void Pause(bool pause) override { isPause = pause; }

 protected:
  bool isPause = false;
};

}  // namespace Korvane::Core::Runtime::Process
