// SPDX-License-Identifier: MIT
#include "core/process/transform_interpolate_process.h"

namespace Korvane::Core::Runtime::Process {

// Adds a scene target to the base's interpolation: the base keeps the timing, easing and
// completion action, and calls TimeUpdated on moving passes and once more at the end.
void TransformInterpolateProcess::SetInfo(Engine::Transform* _transform, const Engine::Vec3& _fromPos,
                                          const Engine::Vec3& _toPos, float _duration, bool _isWorldInterpolate,
                                          float _delay, const Engine::AnimationCurve* _easeCurve,
                                          CompletedAction _onCompletedAction) {
  Vector3InterpolateProcess::SetInfo(_fromPos, _toPos, _duration, _delay, _easeCurve, std::move(_onCompletedAction));
  transform = _transform;
  isWorldInterpolate = _isWorldInterpolate;
}

void TransformInterpolateProcess::TimeUpdated() {
  Engine::Transform* target = transform.get();
  if (target == nullptr) {
    // When this happens in the final call from the base's OnTerminate, the cancelled state is what
    // makes it skip the completion action.
    Cancel();
    return;
  }
  Vector3InterpolateProcess::TimeUpdated();
  if (isWorldInterpolate) {
    target->position(curVector3);
  } else {
    target->localPosition(curVector3);
  }
}

}  // namespace Korvane::Core::Runtime::Process
