// SPDX-License-Identifier: MIT
// The Android display figures, read once through the Android bridge when the class is first
// used. Off Android nothing is read and every figure is 0.
#pragma once
#include <cstdint>

namespace Korvane::Core::Runtime::Utils {

class DisplayMetricsAndroid {
 public:
  static float Density();
  static std::int32_t DensityDPI();
  static std::int32_t HeightPixels();
  static std::int32_t WidthPixels();
  static float ScaledDensity();
  static float XDPI();
  static float YDPI();

  // True when the diagonal in pixels over DensityDPI is above 6.6 (inches); false while the
  // density is unknown (0), as it is off Android.
  static bool IsTablet();

 protected:
  DisplayMetricsAndroid() = default;

  static void Density(float value) { density_ = value; }
  static void DensityDPI(std::int32_t value) { densityDPI_ = value; }
  static void HeightPixels(std::int32_t value) { heightPixels_ = value; }
  static void WidthPixels(std::int32_t value) { widthPixels_ = value; }
  static void ScaledDensity(float value) { scaledDensity_ = value; }
  static void XDPI(float value) { xdpi_ = value; }
  static void YDPI(float value) { ydpi_ = value; }

  // Makes the next use read the figures again (tests; a changed display).
  static void ForgetInitialisation() { initialised_ = false; }

 private:
  static void EnsureInitialised();
  // Zeroes the figures, then on Android reads them from a new android.util.DisplayMetrics. A
  // bridge error leaves the class uninitialised, so the next use tries again.
  static void Initialise();

  static inline bool initialised_ = false;
  static inline float density_ = 0;
  static inline std::int32_t densityDPI_ = 0;
  static inline std::int32_t heightPixels_ = 0;
  static inline std::int32_t widthPixels_ = 0;
  static inline float scaledDensity_ = 0;
  static inline float xdpi_ = 0;
  static inline float ydpi_ = 0;
};

}  // namespace Korvane::Core::Runtime::Utils
