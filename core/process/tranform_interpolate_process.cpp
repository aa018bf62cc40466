// SPDX-License-Identifier: MIT
#include "core/process/tranform_interpolate_process.h"

#include <algorithm>

#include "core/process/process_ended.h"
#include "core/utils/vector3_utils.h"

namespace Korvane::Core::Runtime::Process {

// Places the node by total elapsed time, not by its current position, so anything else that moves
// it between passes is overwritten.
void TranformInterpolateProcess::SetInfo(Engine::Transform* _transform, const Engine::Vec3& _startPosition,
                                         const Engine::Vec3& _endPosition, float _speed) {
  movetransform = _transform;
  startPos = _startPosition;
  endPos = _endPosition;
  speed = _speed;
  journeyLength = Korvane::Core::Runtime::Utils::Vector3Utils::FastDistance(startPos, endPos);
  timer = 0;
}

void TranformInterpolateProcess::Update(float dt) {
  if (HasEnded(*this)) return;
  Engine::Transform* target = movetransform.get();
  if (target == nullptr) {
    Cancel();
    return;
  }
  timer += dt;
  distCovered = timer * speed;
  // With equal ends and a zero time step the division would be 0 / 0, a NaN that never passes the
  // end test below. A path of 10 at speed 4 gives 0.4 after one second.
  fracJourney = journeyLength > 0 ? distCovered / journeyLength : 1.0f;
  target->position(startPos + (endPos - startPos) * std::clamp(fracJourney, 0.0f, 1.0f));
  // Ends only after the write above, because OnTerminate places nothing.
  if (fracJourney >= 1) Terminate();
}

void TranformInterpolateProcess::Pause(bool) {}

void TranformInterpolateProcess::OnBegin() {}

void TranformInterpolateProcess::OnTerminate() {}

}  // namespace Korvane::Core::Runtime::Process
