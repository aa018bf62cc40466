// SPDX-License-Identifier: MIT
// Moves a node in a straight line from one world position to another at a constant speed:
// each pass the node is placed at the fraction (time * speed / path length) of the path, clamped
// to the path, and the pass that reaches the end ends the process. The path length is measured
// once, in SetInfo; a path of length 0 is complete at once. A transform that is gone (or was never
// set) cancels the process (logged "count down Cancel"). Launching, ending and pausing do
// nothing.
#pragma once
#include "core/process/process.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Process {

class TranformInterpolateProcess : public Process {
 public:
  TranformInterpolateProcess() = default;

  // Stores the transform, the two world positions and the speed (units per second), measures the
  // path and rewinds the timer.
  void SetInfo(Engine::Transform* _transform, const Engine::Vec3& _startPosition, const Engine::Vec3& _endPosition,
               float _speed);

  // The zero vector: kept for callers that read it; the process never writes it.
  Engine::Vec3 CurrentPosition() const { return currentPosition_; }

  void Update(float dt) override;
  void Pause(bool isPause) override;
  void OnBegin() override;
  void OnTerminate() override;

 protected:
  Engine::Ref<Engine::Transform> movetransform;
  Engine::Vec3 startPos{};
  Engine::Vec3 endPos{};
  float speed = 0;
  float timer = 0;
  float journeyLength = 0;
  float distCovered = 0;
  float fracJourney = 0;

 private:
  Engine::Vec3 currentPosition_{};
};

}  // namespace Korvane::Core::Runtime::Process
