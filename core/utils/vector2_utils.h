// SPDX-License-Identifier: MIT
// Shared 2-D vector constants.
#pragma once
#include "platform/math.h"

namespace Korvane::Core::Runtime::Utils {

class Vector2Utils {
 public:
  Vector2Utils() = delete;
  static constexpr Engine::Vec2 Zero{0, 0};
};

}  // namespace Korvane::Core::Runtime::Utils
