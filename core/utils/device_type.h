// SPDX-License-Identifier: MIT
// The kind of device the game runs on, as DeviceUtils tells it from the screen.
#pragma once
#include <cstdint>

namespace Korvane::Core::Runtime::Utils {

enum class DeviceType : std::int32_t {
  Phone = 0,
  Tablet = 1,
};

}  // namespace Korvane::Core::Runtime::Utils
