// SPDX-License-Identifier: MIT
// Scales a node from one local scale to another over a duration (the pattern of
// Vector3InterpolateProcess), writing each value to the node's local scale. A transform that is
// gone cancels the process (logged "count down Cancel"): nothing is written and no completion
// action runs.
#pragma once
#include "core/process/vector3_interpolate_process.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Process {

class TransformScaleProcess : public Vector3InterpolateProcess {
 public:
  TransformScaleProcess() = default;

  using Vector3InterpolateProcess::SetInfo;
  // The base SetInfo with the two scales, then stores the transform.
  void SetInfo(Engine::Transform* _transform, const Engine::Vec3& _fromScale, const Engine::Vec3& _toScale,
               float _duration, float _delay, const Engine::AnimationCurve* _easeCurve,
               CompletedAction _onCompletedAction);

  void TimeUpdated() override;

 protected:
  Engine::Ref<Engine::Transform> transform;
};

}  // namespace Korvane::Core::Runtime::Process
