// SPDX-License-Identifier: MIT
#include "core/process/transform_scale_process.h"

namespace Korvane::Core::Runtime::Process {

// Feeds the base's interpolated vector to a node's local scale, while the base decides when
// TimeUpdated runs and when the process ends.
void TransformScaleProcess::SetInfo(Engine::Transform* _transform, const Engine::Vec3& _fromScale,
                                    const Engine::Vec3& _toScale, float _duration, float _delay,
                                    const Engine::AnimationCurve* _easeCurve, CompletedAction _onCompletedAction) {
  Vector3InterpolateProcess::SetInfo(_fromScale, _toScale, _duration, _delay, _easeCurve, std::move(_onCompletedAction));
  transform = _transform;
}

void TransformScaleProcess::TimeUpdated() {
  Engine::Transform* target = transform.get();
  if (target == nullptr) {
    Cancel();
    return;
  }
  // Must come before the write, since it computes curVector3 from the current time; otherwise the
  // node would get the previous pass's scale.
  Vector3InterpolateProcess::TimeUpdated();
  target->localScale(curVector3);
}

}  // namespace Korvane::Core::Runtime::Process
