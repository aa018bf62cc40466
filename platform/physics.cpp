// SPDX-License-Identifier: MIT
#include "platform/physics.h"

#include <cmath>
#include <limits>

namespace Engine {

namespace {
Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float Axis(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Distance along the unit direction at which the ray enters the box; false when it misses,
// enters only behind the origin, or starts inside.
bool EnterDistance(const Vec3& origin, const Vec3& dir, const Bounds& b, float& enter) {
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  const Vec3 lo = b.min();
  const Vec3 hi = b.max();
  for (int i = 0; i < 3; ++i) {
    const float o = Axis(origin, i);
    const float d = Axis(dir, i);
    const float mn = Axis(lo, i);
    const float mx = Axis(hi, i);
    if (std::fabs(d) < 1e-12f) {
      // Parallel to this pair of faces: inside the slab or never.
      if (o < mn || o > mx) return false;
      continue;
    }
    float t1 = (mn - o) / d;
    float t2 = (mx - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (tNear < 0.0f) return false;  // starts inside (or the box is behind)
  enter = tNear;
  return true;
}
}  // namespace

bool Bounds::Contains(const Vec3& p) const {
  const Vec3 lo = min();
  const Vec3 hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Bounds BoxCollider::bounds() const {
  const Transform* t = transform();
  return {t->TransformPoint(center), Abs(Vec3::Scale(t->lossyScale(), size)) * 0.5f};
}

Bounds BoxCollider2D::bounds() const {
  const Transform* t = transform();
  const Vec3 s = t->lossyScale();
  return {t->TransformPoint({offset.x, offset.y, 0}), {std::fabs(s.x * size.x) * 0.5f, std::fabs(s.y * size.y) * 0.5f, 0}};
}

namespace Physics {
bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) {
  const float len = ray.direction.Length();
  if (!(len > 0.0f) || !std::isfinite(len) || !(maxDistance >= 0.0f)) return false;
  const Vec3 dir = ray.direction / len;
  BoxCollider* best = nullptr;
  float bestDistance = 0;
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if ((static_cast<unsigned>(layerMask) & (1u << layer)) == 0) continue;
    for (Component* entry : Scene::Registered(Registry::Collider, layer)) {
      auto* c = static_cast<BoxCollider*>(entry);
      if (!c || !c->isActiveAndEnabled()) continue;
      float d = 0;
      if (!EnterDistance(ray.origin, dir, c->bounds(), d) || d > maxDistance) continue;
      // Equal distances go to the box made first, whichever layer it is on.
      if (!best || d < bestDistance || (d == bestDistance && c->creationSequence() < best->creationSequence())) {
        best = c;
        bestDistance = d;
      }
    }
  }
  if (!best) return false;
  hit.collider = best;
  hit.distance = bestDistance;
  hit.point = ray.origin + dir * bestDistance;
  return true;
}
}  // namespace Physics

}  // namespace Engine
