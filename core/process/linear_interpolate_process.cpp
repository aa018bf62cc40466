// SPDX-License-Identifier: MIT
#include "core/process/linear_interpolate_process.h"

#include <cmath>

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process {

LinearInterpolateProcess::LinearInterpolateProcess(float start, float end, float speed, float _epsilon)
    : start(start), end(end), speed(speed), epsilon(_epsilon), current_(start) {}

LinearInterpolateProcess::TimeUpdateHandle LinearInterpolateProcess::AddTimeUpdateCallback(OnTimeUpdate callback) {
  return TimeUpdateCallback.Add(std::move(callback));
}

bool LinearInterpolateProcess::RemoveTimeUpdateCallback(TimeUpdateHandle handle) {
  return TimeUpdateCallback.Remove(handle);
}

void LinearInterpolateProcess::Update(float dt) {
  if (HasEnded(*this)) return;
  // The distance is tested before moving, so arrival is noticed one pass later. From 0 to 1 at
  // speed 4, dt 0.1 and epsilon 0.25, Current goes 0.4, 0.8, and the third pass ends the run. The
  // window spans twice epsilon, so a step no longer than that cannot jump over it.
  if (std::fabs(current_ - end) > epsilon) {
    current_ += speed * dt;
    TimedUpdate();
  } else {
    Terminate();
  }
}

void LinearInterpolateProcess::Pause(bool) {}

// Current is not rewound: relaunched after a finished run, it still equals the end unless the
// caller sets it first.
void LinearInterpolateProcess::OnBegin() {}

void LinearInterpolateProcess::OnTerminate() {
  current_ = end;
  TimedUpdate();
}

void LinearInterpolateProcess::TimedUpdate() { TimeUpdateCallback.Invoke(current_); }

}  // namespace Korvane::Core::Runtime::Process
