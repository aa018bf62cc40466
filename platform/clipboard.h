// SPDX-License-Identifier: MIT
// The clipboard: text the player copies out of the game (a level's code) and pastes into it.
// While a window is open its backend serves it (the desktop's clipboard, platform/sdl); without
// one (headless, tests) the text lives in memory, where the script's `clipboard` puts it.
#pragma once
#include <functional>
#include <string>

namespace Engine::Clipboard {

// The text on the clipboard (UTF-8 as the system gives it), empty when there is none.
std::string Text();
// Puts `text` on the clipboard; false when the system refuses (a warning says why).
bool SetText(const std::string& text);

// The backend's side, set while a window is open (empty functions: the in-memory clipboard).
struct Backend {
  std::function<std::string()> get;
  std::function<bool(const std::string&)> set;
};
void SetBackend(Backend backend);

// Empties the in-memory clipboard and forgets the backend (tests, the end of a run).
void Reset();

}  // namespace Engine::Clipboard
