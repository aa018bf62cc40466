// SPDX-License-Identifier: MIT
#include "platform/sdl/text_services.h"

#include <SDL.h>

#include "platform/log.h"

namespace Engine::Sdl {

// Wraps SDL's clipboard and text input calls in small callbacks, which the window driver installs
// once its window is open.
Clipboard::Backend SystemClipboard() {
  Clipboard::Backend b;
  b.get = [] {
    std::string text;
    if (SDL_HasClipboardText()) {
      // SDL returns a buffer the caller must release with SDL_free, so the text is copied out
      // first.
      char* t = SDL_GetClipboardText();
      if (t) text = t;
      SDL_free(t);
    }
    return text;
  };
  b.set = [](const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning(std::string("Cannot put the text on the clipboard: ") + SDL_GetError());
    return false;
  };
  return b;
}

TextInput::Control SystemTextInput() {
  SDL_StopTextInput();
  return {[] { SDL_StartTextInput(); }, [] { SDL_StopTextInput(); }};
}

}  // namespace Engine::Sdl
