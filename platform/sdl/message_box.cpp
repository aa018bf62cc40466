// SPDX-License-Identifier: MIT
// Window::ShowStartMessage (platform/window.h): SDL's message box, which needs no window of the
// game's and no initialised video (SDL opens what it needs and closes it again).
#include <SDL.h>

#include "platform/window.h"

namespace Engine::Window {

bool ShowStartMessage(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace Engine::Window
