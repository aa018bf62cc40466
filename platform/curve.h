// SPDX-License-Identifier: MIT
// An easing curve that a designer sets: keyframes (time, value), evaluated by interpolating
// between the two keys around a time, linearly, smoothly (smoothstep: the curve is flat at
// every key) or holding the earlier key (the interpolation modes of the transform curves).
// Before the first key it holds the first key's value, after the last the last one's;
// a curve without keys evaluates to 0, a curve with one key to that key's value.
//
// A plain value: copy it freely. Evaluate allocates nothing.
#pragma once
#include <vector>

#include "platform/transform_curve.h"

namespace Engine {

// One key of a curve of numbers (Keyframe is the key of a curve of vectors).
struct FloatKeyframe {
  float time = 0;
  float value = 0;
  friend bool operator==(const FloatKeyframe&, const FloatKeyframe&) = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time, and of keys with equal times the last one given
  // is kept.
  explicit AnimationCurve(std::vector<FloatKeyframe> keys, CurveInterpolation interpolation = CurveInterpolation::Linear);

  // From (timeStart, valueStart) to (timeEnd, valueEnd) in a straight line.
  static AnimationCurve Linear(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);
  // The same two keys, slow at both ends.
  static AnimationCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1, float valueEnd = 1);
  // Always `value`.
  static AnimationCurve Constant(float value);

  float Evaluate(float time) const;

  // Inserts a key in time order; a key at the same time as an existing one replaces its value.
  // Returns the index of the key.
  int AddKey(float time, float value);
  const std::vector<FloatKeyframe>& keys() const { return keys_; }
  CurveInterpolation interpolation() const { return interpolation_; }
  void interpolation(CurveInterpolation mode) { interpolation_ = mode; }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  std::vector<FloatKeyframe> keys_;
  CurveInterpolation interpolation_ = CurveInterpolation::Linear;
};

}  // namespace Engine
