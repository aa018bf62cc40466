// SPDX-License-Identifier: MIT
#include "core/process/vector3_interpolate_process.h"

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process {

void Vector3InterpolateProcess::Reset() { t = 0; }

void Vector3InterpolateProcess::SetInfo(const Engine::Vec3& _fromVector3, const Engine::Vec3& _toVector3,
                                        float _duration, float _delay, const Engine::AnimationCurve* _easeCurve,
                                        CompletedAction _onCompletedAction) {
  fromVector3 = _fromVector3;
  toVector3 = _toVector3;
  duration = _duration;
  delay = _delay;
  // Assigning into an engaged optional reuses its key storage when a pooled object is re-armed.
  if (_easeCurve != nullptr) {
    easeCurve = *_easeCurve;
  } else {
    easeCurve.reset();
  }
  onCompletedAction = std::move(_onCompletedAction);
  isDelaying = delay > 0;
  ClearAttached();
}

void Vector3InterpolateProcess::TimeUpdated() {
  float x = Portion(t, duration);
  if (easeCurve) x = easeCurve->Evaluate(x);
  curVector3 = fromVector3 + (toVector3 - fromVector3) * x;
}

void Vector3InterpolateProcess::Update(float dt) {
  if (HasEnded(*this)) return;
  if (StepDelayedRun(*this, t, dt, isDelaying, delay, duration)) TimeUpdated();
}

void Vector3InterpolateProcess::Pause(bool) {}

void Vector3InterpolateProcess::OnBegin() { t = 0; }

void Vector3InterpolateProcess::OnTerminate() {
  t = duration;
  TimeUpdated();
  // A target found gone in TimeUpdated cancelled the process: no completion then.
  if (State() == ProcessState::CANCELLED) return;
  if (onCompletedAction) onCompletedAction();
}

}  // namespace Korvane::Core::Runtime::Process
