// SPDX-License-Identifier: MIT
#include "platform/window.h"

#include <algorithm>

namespace Engine {

// Decides when window changes pause or resume the application, chooses where a window opens, and
// passes full-screen requests to the installed control. Apply sets one flag and compares paused()
// before and after, so FocusLost followed by Minimized gives one notice, and Restored gives none
// while focus is still missing. PlaceWindow works from its arguments alone, while the full-screen
// functions share one stored control and return false as long as its functions are empty.
std::optional<bool> PauseTracker::Apply(WindowChange change) {
  const bool before = paused();
  switch (change) {
    case WindowChange::FocusGained: focused_ = true; break;
    case WindowChange::FocusLost: focused_ = false; break;
    case WindowChange::Minimized: minimized_ = true; break;
    case WindowChange::Restored: minimized_ = false; break;
    case WindowChange::Hidden: hidden_ = true; break;
    case WindowChange::Shown: hidden_ = false; break;
  }
  const bool after = paused();
  if (after == before) return std::nullopt;
  return after;
}

WindowRect PlaceWindow(std::span<const WindowRect> displays, const std::optional<WindowRect>& remembered, int width, int height,
                       int minWidth, int minHeight) {
  // The floor of 1 keeps the divisions for `room` away from zero.
  width = std::max({width, minWidth, 1});
  height = std::max({height, minHeight, 1});
  if (displays.empty()) return {0, 0, width, height};
  // A remembered place: on the display it overlaps most (a corner of it at least), no larger
  // than that display and inside it.
  if (remembered && remembered->width > 0 && remembered->height > 0) {
    const WindowRect* best = nullptr;
    long long bestArea = 0;
    for (const WindowRect& d : displays) {
      const long long w = std::min(remembered->x + remembered->width, d.x + d.width) - std::max(remembered->x, d.x);
      const long long h = std::min(remembered->y + remembered->height, d.y + d.height) - std::max(remembered->y, d.y);
      // Both sides are tested before the product, because two negative overlaps would multiply to
      // a positive area. Equal areas keep the earlier display.
      if (w >= kTitleBarRoom && h >= kTitleBarRoom && w * h > bestArea) {
        bestArea = w * h;
        best = &d;
      }
    }
    if (best) {
      const WindowRect& d = *best;
      WindowRect r = *remembered;
      r.width = std::clamp(r.width, minWidth, std::max(d.width, minWidth));
      r.height = std::clamp(r.height, minHeight, std::max(d.height - kTitleBarRoom, minHeight));
      // std::clamp needs an upper bound that is not below the lower one, hence the inner max; a
      // window wider than the display starts at its left edge.
      r.x = std::clamp(r.x, d.x, std::max(d.x, d.x + d.width - r.width));
      r.y = std::clamp(r.y, d.y + kTitleBarRoom, std::max(d.y + kTitleBarRoom, d.y + d.height - r.height));
      return r;
    }
  }
  // The size asked for, in its own shape, within the primary display and a margin.
  const WindowRect& d = displays.front();
  constexpr int kMargin = 24;
  // One factor for both sides keeps the shape: 540 x 960 on a 1000 x 544 display gives
  // min(976/540, 480/960) = 0.5, so 270 x 480 at x 365, y 52.
  const double room = std::min(static_cast<double>(d.width - kMargin) / width,
                               static_cast<double>(d.height - kTitleBarRoom - kMargin) / height);
  if (room < 1) {
    width = static_cast<int>(width * room);
    height = static_cast<int>(height * room);
  }
  width = std::max(width, minWidth);
  height = std::max(height, minHeight);
  const int x = d.x + std::max(0, (d.width - width) / 2);
  const int y = d.y + kTitleBarRoom + std::max(0, (d.height - kTitleBarRoom - height) / 2);
  return {x, y, width, height};
}

namespace Window {

namespace {
FullscreenControl& Control() {
  static FullscreenControl c;
  return c;
}
}  // namespace

void SetFullscreenControl(FullscreenControl control) { Control() = std::move(control); }

bool isFullscreen() { return Control().get && Control().get(); }

bool SetFullscreen(bool on) { return Control().set && Control().set(on); }

bool ToggleFullscreen() { return Control().set && Control().set(!isFullscreen()); }

}  // namespace Window

}  // namespace Engine
