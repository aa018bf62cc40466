// SPDX-License-Identifier: MIT
#include "core/process/timed_process.h"

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process {

float TimedProcess::TimePortion() const { return Portion(t_, duration_); }

void TimedProcess::Update(float dt) {
  if (HasEnded(*this)) return;
  t_ += dt;
  // With a duration of 1 and steps of 0.4, the third pass reaches 1.2 and ends the run;
  // OnTerminate then pulls t back to 1.
  if (t_ >= duration_) {
    Terminate();
  } else {
    TimeUpdated();
  }
}

void TimedProcess::Pause(bool) {}

// A finished process launched again therefore ends on its first pass.
void TimedProcess::OnBegin() {}

void TimedProcess::OnTerminate() {
  t_ = duration_;
  TimeUpdated();
}

void TimedProcess::TimeUpdated() {}

}  // namespace Korvane::Core::Runtime::Process
