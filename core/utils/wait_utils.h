// SPDX-License-Identifier: MIT
// Shared waits for timed routines: one object per value, yielded by every routine that needs it
// (co_await WaitUtils::Wait0p1Sec). WaitForFrame waits until the end of the current frame; the
// others wait that many seconds of game time. They are constants: nobody may change them.
#pragma once
#include "platform/routine.h"

namespace Korvane::Core::Runtime::Utils {

// Gives routines ready-made wait objects to yield, so that a routine picks a duration by name
// instead of building its own. The entries are compile-time constants and hold no progress of any
// one wait, and the deleted constructor leaves the class as a mere scope for them. Each static
// constexpr member is implicitly inline, so the whole program shares one object per entry.
// Changing a value therefore alters the timing of every routine that yields it, and the duration
// that counts is the one in the braces, which the name does not always match exactly.
class WaitUtils {
 public:
  WaitUtils() = delete;

  // Has a type of its own, unlike the entries below, so it cannot stand in where a WaitForSeconds
  // is required.
  static constexpr Engine::WaitForEndOfFrame WaitForFrame{};
  static constexpr Engine::WaitForSeconds Wait0Sec{0.0f};
  static constexpr Engine::WaitForSeconds Wait0p001Sec{0.001f};
  static constexpr Engine::WaitForSeconds Wait0p005Sec{0.005f};
  static constexpr Engine::WaitForSeconds Wait0p01Sec{0.01f};
  static constexpr Engine::WaitForSeconds Wait0p02Sec{0.02f};
  static constexpr Engine::WaitForSeconds Wait0p015Sec{0.015f};
  static constexpr Engine::WaitForSeconds Wait0p03Sec{0.03f};
  static constexpr Engine::WaitForSeconds Wait0p05Sec{0.05f};
  static constexpr Engine::WaitForSeconds Wait0p1Sec{0.1f};
  static constexpr Engine::WaitForSeconds Wait0p12Sec{0.12f};
  static constexpr Engine::WaitForSeconds Wait0p15Sec{0.15f};
  static constexpr Engine::WaitForSeconds Wait0p2Sec{0.2f};
  static constexpr Engine::WaitForSeconds Wait0p25Secs{0.25f};
  static constexpr Engine::WaitForSeconds Wait0p3Sec{0.3f};
  static constexpr Engine::WaitForSeconds Wait0p35Sec{0.35f};
  static constexpr Engine::WaitForSeconds Wait0p4Sec{0.4f};
  static constexpr Engine::WaitForSeconds Wait0p5Sec{0.5f};
  static constexpr Engine::WaitForSeconds Wait0p55Sec{0.55f};
  static constexpr Engine::WaitForSeconds Wait0p6Sec{0.6f};
  // Lasts 0.667 seconds, slightly longer than the name suggests.
  static constexpr Engine::WaitForSeconds Wait0p66Sec{0.667f};
  static constexpr Engine::WaitForSeconds Wait0p7Sec{0.7f};
  static constexpr Engine::WaitForSeconds Wait0p8Sec{0.8f};
  static constexpr Engine::WaitForSeconds Wait0p9Sec{0.9f};
  static constexpr Engine::WaitForSeconds Wait1Sec{1.0f};
  static constexpr Engine::WaitForSeconds Wait1p1Sec{1.1f};
  static constexpr Engine::WaitForSeconds Wait1p2Sec{1.2f};
  // Lasts 1.333 seconds, not 1.3; a routine timed against exactly 1.3 seconds would run 33
  // milliseconds late.
  static constexpr Engine::WaitForSeconds Wait1p3Sec{1.333f};
  static constexpr Engine::WaitForSeconds Wait1p4Sec{1.4f};
  static constexpr Engine::WaitForSeconds Wait1p5Sec{1.5f};
  static constexpr Engine::WaitForSeconds Wait1p533Sec{1.533f};
  static constexpr Engine::WaitForSeconds Wait1p6Sec{1.6f};
  static constexpr Engine::WaitForSeconds Wait1p7Sec{1.7f};
  static constexpr Engine::WaitForSeconds Wait1p8Sec{1.8f};
  static constexpr Engine::WaitForSeconds Wait1p9Sec{1.9f};
  static constexpr Engine::WaitForSeconds Wait2Secs{2.0f};
  static constexpr Engine::WaitForSeconds Wait3Secs{3.0f};
  static constexpr Engine::WaitForSeconds Wait3p5Secs{3.5f};
  static constexpr Engine::WaitForSeconds Wait4Secs{4.0f};
  static constexpr Engine::WaitForSeconds Wait4p1Sec{4.1f};
  static constexpr Engine::WaitForSeconds Wait4p65Secs{4.65f};
  static constexpr Engine::WaitForSeconds Wait5Secs{5.0f};
  static constexpr Engine::WaitForSeconds Wait8Secs{8.0f};
  // The one timed entry whose name carries no number: 80 milliseconds.
  static constexpr Engine::WaitForSeconds Text{0.08f};
};

}  // namespace Korvane::Core::Runtime::Utils
