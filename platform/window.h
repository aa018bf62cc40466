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
#include <string>

#include "platform/input.h"

namespace Engine {

struct WindowOptions {
  std::string title = "Cogsong";
  // Size in window coordinates.
  int width = 540;
  int height = 960;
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
// A message for the player when the game cannot start at all (its data folder is in use): a
// small window of its own with an OK button, shown until it is closed. False, at once, when
// there is no display to show it on.
bool ShowStartMessage(const std::string& title, const std::string& text);
}  // namespace Window

}  // namespace Engine
