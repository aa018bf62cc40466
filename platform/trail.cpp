// SPDX-License-Identifier: MIT
#include "platform/trail.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine {

namespace {
// Records an object's world positions in a ring and draws them as a ribbon of quads in its local
// space. While the trail is listed, a frame hook calls Step, which advances clock_, drops expired
// points at the old end and appends the current position. Draw walks the same ring from newest to
// oldest. Ring arithmetic divides by the ring's size, so EnsureRing has to run first.
detail::StepList<TrailRenderer>& Trails() {
  static auto& list = *new detail::StepList<TrailRenderer>;
  return list;
}

void StepAll(float dt) {
  Trails().ForEach([dt](TrailRenderer* t) { t->Step(dt); });
}

ColorRGBA Multiply(const ColorRGBA& a, const ColorRGBA& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

TrailRenderer::~TrailRenderer() {
  if (membership_.listed) Trails().Remove(this);
}

void TrailRenderer::Awake() { EnsureRing(); }

void TrailRenderer::OnEnable() {
  EnsureRing();
  Trails().EnsureHook(&StepAll, detail::kTrailHookOrder);
  if (!membership_.listed) {
    Trails().Add(this);
    membership_.listed = true;
  }
}

void TrailRenderer::OnDisable() {
  if (membership_.listed) {
    Trails().Remove(this);
    membership_.listed = false;
  }
}

// Applies a changed maxPoints, with 2 as the minimum. Shrinking a ring of 5 points to 3 copies
// indices 2 to 4, the newest, to the front, hence head_ = 0.
void TrailRenderer::EnsureRing() {
  const int want = std::max(2, maxPoints);
  if (static_cast<int>(ring_.size()) == want) return;
  // Keep the newest points that fit, oldest first.
  std::vector<Point> kept;
  const int keep = std::min(count_, want);
  kept.reserve(static_cast<std::size_t>(want));
  for (int i = count_ - keep; i < count_; ++i) kept.push_back(At(i));
  kept.resize(static_cast<std::size_t>(want));
  ring_ = std::move(kept);
  head_ = 0;
  count_ = keep;
}

const TrailRenderer::Point& TrailRenderer::At(int index) const {
  // Wraps past the end: with 4 slots and head_ 3, index 2 lands in slot 1.
  return ring_[static_cast<std::size_t>((head_ + index) % static_cast<int>(ring_.size()))];
}

void TrailRenderer::Clear() {
  if (count_ > 0) Changed();
  head_ = 0;
  count_ = 0;
  // Forgetting the last position lets the next emitting step record a point even if the object has
  // not moved.
  hasLast_ = false;
}

Vec3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("TrailRenderer::GetPosition: index out of range");
  return At(index).position;
}

float TrailRenderer::GetAge(int index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("TrailRenderer::GetAge: index out of range");
  return static_cast<float>(clock_ - At(index).birth);
}

void TrailRenderer::Step(float dt) {
  EnsureRing();
  clock_ += dt;
  if (count_ > 0) Changed();  // its points age (and the oldest go)
  const int n = static_cast<int>(ring_.size());
  // Births ascend from the oldest point, so the first one still young enough ends the loop.
  while (count_ > 0 && clock_ - At(0).birth >= time) {
    head_ = (head_ + 1) % n;
    --count_;
  }
  if (!emitting || !gameObject()) return;
  const Vec3 p = transform()->position();
  // Measured from the last recorded point even once it has expired: an object standing still
  // records nothing.
  if (hasLast_ && (p - last_).Length() < minVertexDistance) return;
  last_ = p;
  hasLast_ = true;
  if (count_ == n) {  // full: the oldest point gives way
    head_ = (head_ + 1) % n;
    --count_;
  }
  // The check above leaves count_ below n, so this slot is free: n 4, head_ 3, count_ 2 gives slot
  // 1.
  ring_[static_cast<std::size_t>((head_ + count_) % n)] = Point{p, clock_};
  ++count_;
  Changed();
}

void TrailRenderer::Draw(Canvas& canvas) {
  if (count_ == 0 || time <= 0) return;
  Transform* t = transform();
  const Vec3 origin = t->position();
  const Quat inv = t->rotation().Inverse();
  const Vec3 s = t->lossyScale();
  // An axis scaled to 0 maps to 0 instead of dividing by zero.
  auto inverse = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
  const Vec3 invScale{inverse(s.x), inverse(s.y), inverse(s.z)};
  auto toLocal = [&](const Vec3& w) { return Vec3::Scale(invScale, inv * (w - origin)); };
  const ColorRGBA tint = color();

  // The ribbon runs from the newest point (the object itself when it has moved on) back to the
  // oldest; u is a point's age as a share of the trail's time.
  struct Node {
    Vec3 local;
    float u;
  };
  auto node = [&](int i) {
    return Node{toLocal(At(i).position), std::clamp(static_cast<float>(clock_ - At(i).birth) / time, 0.0f, 1.0f)};
  };
  Node prev = node(count_ - 1);
  int next = count_ - 2;
  // Starts the ribbon at the local origin, so that it reaches an object which has moved less than
  // minVertexDistance since the last point.
  if (emitting && (origin - At(count_ - 1).position).Length() > 1e-5f) {
    prev = Node{Vec3{}, 0.0f};
    next = count_ - 1;
  }
  for (; next >= 0; --next) {
    const Node cur = node(next);
    const float dx = cur.local.x - prev.local.x;
    const float dy = cur.local.y - prev.local.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Points that coincide in x and y have no direction to build a normal from.
    if (len > 1e-6f) {
      const float nx = -dy / len;
      const float ny = dx / len;
      // Half widths, one for each side of the centre line: widths 0.2 to 0 at u 0.5 give 0.05.
      const float wa = 0.5f * (startWidth + (endWidth - startWidth) * prev.u);
      const float wb = 0.5f * (startWidth + (endWidth - startWidth) * cur.u);
      const ColorRGBA c = Multiply(ColorRGBA::Lerp(startColor, endColor, 0.5f * (prev.u + cur.u)), tint);
      if (c.a > 0 && (wa > 0 || wb > 0)) {
        canvas.BeginPath();
        canvas.MoveTo(prev.local.x + nx * wa, prev.local.y + ny * wa);
        canvas.LineTo(cur.local.x + nx * wb, cur.local.y + ny * wb);
        canvas.LineTo(cur.local.x - nx * wb, cur.local.y - ny * wb);
        canvas.LineTo(prev.local.x - nx * wa, prev.local.y - ny * wa);
        canvas.ClosePath();
        canvas.Fill(c);
      }
    }
    prev = cur;
  }
}

}  // namespace Engine
