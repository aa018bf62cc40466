/*
 * Keeps three flags fed by window changes and reports a notice only when the pause state they add
 * up to flips. Full-screen requests go to one shared switch.
 */
#include "platform/window.h"

namespace Engine {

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
  // Minimized after FocusLost finds the state paused before and after, so nothing is reported.
  if (after == before) return std::nullopt;
  return after;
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

// Testing first matters: calling an empty std::function throws.
bool SetFullscreen(bool on) { return Control().set && Control().set(on); }

bool ToggleFullscreen() { return Control().set && Control().set(!isFullscreen()); }

}  // namespace Window

}  // namespace Engine
