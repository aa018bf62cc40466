// SPDX-License-Identifier: MIT
#include "platform/transform_curve.h"

#include <algorithm>

#include "platform/scene.h"

namespace Engine {

// Samples a keyframed curve and writes the value to one transform property. Apply gets the value
// from Evaluate, whose binary search needs keys in ascending time; ResolvePath turns a curve's
// path into a transform that can serve as the target.
Vec3 TransformCurve::Evaluate(float t) const {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key strictly after t; the one before it starts the segment.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  // The early returns put t strictly between the end keys, so hi is neither begin nor end.
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (span <= 0.0f || interpolation == CurveInterpolation::Constant) return lo->value;
  float u = (t - lo->time) / span;
  if (interpolation == CurveInterpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return lo->value + (hi->value - lo->value) * u;
}

void TransformCurve::Apply(Transform& target, float t) const {
  // Evaluate would give the zero vector here, which would overwrite the property.
  if (keys.empty()) return;
  const Vec3 v = Evaluate(t);
  switch (property) {
    case TransformProperty::LocalPosition:
      target.localPosition(v);
      break;
    case TransformProperty::LocalEulerAngles:
      target.localEulerAngles(v);
      break;
    case TransformProperty::LocalScale:
      target.localScale(v);
      break;
  }
}

Transform* ResolvePath(Transform* root, const std::string& path) {
  if (!root) return nullptr;
  if (path.empty()) return root;
  return root->Find(path);
}

}  // namespace Engine
