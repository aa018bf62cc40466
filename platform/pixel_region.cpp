// SPDX-License-Identifier: MIT
#include "platform/pixel_region.h"

namespace Engine {

namespace {
// Rectangles this close are merged: one slightly larger repaint costs less than two.
constexpr int kTouch = 4;
// Beyond this share of the screen the whole screen is repainted.
constexpr double kFullShare = 0.6;

bool Near(const PixelRect& a, const PixelRect& b) {
  return a.x0 < b.x1 + kTouch && b.x0 < a.x1 + kTouch && a.y0 < b.y1 + kTouch && b.y0 < a.y1 + kTouch;
}
}  // namespace

void DirtyRegion::Add(const PixelRect& rect) {
  if (full_) return;
  const PixelRect r = rect.Intersection(screen_);
  if (r.empty()) return;
  for (int i = 0; i < count_; ++i)
    if (Near(rects_[i], r)) {
      rects_[i] = rects_[i].Union(r);
      MergeTouching(i);
      if (area() > kFullShare * static_cast<double>(screen_.area())) AddAll();
      return;
    }
  rects_[count_++] = r;
  if (count_ > kMaxRects) {
    // Full: merge the pair whose bounding box wastes the least.
    int bi = 0, bj = 1;
    std::int64_t best = -1;
    for (int i = 0; i < count_; ++i)
      for (int j = i + 1; j < count_; ++j) {
        const std::int64_t waste = rects_[i].Union(rects_[j]).area() - rects_[i].area() - rects_[j].area();
        if (best < 0 || waste < best) {
          best = waste;
          bi = i;
          bj = j;
        }
      }
    rects_[bi] = rects_[bi].Union(rects_[bj]);
    rects_[bj] = rects_[--count_];  // bi < bj, so bi keeps its place
    MergeTouching(bi);
  }
  if (area() > kFullShare * static_cast<double>(screen_.area())) AddAll();
}

void DirtyRegion::MergeTouching(int index) {
  // A grown rectangle may now reach others: fold them in until nothing more touches it.
  for (bool merged = true; merged;) {
    merged = false;
    for (int j = 0; j < count_; ++j) {
      if (j == index || !Near(rects_[index], rects_[j])) continue;
      rects_[index] = rects_[index].Union(rects_[j]);
      rects_[j] = rects_[--count_];
      if (index == count_) index = j;  // the moved entry was the grown one
      merged = true;
      break;
    }
  }
}

PixelRect DirtyRegion::bounds() const {
  PixelRect b;
  for (const PixelRect& r : rects()) b = b.Union(r);
  return b;
}

std::int64_t DirtyRegion::area() const {
  std::int64_t a = 0;
  for (const PixelRect& r : rects()) a += r.area();
  return a;
}

bool DirtyRegion::Contains(const PixelRect& r) const {
  for (const PixelRect& d : rects())
    if (d.x0 <= r.x0 && d.y0 <= r.y0 && d.x1 >= r.x1 && d.y1 >= r.y1) return true;
  return r.empty();
}

bool DirtyRegion::Intersects(const PixelRect& r) const {
  for (const PixelRect& d : rects())
    if (d.Intersects(r)) return true;
  return false;
}

}  // namespace Engine
