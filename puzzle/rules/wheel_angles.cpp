// SPDX-License-Identifier: MIT
#include "puzzle/rules/wheel_angles.h"

#include <cmath>

// Step for step the engine's Quat::AngleAxis, Quat::operator*, Quat::Euler and
// Quat::EulerAngles (platform/math.cpp): the same operations in the same order give the same
// bits, signed zeros included.
namespace Rules {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

struct Axis {
  float x, y, z;
};

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

WheelRotation AngleAxis(float degrees, Axis axis) {
  const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const Axis n = l > 1e-5f ? Axis{axis.x / l, axis.y / l, axis.z / l} : Axis{0, 0, 0};
  const float h = degrees * kDegToRad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

WheelRotation Multiply(const WheelRotation& a, const WheelRotation& o) {
  return {a.w * o.x + a.x * o.w + a.y * o.z - a.z * o.y,
          a.w * o.y - a.x * o.z + a.y * o.w + a.z * o.x,
          a.w * o.z + a.x * o.y - a.y * o.x + a.z * o.w,
          a.w * o.w - a.x * o.x - a.y * o.y - a.z * o.z};
}
}  // namespace

WheelRotation FromEuler(const Euler& e) {
  // z first, then x, then y: q = qy * qx * qz. A flat wheel's turn is qz alone (the engine
  // works out qx and qy and drops them; they change nothing).
  const WheelRotation qz = AngleAxis(e.z, {0, 0, 1});
  if (e.x == 0 && e.y == 0) return qz;
  const WheelRotation qx = AngleAxis(e.x, {1, 0, 0});
  const WheelRotation qy = AngleAxis(e.y, {0, 1, 0});
  return Multiply(Multiply(qy, qx), qz);
}

Euler ToEuler(const WheelRotation& q) {
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  if (sinX > 1.0f) sinX = 1.0f;
  if (sinX < -1.0f) sinX = -1.0f;
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.9999f) {
    // Looking straight up or down: y and z turn about the same axis; all of it goes in y.
    ex = std::asin(sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0.0f;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

}  // namespace Rules
