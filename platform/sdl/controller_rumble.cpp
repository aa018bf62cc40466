// SPDX-License-Identifier: MIT
#include "platform/sdl/controller_rumble.h"

#include <SDL.h>

#include <string>

#include "platform/log.h"

namespace Engine::Sdl {

namespace {
// Both motors at full strength: the controller's nearest thing to a phone's buzz.
constexpr Uint16 kStrength = 0xFFFF;

// Not destroyed at exit: closing a controller after SDL_Quit crashes, so only
// UninstallControllerRumble takes it down.
ControllerRumble* g_installed = nullptr;
}  // namespace

ControllerRumble::ControllerRumble() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    subsystem_ = true;
  } else {
    Log::Warning(std::string("No game controller rumble: ") + SDL_GetError());
  }
}

ControllerRumble::~ControllerRumble() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

_SDL_GameController* ControllerRumble::Controller() {
  if (!subsystem_) return nullptr;
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  if (controller_) return controller_;
  SDL_GameControllerUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  return controller_;
}

bool ControllerRumble::HasController() { return Controller() != nullptr; }

void ControllerRumble::Rumble(std::uint32_t milliseconds) {
  // A controller without motors answers -1: it simply does not rumble.
  if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, kStrength, kStrength, milliseconds);
}

void ControllerRumble::Stop() {
  if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, 0, 0, 0);
}

void InstallControllerRumble() {
  if (g_installed) return;
  g_installed = new ControllerRumble();
  Android::SetRumbleDevice(g_installed);
}

void UninstallControllerRumble() {
  if (!g_installed) return;
  if (Android::GetRumbleDevice() == g_installed) Android::SetRumbleDevice(nullptr);
  delete g_installed;
  g_installed = nullptr;
}

}  // namespace Engine::Sdl
