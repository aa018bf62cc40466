// SPDX-License-Identifier: MIT
#include "platform/math.h"

namespace Engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
  Vec3 n = axis.Normalized();
  float h = degrees * kDegToRad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y,
          w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w,
          w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(const Vec3& v) const {
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * w + Vec3::Cross(u, t);
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // z first, then x, then y: q = qy * qx * qz.
  Quat qx = AngleAxis(xDeg, {1, 0, 0});
  Quat qy = AngleAxis(yDeg, {0, 1, 0});
  Quat qz = AngleAxis(zDeg, {0, 0, 1});
  if (xDeg == 0 && yDeg == 0) return qz;
  return qy * qx * qz;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler() for the z-x-y order.
  float sinX = 2.0f * (w * x - y * z);
  if (sinX > 1.0f) sinX = 1.0f;
  if (sinX < -1.0f) sinX = -1.0f;
  float ex, ey, ez;
  if (std::fabs(sinX) > 0.9999f) {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    ex = std::asin(sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0.0f;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {Wrap360(ex * kRadToDeg), Wrap360(ey * kRadToDeg), Wrap360(ez * kRadToDeg)};
}

float Quat::EulerZ() const {
  // EulerAngles().z, the same arithmetic without the other two angles.
  float sinX = 2.0f * (w * x - y * z);
  if (sinX > 1.0f) sinX = 1.0f;
  if (sinX < -1.0f) sinX = -1.0f;
  if (std::fabs(sinX) > 0.9999f) return Wrap360(0.0f * kRadToDeg);
  return Wrap360(std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg);
}

}  // namespace Engine
