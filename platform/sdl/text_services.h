// SPDX-License-Identifier: MIT
// The desktop's clipboard and text input, through SDL, for the window while it is open
// (platform/clipboard.h, platform/text_input.h).
#pragma once
#include "platform/clipboard.h"
#include "platform/text_input.h"

namespace Engine::Sdl {

// SDL's clipboard (the video system must be up: a window is open).
Clipboard::Backend SystemClipboard();
// SDL's text input, started and stopped as the game's fields ask; it is stopped when the window
// opens, as SDL starts it by itself (on a phone it would show the keyboard).
TextInput::Control SystemTextInput();

}  // namespace Engine::Sdl
