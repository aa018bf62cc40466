// SPDX-License-Identifier: MIT
// Phone or tablet, from the screen's pixels and dots per inch (Engine::Screen).
#pragma once
#include "core/utils/device_type.h"

namespace Korvane::Core::Runtime::Utils {

class DeviceUtils {
 public:
  DeviceUtils() = delete;

  // Tablet when the long side over the short side is below 1.6 and the diagonal is above
  // 6.5 inches; Phone otherwise. A screen that reports no dpi has no known diagonal: Phone.
  static DeviceType GetDeviceType();

 private:
  // The screen diagonal in inches; 0 when the dpi is unknown (0 or less).
  static float DeviceDiagonalSizeInInches();
};

}  // namespace Korvane::Core::Runtime::Utils
