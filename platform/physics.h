// SPDX-License-Identifier: MIT
// Box colliders and raycasts.
//
// A BoxCollider is a box given in its object's local space (centre and size). In the world it is
// axis-aligned: its centre goes where the object's transform puts the local centre, its size is
// scaled by the object's world scale, and rotations do not turn it (the pieces that are hit by
// rays - tiles and the drag surface - are never rotated).
//
// Physics::Raycast sees active, enabled BoxColliders whose object's layer is in the layer mask
// (bit `layer`, layers 0 to 31). A ray that starts inside a box does not hit that box, since its
// surface lies behind the start. BoxCollider2D is not seen by raycasts; it only has bounds.
// The scene lists colliders per layer (Scene::Registered), so a raycast looks only at the boxes
// of the layers in its mask, and allocates nothing.
#pragma once
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Engine {

// An axis-aligned box in world units.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size, never negative
  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(const Vec3& p) const;
};

class BoxCollider : public Component {
  ENGINE_COMPONENT(BoxCollider)
 public:
  Vec3 center{};
  Vec3 size{1, 1, 1};
  // The box in the world (see the top of this file).
  Bounds bounds() const;

  Registry registry() const override { return Registry::Collider; }
};

class BoxCollider2D : public Component {
  ENGINE_COMPONENT(BoxCollider2D)
 public:
  Vec2 offset{};
  Vec2 size{1, 1};
  // The rectangle in the world, as bounds with no depth: centre at the object's transform of
  // (offset, 0), extents of the size scaled by the world scale, z extent 0.
  Bounds bounds() const;
};

struct RaycastHit {
  Vec3 point;
  float distance = 0;
  BoxCollider* collider = nullptr;
  Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

namespace Physics {
// Every layer.
inline constexpr int AllLayers = ~0;

// The nearest box the ray enters within maxDistance (measured along the ray's direction, which
// need not be of unit length; a zero direction hits nothing). Boxes at the same distance are
// taken in creation order. On a hit fills `hit` and returns true; otherwise leaves it alone.
bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit);
}  // namespace Physics

}  // namespace Engine
