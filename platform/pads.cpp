// SPDX-License-Identifier: MIT
#include "platform/pads.h"

#include "platform/event_queue.h"

namespace Engine {

namespace {

// After the keys' delivery (order 1) of the same frame.
EventQueue<PadEvent>& P() {
  // Built on the first call, so a Subscribe or Post made while other globals are still being
  // constructed finds a constructed queue.
  static EventQueue<PadEvent> p(2);
  return p;
}
int g_connected = 0;

struct PadName {
  PadButton button;
  std::string_view name;
};
// FromName and Name both search this table, so a new button needs a row here. The names must stay
// lower-case, because FromName folds only its argument.
constexpr PadName kNames[] = {
    {PadButton::A, "a"},          {PadButton::B, "b"},
    {PadButton::X, "x"},          {PadButton::Y, "y"},
    {PadButton::Back, "back"},    {PadButton::Start, "start"},
    {PadButton::LeftShoulder, "leftshoulder"}, {PadButton::RightShoulder, "rightshoulder"},
    {PadButton::DpadUp, "dpup"},  {PadButton::DpadDown, "dpdown"},
    {PadButton::DpadLeft, "dpleft"}, {PadButton::DpadRight, "dpright"},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

namespace Pads {

int Subscribe(PadHandler handler) { return P().Subscribe(std::move(handler)); }
bool Unsubscribe(int subscription) { return P().Unsubscribe(subscription); }
void Post(const PadEvent& e) { P().Post(e); }
int pendingEvents() { return P().pending(); }

int Connected() { return g_connected; }
// A negative count is stored as zero.
void SetConnected(int count) { g_connected = count < 0 ? 0 : count; }

std::optional<PadButton> FromName(std::string_view name) {
  for (const PadName& n : kNames) {
    // Equal lengths keep n.name[i] in range below, and make a bare prefix such as "dp" match
    // nothing.
    if (n.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = Lower(name[i]) == n.name[i];
    if (same) return n.button;
  }
  return std::nullopt;
}

std::string_view Name(PadButton button) {
  for (const PadName& n : kNames)
    if (n.button == button) return n.name;
  // Reached only by a value without a row in kNames; FromName does not accept "unknown" back.
  return "unknown";
}

void Reset() {
  P().Reset();
  g_connected = 0;
}

}  // namespace Pads

}  // namespace Engine
