#include "core/process/tranform_interpolate_process.h"

#include <algorithm>
#include <cmath>

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process {

namespace {
// Straight-line distance, summed x, y, z in 32-bit floats.
float FastDistance(const Engine::Vec3& start, const Engine::Vec3& end) {
  const float dx = start.x - end.x;
  const float dy = start.y - end.y;
  const float dz = start.z - end.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

void TranformInterpolateProcess::SetInfo(Engine::Transform* _transform, const Engine::Vec3& _startPosition,
                                         const Engine::Vec3& _endPosition, float _speed) {
  movetransform = _transform;
  startPos = _startPosition;
  endPos = _endPosition;
  speed = _speed;
  journeyLength = FastDistance(startPos, endPos);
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
  fracJourney = journeyLength > 0 ? distCovered / journeyLength : 1.0f;
  target->position(startPos + (endPos - startPos) * std::clamp(fracJourney, 0.0f, 1.0f));
  if (fracJourney >= 1) Terminate();
}

void TranformInterpolateProcess::Pause(bool) {}

void TranformInterpolateProcess::OnBegin() {}

void TranformInterpolateProcess::OnTerminate() {}

}  // namespace Korvane::Core::Runtime::Process
