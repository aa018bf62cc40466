// SPDX-License-Identifier: MIT
// Game pads through SDL's game controller API, hot-plugged: every controller is opened as it
// is plugged in and closed as it goes; its button presses become Pads events (platform/pads.h),
// and its left stick and d-pad directions repeat while they are held (like a held key). The
// window's driver owns one while the window is open.
//
// A virtual controller (SDL's virtual joystick, as a game controller) stands in for a real one
// for scripts and tests: PressVirtual plugs it in on first use and presses its buttons, so the
// presses go the way a real pad's do.
#pragma once
#include <chrono>
#include <vector>

#include "platform/pads.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace Engine::Sdl {

class GamePads {
 public:
  GamePads() = default;
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Starts SDL's game controller subsystem and opens the controllers already plugged in; false
  // (and one warning) when it cannot start.
  bool Start();
  // Controllers added or removed, buttons, the left stick; other events are left alone.
  void Handle(const SDL_Event& ev);
  using Clock = std::chrono::steady_clock;
  // Repeats of a held direction, and the virtual controller's releases: once a frame, after the
  // frame's events, with the time now (a press repeats from the last tick's time).
  void Tick(Clock::time_point now);
  // Presses a button of the virtual controller (plugged in first when it is not). False when
  // SDL has no virtual joysticks.
  bool PressVirtual(PadButton button);
  int connected() const { return static_cast<int>(open_.size()); }

 private:
  void Press(PadButton button, bool isDirection);
  void Release(PadButton button);
  void Stick(_SDL_GameController* c);

  bool started_ = false;
  std::vector<_SDL_GameController*> open_;
  // The direction held (the d-pad or the stick) and when it repeats next.
  bool holding_ = false;
  PadButton held_ = PadButton::DpadUp;
  Clock::time_point nextRepeat_{};
  Clock::time_point now_{};
  // The stick's direction, with hysteresis.
  bool stickHeld_ = false;
  PadButton stickDirection_ = PadButton::DpadUp;
  // The virtual controller: its device index once attached, its joystick, the button to let go.
  int virtualIndex_ = -1;
  _SDL_Joystick* virtual_ = nullptr;
  int virtualDown_ = -1;
  int virtualPending_ = -1;
  bool virtualUnread_ = false;
};

}  // namespace Engine::Sdl
