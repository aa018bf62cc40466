// SPDX-License-Identifier: MIT
#include "platform/sdl/game_pads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/log.h"

namespace Engine::Sdl {

namespace {

// A held direction repeats after this, then this often (a held arrow key's pace).
constexpr auto kFirstRepeat = std::chrono::milliseconds(350);
constexpr auto kRepeat = std::chrono::milliseconds(120);
// The stick leans one way past this share of its reach, and lets go below the second.
constexpr int kStickOn = 16000;
constexpr int kStickOff = 10000;

// Buttons without a case, such as the stick clicks, come back as nullopt, and Handle then posts
// nothing for them. A new button needs a case here and in ToSdl, which is the inverse used for the
// virtual pad.
std::optional<PadButton> FromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return std::nullopt;
  }
}

SDL_GameControllerButton ToSdl(PadButton b) {
  switch (b) {
    case PadButton::A: return SDL_CONTROLLER_BUTTON_A;
    case PadButton::B: return SDL_CONTROLLER_BUTTON_B;
    case PadButton::X: return SDL_CONTROLLER_BUTTON_X;
    case PadButton::Y: return SDL_CONTROLLER_BUTTON_Y;
    case PadButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
    case PadButton::LeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case PadButton::RightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case PadButton::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PadButton::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PadButton::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PadButton::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  }
  // Reached only by a value that matches no case; the function must still return something.
  return SDL_CONTROLLER_BUTTON_A;
}

bool IsDirection(PadButton b) {
  return b == PadButton::DpadUp || b == PadButton::DpadDown || b == PadButton::DpadLeft || b == PadButton::DpadRight;
}

}  // namespace

// Handles go before what they refer to: controllers and the virtual joystick are closed first,
// then the virtual device is detached, then the subsystem ends.
GamePads::~GamePads() {
  for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
  open_.clear();
  if (virtual_) SDL_JoystickClose(virtual_);
  if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  Pads::SetConnected(0);
}

bool GamePads::Start() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("No game controllers: ") + SDL_GetError());
    return false;
  }
  // Set only after the subsystem came up: Handle and PressVirtual do nothing without it, and the
  // destructor quits the subsystem only when it is set.
  started_ = true;
  // The controllers plugged in before the window opened come as "added" events too.
  SDL_GameControllerEventState(SDL_ENABLE);
  return true;
}

void GamePads::Handle(const SDL_Event& ev) {
  if (!started_) return;
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
        // Each controller stands in open_ once and holds one SDL reference there, which the
        // removal or the destructor gives back with a single close.
        if (std::find(open_.begin(), open_.end(), c) == open_.end()) open_.push_back(c);
        else SDL_GameControllerClose(c);  // (already open: the second open only counted)
      }
      Pads::SetConnected(connected());
      // The virtual pad's first press waited for it to be open (a button down before that is
      // no press).
      if (virtual_ && ev.cdevice.which == virtualIndex_ && virtualPending_ >= 0) {
        virtualDown_ = virtualPending_;
        virtualPending_ = -1;
        virtualUnread_ = true;  // read by the next pump, let go after it
        SDL_JoystickSetVirtualButton(virtual_, virtualDown_, 1);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto gone = std::find_if(open_.begin(), open_.end(), [&](SDL_GameController* c) {
        // In a removal event `which` is an instance ID, while in an added event it is a device
        // index, so the pad is looked up by its joystick's ID.
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == ev.cdevice.which;
      });
      if (gone != open_.end()) {
        SDL_GameControllerClose(*gone);
        open_.erase(gone);
      }
      // A pad that is gone sends no button-up, so its direction would repeat forever. The held
      // state is shared by all pads, so any removal ends the repeat.
      holding_ = stickHeld_ = false;
      Pads::SetConnected(connected());
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (const auto b = FromSdl(ev.cbutton.button)) Press(*b, IsDirection(*b));
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (const auto b = FromSdl(ev.cbutton.button)) Release(*b);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(ev.caxis.which)) Stick(c);
      break;
    default: break;
  }
}

void GamePads::Press(PadButton button, bool isDirection) {
  // The second field marks a repeat: false here for the press itself, true for those Tick posts.
  Pads::Post({button, false});
  if (!isDirection) return;
  // Only one direction is held at a time, and the newest press takes over with a fresh delay.
  holding_ = true;
  held_ = button;
  nextRepeat_ = now_ + kFirstRepeat;
}

void GamePads::Release(PadButton button) {
  // Letting go of an older direction leaves the newer one repeating: with Left held, then Up
  // pressed, releasing Left changes nothing.
  if (holding_ && held_ == button) holding_ = false;
}

// Turns the stick into d-pad presses. An axis event carries one axis, so both are read afresh
// here; on an exact diagonal the horizontal one wins, e.g. x = -17000, y = 17000 gives DpadLeft.
void GamePads::Stick(SDL_GameController* c) {
  const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
  const int reach = std::max(std::abs(x), std::abs(y));
  // With the two thresholds, a reach of 16000 presses, 12000 keeps the direction held, and 9999
  // releases it, so jitter around one value does not cause a string of presses.
  if (stickHeld_ && reach < kStickOff) {
    stickHeld_ = false;
    Release(stickDirection_);
    return;
  }
  if (reach < kStickOn) return;
  // The axis it leans along most; y grows downwards.
  const PadButton dir = std::abs(x) >= std::abs(y) ? (x > 0 ? PadButton::DpadRight : PadButton::DpadLeft)
                                                   : (y > 0 ? PadButton::DpadDown : PadButton::DpadUp);
  // Further motion the same way must not press again, or each axis event would post a press and
  // restart the repeat delay.
  if (stickHeld_ && dir == stickDirection_) return;
  if (stickHeld_) Release(stickDirection_);
  stickHeld_ = true;
  stickDirection_ = dir;
  Press(dir, true);
}

void GamePads::Tick(Clock::time_point now) {
  now_ = now;
  if (virtual_ && virtualDown_ >= 0) {
    // A pending press is set inside Handle, after this frame's events were pumped. The first Tick
    // only clears the flag; the next one, after a pump has seen the button down, releases it.
    if (virtualUnread_) {
      virtualUnread_ = false;
    } else {
      // Pressed before this frame's events were read: let go (the press has been seen).
      SDL_JoystickSetVirtualButton(virtual_, virtualDown_, 0);
      virtualDown_ = -1;
    }
  }
  if (!holding_ || now < nextRepeat_) return;
  Pads::Post({held_, true});
  // Counted from now, not from the missed deadline, so a slow frame gives one repeat and no burst.
  // A press at 1000 ms is due at 1350; if Tick comes at 1360, the next is due at 1480.
  nextRepeat_ = now + kRepeat;
}

// On the first call true means only that the pad is plugged in: the press waits in virtualPending_
// until Handle gets the pad's added event. Later calls press at once.
bool GamePads::PressVirtual(PadButton button) {
  if (!started_) return false;
  if (virtualIndex_ < 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One low bit for each button, so all are declared present: a count of 4 would give binary
    // 1111.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Cogsong virtual pad";
    virtualIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    // The index stays negative on failure, so the next call tries to attach again.
    if (virtualIndex_ < 0) {
      Log::Warning(std::string("No virtual game pad: ") + SDL_GetError());
      return false;
    }
    virtual_ = SDL_JoystickOpen(virtualIndex_);
    if (virtual_) virtualPending_ = ToSdl(button);  // pressed once it is open as a controller
    return virtual_ != nullptr;
  }
  // Attached earlier but its joystick did not open: no second attempt is made.
  if (!virtual_) return false;
  // At most one virtual button is tracked as down, so the previous one is let go before
  // virtualDown_ is overwritten; otherwise Tick could no longer release it.
  if (virtualDown_ >= 0) SDL_JoystickSetVirtualButton(virtual_, virtualDown_, 0);
  virtualDown_ = ToSdl(button);
  SDL_JoystickSetVirtualButton(virtual_, virtualDown_, 1);
  return true;
}

}  // namespace Engine::Sdl
