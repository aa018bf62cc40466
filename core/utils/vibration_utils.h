// SPDX-License-Identifier: MIT
// The device vibrator, reached through the Android bridge. The player class, its current
// activity and the "vibrator" system service are looked up once, at the first operation that
// needs them; every operation then calls the named method on the vibrator. Bridge errors (a
// missing method or service) reach the caller as Engine::Android::JavaException.
//
// On the desktop the calls reach the desktop bridge's vibrator, which rumbles a connected game
// controller (see platform/android_bridge.h).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/android_bridge.h"

namespace Korvane::Core::Runtime::Utils {

class VibrationUtils {
 public:
  // What the argument-less Vibrate buzzes for: the platform's "vibrate" needs a duration, and a
  // short tap-like buzz is what a caller without one expects.
  static constexpr std::int64_t DefaultVibrationMilliseconds = 200;

  // "vibrate" with DefaultVibrationMilliseconds.
  static void Vibrate();
  // "vibrate" with the duration as a 64-bit integer.
  static void Vibrate(std::int64_t milliseconds);
  // "vibrate" with the pattern (off, on, off, ... milliseconds) and the index to repeat from
  // (-1: play once), as the platform's vibrator defines them.
  static void Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat);
  // Always true, even on a device without a vibrator.
  static bool HasVibrator();
  static void Cancel();

 protected:
  VibrationUtils() = default;
  // Makes the next operation look the three handles up again (tests; a new bridge).
  static void ForgetInitialisation() { initialised_ = false; }

 private:
  // Always true: the build targets Android.
  static bool isAndroid();
  static Engine::Android::JavaObject Vibrator();

  static inline bool initialised_ = false;
  static inline Engine::Android::JavaObject playerClass{};
  static inline Engine::Android::JavaObject currentActivity{};
  static inline Engine::Android::JavaObject vibrator{};
};

}  // namespace Korvane::Core::Runtime::Utils
