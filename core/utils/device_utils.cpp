// SPDX-License-Identifier: MIT
#include "core/utils/device_utils.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"

namespace Korvane::Core::Runtime::Utils {

// Classifies the screen by shape first and physical size second, using the longer side over the
// shorter so that rotating the device does not change the answer. For example, 1600 x 1200 pixels
// at 200 dpi has a ratio of 1.33 and a diagonal of 10 inches: Tablet.
DeviceType DeviceUtils::GetDeviceType() {
  const float width = static_cast<float>(Engine::Screen::width());
  const float height = static_cast<float>(Engine::Screen::height());
  const float shortSide = std::min(width, height);
  // Keeps a screen with a zero side out of the division below.
  if (shortSide <= 0.0f) return DeviceType::Phone;
  const float aspectRatio = std::max(width, height) / shortSide;
  return aspectRatio < 1.6f && DeviceDiagonalSizeInInches() > 6.5f ? DeviceType::Tablet : DeviceType::Phone;
}

float DeviceUtils::DeviceDiagonalSizeInInches() {
  const float dpi = Engine::Screen::dpi();
  // Written as a negation so that a NaN dpi is caught too, since every comparison with NaN is
  // false.
  if (!(dpi > 0.0f)) return 0.0f;
  const float inchWidth = static_cast<float>(Engine::Screen::width()) / dpi;
  const float inchHeight = static_cast<float>(Engine::Screen::height()) / dpi;
  return std::sqrt(inchWidth * inchWidth + inchHeight * inchHeight);
}

}  // namespace Korvane::Core::Runtime::Utils
