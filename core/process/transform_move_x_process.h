// SPDX-License-Identifier: MIT
// Moves a node along world x at a constant speed, from start towards end, stopping within 0.2 of
// the end and then snapping to it. y and z stay as they were when the process was made. No
// listener is told. A transform that is gone cancels the process (logged "count down Cancel").
//
// SetInfo re-aims the process and points the speed at the end; the constructor takes the speed
// as given.
#pragma once
#include "core/process/linear_interpolate_process.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Process {

class TransformMoveXProcess : public LinearInterpolateProcess {
 public:
  static constexpr float Epsilon = 0.2f;

  // curPos is the transform's world position now.
  TransformMoveXProcess(Engine::Transform* transform, float start, float end, float speed);

  // Reset(), then start and Current become `start`, the end `end`, and the speed |speed|,
  // negative when start > end.
  void SetInfo(float start, float end);
  // start and Current become the transform's world x now.
  void Reset();

  // Writes Current as the transform's world x.
  void TimedUpdate() override;

 protected:
  Engine::Ref<Engine::Transform> transform;
  // The world position written back.
  Engine::Vec3 curPos;
};

}  // namespace Korvane::Core::Runtime::Process
