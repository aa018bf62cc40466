// SPDX-License-Identifier: MIT
#include "platform/clipboard.h"

namespace Engine::Clipboard {

namespace {
// Keeps clipboard text in a process-wide string unless a backend function is installed. Reading
// and writing choose separately, so a backend with only one function leaves the other on the
// in-memory text.
std::string& Memory() {
  static std::string text;
  return text;
}
Backend& Installed() {
  static Backend b;
  return b;
}
}  // namespace

std::string Text() { return Installed().get ? Installed().get() : Memory(); }

bool SetText(const std::string& text) {
  if (Installed().set) return Installed().set(text);
  Memory() = text;
  return true;
}

void SetBackend(Backend backend) { Installed() = std::move(backend); }

void Reset() {
  Memory().clear();
  Installed() = {};
}

}  // namespace Engine::Clipboard
