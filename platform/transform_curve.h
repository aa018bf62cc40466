// SPDX-License-Identifier: MIT
// Keyframed curves of a transform's local position, Euler rotation or scale: the shared
// building block of animation clips (platform/animator.h) and timeline tracks
// (platform/timeline.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace Engine {

class Transform;

enum class TransformProperty : std::uint8_t { LocalPosition, LocalEulerAngles, LocalScale };

// How a curve moves between two keys: straight, eased in and out, or holding the earlier key.
enum class CurveInterpolation : std::uint8_t { Linear, Smooth, Constant };

struct Keyframe {
  float time = 0;
  Vec3 value{};
};

struct TransformCurve {
  TransformCurve() = default;
  TransformCurve(std::string path, TransformProperty property, std::vector<Keyframe> keys,
                 CurveInterpolation interpolation = CurveInterpolation::Linear)
      : path(std::move(path)), property(property), interpolation(interpolation), keys(std::move(keys)) {}

  // The animated object, relative to the root the curve is applied to ("Arm/Hand"); empty
  // means the root itself.
  std::string path;
  TransformProperty property = TransformProperty::LocalPosition;
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  // Ascending times. Before the first key the first value holds, after the last the last.
  // Euler angles are interpolated as plain numbers, so 0 -> 360 is a whole turn.
  std::vector<Keyframe> keys;

  // The value at time t; the zero vector for a curve without keys.
  Vec3 Evaluate(float t) const;
  // Writes the value at time t into the property of target; a curve without keys writes nothing.
  void Apply(Transform& target, float t) const;
  // Time of the last key (0 without keys).
  float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// Resolves a curve path below root: root itself for an empty path, nullptr when nothing is there.
Transform* ResolvePath(Transform* root, const std::string& path);

}  // namespace Engine
