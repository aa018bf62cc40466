// SPDX-License-Identifier: MIT
// The real-time frame driver: a desktop window (portrait by default), events, pacing.
//
// RunWindowed opens the window, sets Screen to its drawable size (again whenever it is
// resized), and then, every frame: pumps the window's events (pointer events become touch
// fingers, platform/input.h; focus and minimise notices become pause and resume notices),
// runs Frame::Run with the measured time step (at most 0.1 s), shows what changed in the
// picture (nothing when nothing did) and waits for the next frame. Pacing:
// Application::targetFrameRate() frames per second when it is above 0, else the display's
// refresh rate.
//
// While the application is paused (the window hidden, minimised or without focus) no frame
// runs and nothing is drawn: the driver waits in the window's event queue (a tenth of a second
// at a time, for the quit signals) until the resume notice, a close or a quit. The first frame
// after a pause steps by one frame interval, so game time does not jump over the pause.
//
// SIGUSR1 writes the window's counters to the log: "Window: F frames, D drawn, P presented"
// (frames run, pictures in which something changed, updates sent to the screen).
//
// The run ends when quit is asked for (Application::Quit, closing the window, or SIGINT and
// SIGTERM once InstallQuitSignalHandlers() ran - the caller installs them) or after maxFrames
// frames, and always with QuitSequence(), so the quit handlers run once. Then the window closes.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/pads.h"

namespace Engine {

// A place on the screen in window coordinates: a window's inside (the system's frame and title
// bar around it), or a display's area.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Where a window of `width` x `height` (at least minWidth x minHeight) opens, on displays whose
// usable areas (without panels and docks) are `displays`, the first the primary one: the
// remembered place when some of it still lies on a display (on the one it overlaps most, made no
// larger than it, moved onto it where it stands out); otherwise the size asked for, made smaller in its own shape
// until it fits the primary display with room for the title bar, in the display's middle.
// Without displays: the size asked for at (0, 0).
WindowRect PlaceWindow(std::span<const WindowRect> displays, const std::optional<WindowRect>& remembered, int width, int height,
                       int minWidth, int minHeight);
// Room left above a window's inside for the system's title bar when it is placed.
inline constexpr int kTitleBarRoom = 40;

struct WindowOptions {
  std::string title = "Cogsong";
  // The window's class as the desktop knows it (X11's WM_CLASS, Wayland's app id): the desktop
  // file's id, so that docks and task bars match the window to it.
  std::string className;
  // The window's icon: size x size pixels, rows of 0xAARRGGBB words (none when empty).
  std::vector<std::uint32_t> icon;
  int iconSize = 0;
  // Size in window coordinates.
  int width = 540;
  int height = 960;
  // Where it opens (PlaceWindow); none: width x height in the middle of the primary display.
  std::optional<WindowRect> place;
  // Called when the window has been moved or resized, with its place (not while it is full
  // screen or maximised): what a later run opens at.
  std::function<void(const WindowRect&)> placeChanged;
  bool resizable = true;
  // The smallest size the window can be made (window coordinates; 0: none).
  int minWidth = 0;
  int minHeight = 0;
  // Run this many frames, then quit; below 0, run until quit is asked for.
  std::int64_t maxFrames = -1;
  // Tests and tools: called every frame once its picture is in the window, with a copy of what
  // the window shows (rows of 0xAARRGGBB words, top row first).
  std::function<void(const std::uint32_t* argb, int width, int height)> inspectFrame;
};

// Runs frames in a window until the run ends (see the top of this file). Returns the number of
// frames run, or -1 when no window could be opened: then one error line is logged, no frame ran
// and no notice was sent.
std::int64_t RunWindowed(const WindowOptions& options = {});

// What happened to the window, as far as pausing is concerned.
enum class WindowChange : std::uint8_t { FocusGained, FocusLost, Minimized, Restored, Hidden, Shown };

// Turns window changes into pause and resume notices: the application is paused while the window
// has no input focus, is minimised or is hidden, and running otherwise. A notice is due only
// when that changes, so two pauses (or two resumes) never follow each other. It starts running.
class PauseTracker {
 public:
  // The notice to send for this change (true: pause, false: resume), if any.
  std::optional<bool> Apply(WindowChange change);
  bool paused() const { return !focused_ || minimized_ || hidden_; }

 private:
  bool focused_ = true;
  bool minimized_ = false;
  bool hidden_ = false;
};

// The open window (from frame hooks or components while RunWindowed runs). The Post functions are
// test support: they queue an event in the window's own event queue, as if the system had sent
// it, to be pumped at the next frame. Each returns false when no window is open.
namespace Window {
bool isOpen();
// The usable areas of the displays, the primary one first (none without a display). Starts the
// video system of the backend, which the window then uses.
std::vector<WindowRect> UsableDisplays();
// Full screen on the window's display (at the display's own size), or back to the window; false
// without a window (headless), or when the system refuses (one warning).
bool isFullscreen();
bool SetFullscreen(bool on);
bool ToggleFullscreen();
// The backend's side of the three above: the open window's switch, set while a window is open
// (empty functions: none is).
struct FullscreenControl {
  std::function<bool()> get;
  std::function<bool(bool on)> set;
};
void SetFullscreenControl(FullscreenControl control);
// The window's minimum size; false without a window.
bool MinimumSize(int& width, int& height);
// A key press, as if the system had sent it.
bool PostKey(const KeyEvent& e);
bool PostPointer(const PointerEvent& e);
bool PostChange(WindowChange change);
// The user closes the window.
bool PostClose();
// A button of a game pad, pressed on a virtual one the window plugs in on first use (the way a
// real pad's presses go); false without a window or without virtual pads.
bool PressPad(PadButton button);
// A message for the player when the game cannot start at all (its data folder is in use): a
// small window of its own with an OK button, shown until it is closed. False, at once, when
// there is no display to show it on.
bool ShowStartMessage(const std::string& title, const std::string& text);
}  // namespace Window

}  // namespace Engine
