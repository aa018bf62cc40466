// SPDX-License-Identifier: MIT
// A timed process whose value goes in a straight line from a start value to an end value over
// its duration: CurrentValue = startValue + difference * t / duration (not clamped).
#pragma once
#include "core/process/timed_process.h"

namespace Korvane::Core::Runtime::Process {

class InterpolateProcess : public TimedProcess {
 public:
  InterpolateProcess(float duration, float startValue, float endValue)
      : TimedProcess(duration), startValue_(startValue), difference_(endValue - startValue) {}

  float startValue() const { return startValue_; }
  // End value minus start value.
  float difference() const { return difference_; }
  float CurrentValue() const { return startValue_ + difference_ * TimePortion(); }

 private:
  float startValue_;
  float difference_;
};

}  // namespace Korvane::Core::Runtime::Process
