// An easing curve that a designer sets: keyframes (time, value), evaluated by interpolating
// between the two keys around a time, linearly or smoothly (smoothstep: the curve is flat at
// every key). Before the first key it holds the first key's value, after the last the last one's;
// a curve without keys evaluates to 0, a curve with one key to that key's value.
//
// A plain value: copy it freely. Evaluate allocates nothing.
#pragma once
#include <cstdint>
#include <vector>

namespace Engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

enum class CurveInterpolation : std::uint8_t { Linear = 0, Smooth = 1 };

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time, and of keys with equal times the last one given
  // is kept.
  explicit AnimationCurve(std::vector<Keyframe> keys, CurveInterpolation interpolation = CurveInterpolation::Linear);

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
  const std::vector<Keyframe>& keys() const { return keys_; }
  CurveInterpolation interpolation() const { return interpolation_; }
  void interpolation(CurveInterpolation mode) { interpolation_ = mode; }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  std::vector<Keyframe> keys_;
  CurveInterpolation interpolation_ = CurveInterpolation::Linear;
};

}  // namespace Engine
