// SPDX-License-Identifier: MIT
#include "core/utils/vibration_utils.h"

#include <string>

namespace Korvane::Core::Runtime::Utils {

bool VibrationUtils::isAndroid() { return true; }

Engine::Android::JavaObject VibrationUtils::Vibrator() {
  if (!initialised_) {
    auto& bridge = Engine::Android::Current();
    playerClass = bridge.FindClass(Engine::Android::kPlayerClass);
    currentActivity = bridge.GetStaticObject(playerClass, "currentActivity");
    vibrator = bridge.CallObject(currentActivity, "getSystemService", {std::string("vibrator")});
    // Set only after all three lookups have succeeded: if one throws, the flag stays false and the
    // next operation tries again from the start.
    initialised_ = true;
  }
  return vibrator;
}

void VibrationUtils::Vibrate() { Vibrate(DefaultVibrationMilliseconds); }

void VibrationUtils::Vibrate(std::int64_t milliseconds) {
  // The bridge is fetched afresh for each call while the vibrator handle is kept from the first
  // lookup, so after a change of bridge ForgetInitialisation must run before the next operation.
  if (isAndroid()) Engine::Android::Current().Call(Vibrator(), "vibrate", {milliseconds});
}

void VibrationUtils::Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat) {
  if (isAndroid()) Engine::Android::Current().Call(Vibrator(), "vibrate", {pattern, repeat});
}

// Answers without touching the bridge, so it triggers no lookup.
bool VibrationUtils::HasVibrator() { return isAndroid(); }

void VibrationUtils::Cancel() {
  if (isAndroid()) Engine::Android::Current().Call(Vibrator(), "cancel");
}

}  // namespace Korvane::Core::Runtime::Utils
