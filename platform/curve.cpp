// SPDX-License-Identifier: MIT
#include "platform/curve.h"

#include <algorithm>
#include <cstddef>

namespace Engine {

// Every key goes through AddKey instead of being copied in bulk, because Evaluate's binary search
// needs keys_ sorted with no two equal times.
AnimationCurve::AnimationCurve(std::vector<FloatKeyframe> keys, CurveInterpolation interpolation)
    : interpolation_(interpolation) {
  keys_.reserve(keys.size());
  for (const FloatKeyframe& k : keys) AddKey(k.time, k.value);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}}, CurveInterpolation::Linear);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}}, CurveInterpolation::Smooth);
}

// One key is enough: Evaluate returns its value before it looks at the time or the mode.
AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value}}); }

int AnimationCurve::AddKey(float time, float value) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                             [](const FloatKeyframe& k, float t) { return k.time < t; });
  // The search stops at the first key not earlier than `time`, so an equal one can only be here.
  if (it != keys_.end() && it->time == time) {
    it->value = value;
  } else {
    // Inserting may move the storage; the returned iterator keeps the index below valid.
    it = keys_.insert(it, FloatKeyframe{time, value});
  }
  return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_.front().value;
  // Written so that a NaN time takes the first key's value.
  if (!(time > keys_.front().time)) return keys_.front().value;
  // Equality must stop here too, or upper_bound would give end() and `*next` would be invalid.
  if (time >= keys_.back().time) return keys_.back().value;
  // keys_.front().time < time < keys_.back().time: there is a pair around `time`.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const FloatKeyframe& k) { return t < k.time; });
  const FloatKeyframe& b = *next;
  const FloatKeyframe& a = *(next - 1);
  if (interpolation_ == CurveInterpolation::Constant) return a.value;
  // a.time <= time < b.time, so the divisor is above zero.
  float u = (time - a.time) / (b.time - a.time);
  // Keys (0, 10) and (4, 30) at time 1: u = 0.25 becomes 0.15625, giving 13.125 instead of 15.
  if (interpolation_ == CurveInterpolation::Smooth) u = u * u * (3 - 2 * u);
  return a.value + (b.value - a.value) * u;
}

}  // namespace Engine
