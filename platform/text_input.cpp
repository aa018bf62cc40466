// SPDX-License-Identifier: MIT
#include "platform/text_input.h"

#include "platform/event_queue.h"

namespace Engine::TextInput {

namespace {
// After the keys' delivery (order 1) and the pads' (2) of the same frame.
EventQueue<std::string>& Q() {
  static EventQueue<std::string> q(3);
  return q;
}
int g_fields = 0;
Control& Installed() {
  static Control c;
  return c;
}
}  // namespace

int Subscribe(TextHandler handler) { return Q().Subscribe(std::move(handler)); }

bool Unsubscribe(int subscription) { return Q().Unsubscribe(subscription); }

void Post(const std::string& utf8) {
  if (g_fields > 0 && !utf8.empty()) Q().Post(utf8);
}

void Start() {
  if (g_fields++ == 0 && Installed().start) Installed().start();
}

void Stop() {
  if (g_fields == 0) return;
  if (--g_fields == 0 && Installed().stop) Installed().stop();
}

bool Active() { return g_fields > 0; }

void SetControl(Control control) {
  Installed() = std::move(control);
  // A window opening while a field waits gives it the system's text input at once.
  if (g_fields > 0 && Installed().start) Installed().start();
}

void Reset() {
  Q().Reset();
  g_fields = 0;
  Installed() = {};
}

}  // namespace Engine::TextInput
