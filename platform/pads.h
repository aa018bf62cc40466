// SPDX-License-Identifier: MIT
// Game pads: the presses of a game controller's buttons, beside the keys and the fingers.
// Backends and scripts queue them; they are delivered in the Input phase of the next frame, in
// order, after the keys of that frame. Buttons are named as SDL's game controller API names
// them ("a", "b", "x", "y", "back", "start", "leftshoulder", "rightshoulder", "dpup", "dpdown",
// "dpleft", "dpright"); the window's backend also turns the left stick into d-pad presses, and
// repeats a d-pad direction (and the stick) while it is held.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace Engine {

enum class PadButton : std::uint8_t {
  A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
};

struct PadEvent {
  PadButton button = PadButton::A;
  bool repeat = false;  // the direction is still held
  friend bool operator==(const PadEvent&, const PadEvent&) = default;
};

namespace Pads {
using PadHandler = std::function<void(const PadEvent&)>;

// Returns a subscription id (> 0) for Unsubscribe.
int Subscribe(PadHandler handler);
bool Unsubscribe(int subscription);
// Queues a press (the backend's way in, and the script's).
void Post(const PadEvent& e);
int pendingEvents();

// How many pads are connected (the backend says so as they come and go; a headless run has
// none unless a script presses one).
int Connected();
void SetConnected(int count);

// The button of SDL's name for it, without regard to case; nothing for any other name.
std::optional<PadButton> FromName(std::string_view name);
std::string_view Name(PadButton button);

// Forgets queued events, subscriptions and the connected count (tests).
void Reset();
}  // namespace Pads

}  // namespace Engine
