// SPDX-License-Identifier: MIT
// Rectangles of device pixels (x right, y down, origin at the top-left corner) and the region of a
// picture that changed between two frames: a short list of rectangles that the drawing
// repaints and the window uploads.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Engine {

struct PixelRect {
  int x0 = 0;  // left column
  int y0 = 0;  // top row
  int x1 = 0;  // one past the right column
  int y1 = 0;  // one past the bottom row

  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t area() const { return empty() ? 0 : static_cast<std::int64_t>(width()) * height(); }
  bool Intersects(const PixelRect& o) const {
    return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  PixelRect Union(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // Whether every pixel of `o` lies inside (an empty `o` always does).
  bool Contains(const PixelRect& o) const { return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1); }
  PixelRect Intersection(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A region as at most kMaxRects rectangles inside a bounding screen. Adding a rectangle that
// touches one already there merges the two into their bounding box; when the list is full the
// pair whose merge adds the least area is merged. Once the rectangles cover most of the screen
// the region becomes the whole screen (one upload is cheaper than many). Never allocates.
class DirtyRegion {
 public:
  static constexpr int kMaxRects = 24;

  // An empty region inside a screen of this size.
  void Reset(int width, int height) {
    screen_ = {0, 0, width, height};
    count_ = 0;
    full_ = false;
  }
  void AddAll() {
    if (screen_.empty()) return;
    rects_[0] = screen_;
    count_ = 1;
    full_ = true;
  }
  void Add(const PixelRect& rect);

  bool empty() const { return count_ == 0; }
  bool full() const { return full_; }
  std::span<const PixelRect> rects() const { return {rects_.data(), static_cast<std::size_t>(count_)}; }
  PixelRect bounds() const;
  std::int64_t area() const;
  bool Intersects(const PixelRect& r) const;
  // Whether one rectangle of the region holds all of r.
  bool Contains(const PixelRect& r) const;
  const PixelRect& screen() const { return screen_; }

 private:
  void MergeTouching(int index);
  std::array<PixelRect, kMaxRects + 1> rects_{};
  int count_ = 0;
  bool full_ = false;
  PixelRect screen_{};
};

}  // namespace Engine
