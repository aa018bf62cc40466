// SPDX-License-Identifier: MIT
// Whether a process has ended (TERMINATED or CANCELLED) and only waits for the manager to act
// on it. The library's processes do nothing in an Update that finds them ended: advancing
// further could overwrite a cancellation with TERMINATED (running the completion work of a
// cancelled process) or tell listeners a value past the end.
#pragma once
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

inline bool HasEnded(const Process& process) {
  const ProcessState state = process.State();
  return state == ProcessState::TERMINATED || state == ProcessState::CANCELLED;
}

// t / duration, with a duration of 0 or less counting as already complete (1) rather than
// dividing by zero.
inline float Portion(float t, float duration) { return duration > 0 ? t / duration : 1.0f; }

// One pass of a run with a start delay and a duration: t advances by dt; while delaying, t
// reaching the delay ends the delay and starts the run from 0 (the excess is dropped, nothing
// shows this pass); afterwards t reaching the duration terminates the process. True when the
// run shows its value this pass.
inline bool StepDelayedRun(Process& process, float& t, float dt, bool& isDelaying, float delay, float duration) {
  t += dt;
  if (isDelaying) {
    if (t >= delay) {
      t = 0;
      isDelaying = false;
    }
    return false;
  }
  if (t >= duration) {
    process.Terminate();
    return false;
  }
  return true;
}

}  // namespace Korvane::Core::Runtime::Process
