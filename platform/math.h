// SPDX-License-Identifier: MIT
// Small value types shared by every layer: integer and float vectors, rotations, colours, rectangles.
#pragma once
#include <cmath>
#include <cstdint>

namespace Engine {

struct Vec2i {
  int x = 0;
  int y = 0;
  friend bool operator==(const Vec2i&, const Vec2i&) = default;
  Vec2i operator+(Vec2i o) const { return {x + o.x, y + o.y}; }
  Vec2i operator-(Vec2i o) const { return {x - o.x, y - o.y}; }
};

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  static Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
};

// A rotation as a unit quaternion. Euler angles are in degrees and applied z, then x, then y
// (so a flat piece turning about its own z axis keeps x = y = 0). On screen, clockwise is a
// decrease of z.
struct Quat {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
  friend bool operator==(const Quat&, const Quat&) = default;

  static Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, const Vec3& axis);
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
  Quat operator*(const Quat& o) const;
  Vec3 operator*(const Vec3& v) const;  // rotates v
  Quat Inverse() const { return {-x, -y, -z, w}; }
  // Euler angles in degrees, each in [0, 360).
  Vec3 EulerAngles() const;
  // EulerAngles().z alone (to the last bit), for the draw pass.
  float EulerZ() const;
};

struct ColorRGBA {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend bool operator==(const ColorRGBA&, const ColorRGBA&) = default;
  static constexpr ColorRGBA White() { return {1, 1, 1, 1}; }
  static ColorRGBA Lerp(const ColorRGBA& a, const ColorRGBA& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline float DeltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace Engine
