// SPDX-License-Identifier: MIT
// Trail renderer: a fading ribbon behind a moving object.
//
// Every frame (Animate phase, after everything that moves objects) the trail records its
// object's world position when it has moved at least minVertexDistance since the last recorded
// point; each point lives `time` seconds. The ribbon runs from the object (startWidth,
// startColor) to the oldest point (endWidth, endColor), both blended by a point's age, and is
// tinted by the material colour. Points live in world space: moving the object draws the trail
// behind it. An inactive or disabled trail neither records nor ages. The points are a ring of maxPoints preallocated on wake-up (the oldest point gives
// way when it is full), so recording and drawing never allocate.
#pragma once
#include <vector>

#include "platform/render.h"
#include "platform/step_list.h"

namespace Engine {

class TrailRenderer : public Renderer {
  ENGINE_COMPONENT(TrailRenderer)
 public:
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer&) = default;
  ~TrailRenderer() override;

  float time = 0.5f;  // seconds a point lives
  float startWidth = 0.2f;
  float endWidth = 0.0f;
  ColorRGBA startColor{ColorRGBA::White()};
  ColorRGBA endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;
  bool emitting = true;  // records new points; the old ones still expire when false
  int maxPoints = 256;

  // Removes every point.
  void Clear();
  // Recorded points, oldest first, in world space.
  int positionCount() const { return count_; }
  Vec3 GetPosition(int index) const;
  // Seconds since the point was recorded.
  float GetAge(int index) const;

  // Expires old points and records the object's position; the frame does this every frame.
  void Step(float dt);

  void Draw(Canvas& canvas) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Point {
    Vec3 position{};
    double birth = 0;
  };
  const Point& At(int index) const;  // 0 = oldest
  void EnsureRing();

  std::vector<Point> ring_;
  int head_ = 0;  // index of the oldest point in ring_
  int count_ = 0;
  double clock_ = 0;
  Vec3 last_{};  // the last recorded position
  bool hasLast_ = false;
  detail::StepMembership membership_;
};

}  // namespace Engine
