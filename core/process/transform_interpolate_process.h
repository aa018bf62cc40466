// SPDX-License-Identifier: MIT
// Moves a node from one position to another over a duration (the pattern of
// Vector3InterpolateProcess), writing each value to the node's world position, or to its local
// position when isWorldInterpolate is false. Poolable like its base. A transform that is gone
// cancels the process (logged "count down Cancel"): nothing is written and no completion action
// runs.
#pragma once
#include "core/process/vector3_interpolate_process.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Process {

class TransformInterpolateProcess : public Vector3InterpolateProcess {
 public:
  TransformInterpolateProcess() = default;

  using Vector3InterpolateProcess::SetInfo;
  // The base SetInfo with the two positions, then stores the transform and the space.
  void SetInfo(Engine::Transform* _transform, const Engine::Vec3& _fromPos, const Engine::Vec3& _toPos,
               float _duration, bool _isWorldInterpolate, float _delay, const Engine::AnimationCurve* _easeCurve,
               CompletedAction _onCompletedAction);

  void TimeUpdated() override;

 protected:
  Engine::Ref<Engine::Transform> transform;
  bool isWorldInterpolate = false;
};

}  // namespace Korvane::Core::Runtime::Process
