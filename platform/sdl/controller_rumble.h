// SPDX-License-Identifier: MIT
// The desktop stand-in for a phone's vibrator: rumbles the first connected game controller.
// Install it once SDL is up and take it away before SDL_Quit:
//
//   Engine::Sdl::InstallControllerRumble();    // after SDL_Init
//   ...
//   Engine::Sdl::UninstallControllerRumble();  // before SDL_Quit
//
// A controller plugged in later is found at the next rumble; without one nothing happens.
#pragma once
#include <cstdint>

#include "platform/android_bridge.h"

struct _SDL_GameController;

namespace Engine::Sdl {

class ControllerRumble final : public Android::RumbleDevice {
 public:
  // Starts SDL's game controller subsystem; when that fails the device stays silent (logged once).
  ControllerRumble();
  ~ControllerRumble() override;
  ControllerRumble(const ControllerRumble&) = delete;
  ControllerRumble& operator=(const ControllerRumble&) = delete;

  void Rumble(std::uint32_t milliseconds) override;
  void Stop() override;
  // Whether a controller is open right now.
  bool HasController();

 private:
  _SDL_GameController* Controller();

  bool subsystem_ = false;
  _SDL_GameController* controller_ = nullptr;
};

// Makes a ControllerRumble the desktop vibrator's device (once; later calls do nothing).
void InstallControllerRumble();
// Detaches and closes it; the vibrator does nothing afterwards.
void UninstallControllerRumble();

}  // namespace Engine::Sdl
