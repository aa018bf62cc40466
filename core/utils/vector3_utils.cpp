// SPDX-License-Identifier: MIT
#include "core/utils/vector3_utils.h"

#include <cmath>

namespace Korvane::Core::Runtime::Utils {

float Vector3Utils::FastDistance(const Engine::Vec3& start, const Engine::Vec3& end) {
  const float dx = start.x - end.x;
  const float dy = start.y - end.y;
  const float dz = start.z - end.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Vector3Utils::FastLerp(const Engine::Vec3& start, const Engine::Vec3& end, float percent, Engine::Vec3& result) {
  // Each component is read right before it is written, so result may alias start or end.
  result.x = start.x + (end.x - start.x) * percent;
  result.y = start.y + (end.y - start.y) * percent;
  result.z = start.z + (end.z - start.z) * percent;
}

}  // namespace Korvane::Core::Runtime::Utils
