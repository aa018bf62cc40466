// SPDX-License-Identifier: MIT
// Wheel angles as the engine's transforms keep them. A wheel's turn is stored as a unit
// quaternion built from Euler angles in degrees (applied z, then x, then y) and read back as
// Euler angles each in [0, 360), with single-precision rounding on the way. The rule reads a
// driving wheel's angle back through that round trip before it sets the driven wheel, exactly
// as the scene did when the rule lived on its transforms; these are the same float steps as
// platform/math.cpp, kept here because the rules library stands on no engine (a test in
// tests/game holds both to the same bits).
#pragma once

namespace Rules {

struct Euler {
  float x = 0;
  float y = 0;
  float z = 0;
  friend bool operator==(const Euler&, const Euler&) = default;
};

// A rotation as a unit quaternion, component for component as the engine stores it.
struct WheelRotation {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
  friend bool operator==(const WheelRotation&, const WheelRotation&) = default;
};

WheelRotation FromEuler(const Euler& e);
Euler ToEuler(const WheelRotation& q);
// What a wheel set to `e` reads back as.
inline Euler ReadBack(const Euler& e) { return ToEuler(FromEuler(e)); }

}  // namespace Rules
