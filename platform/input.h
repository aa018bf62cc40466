// SPDX-License-Identifier: MIT
// Touch fingers: the pointer input the game reads. The mouse's left button is one finger, every
// touch on a touch screen is one finger, and scripts and tests inject fingers of their own.
//
// Backends and scripts only queue events. The queue is delivered in the Input phase of the next
// frame (a frame hook the service adds on first use), in the order the events came:
//   - a finger going down calls the finger-down handlers,
//   - a move only changes the finger's position,
//   - a finger being lifted calls the finger-up handlers, with the position it was lifted at;
// then every finger still touching calls the finger-update handlers once, by ascending index.
// So a finger that goes down and up within one frame gets a down and an up and no update.
// A down for a finger that already touches is a move (there are never two downs without an up
// between them); moves and ups of a finger that does not touch are dropped. Events queued while
// handlers run are delivered in the next frame.
//
// Handlers removed while an event is being delivered are not called for it any more; handlers
// added meanwhile get the next event. Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace Engine {

struct Finger {
  // The smallest index no other touching finger had when this one went down; it keeps it until
  // it is lifted.
  int index = 0;
  // Pixels of the screen, y down, origin at the top-left corner (may lie outside the screen
  // while a mouse drag leaves the window).
  Vec2 screenPosition;
  bool isMouse = false;
};

enum class FingerAction : std::uint8_t { Down, Move, Up };
enum class FingerSource : std::uint8_t { Mouse, Touch, Injected };

// One queued finger event. A finger is known by its source, device and id: the mouse has
// device 0 and id 0, a touch the system's device and finger ids, an injected finger device 0
// and the id its injector gave.
struct FingerEvent {
  FingerAction action = FingerAction::Move;
  FingerSource source = FingerSource::Injected;
  std::int64_t device = 0;
  std::int64_t id = 0;
  Vec2 position;
  friend bool operator==(const FingerEvent&, const FingerEvent&) = default;
};

// A pointer event as the window backend reports it, before it becomes a finger event.
enum class PointerKind : std::uint8_t { MouseDown, MouseUp, MouseMove, TouchDown, TouchUp, TouchMove };
struct PointerEvent {
  PointerKind kind = PointerKind::MouseMove;
  // Mouse: window coordinates. Touch: fractions 0..1 of the window's width and height.
  float x = 0;
  float y = 0;
  int button = 0;                // mouse buttons: 1 left, 2 middle, 3 right
  std::int64_t touchDevice = 0;  // touch: the system's ids of the touch device and the finger
  std::int64_t touchFinger = 0;
  // The system made this event out of the other kind (a mouse event that copies a touch, or a
  // touch that copies the mouse); it is dropped so that one contact is one finger.
  bool emulated = false;
};

// The window a pointer event happened in: its size in window coordinates and in pixels (they
// differ on high-density displays).
struct PointerSurface {
  int windowWidth = 0;
  int windowHeight = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// The finger event a pointer event makes, in screen pixels, or nothing: buttons other than the
// left one, and emulated events, make none. Mouse motion always maps to a move of the mouse
// finger (the service drops it while the button is up).
std::optional<FingerEvent> MapPointerEvent(const PointerEvent& e, const PointerSurface& surface);

namespace Touch {
using FingerHandler = std::function<void(const Finger&)>;

// Each returns a subscription id (> 0) for Unsubscribe.
int SubscribeFingerDown(FingerHandler handler);
int SubscribeFingerUpdate(FingerHandler handler);
int SubscribeFingerUp(FingerHandler handler);
// Removes a subscription of any of the three kinds; false for an unknown id.
bool Unsubscribe(int subscription);

// A scripted finger (pixels, as Finger::screenPosition). `finger` tells injected fingers apart.
void InjectDown(float x, float y, int finger = 0);
void InjectMove(float x, float y, int finger = 0);
void InjectUp(float x, float y, int finger = 0);

// The backend's way in: maps a pointer event and queues what it makes.
void Feed(const PointerEvent& e, const PointerSurface& surface);
// Queues one finger event as it is.
void Post(const FingerEvent& e);

// The fingers touching now (as of the last delivery), by ascending index.
std::vector<Finger> Fingers();
// Pointer events queued or fed so far, a mouse moving with no button down included: whoever
// shows a keyboard's cursor hides it once this moves (the pointer took over).
std::uint64_t PointerEvents();
// Events queued and not delivered yet.
int pendingEvents();

// Forgets fingers, queued events and subscriptions, and removes the frame hook (tests; the
// next use adds it again, as after Frame::ClearHooks()).
void Reset();
}  // namespace Touch

// Keys: the presses of the keyboard, beside the fingers. Backends and scripts queue them; they
// are delivered in the Input phase of the next frame, in order, after the fingers' events of that
// frame. Only presses (and the system's repeats while a key is held) are delivered; releases are
// not. A key is named as SDL names it (SDL_GetKeyName): "Left", "Right", "Up", "Down", "Space",
// "Return", "Keypad Enter", "Escape", "Tab", "Backspace", "PageUp", "PageDown", "Home", "End",
// "F1" ... "F12", "A" ... "Z", "0" ... "9", "[", "]", "-", "=", ",", ".", "/"; the names are read
// without regard to case.
enum class Key : std::uint8_t {
  Unknown,
  Left, Right, Up, Down,
  Space, Return, KeypadEnter, Escape, Tab, Backspace,
  PageUp, PageDown, Home, End,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  LeftBracket, RightBracket, Minus, Equals, Comma, Period, Slash,
};

struct KeyEvent {
  Key key = Key::Unknown;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  // A repeat the system sends while the key stays down.
  bool repeat = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

namespace Keys {
using KeyHandler = std::function<void(const KeyEvent&)>;

// Returns a subscription id (> 0) for Unsubscribe.
int Subscribe(KeyHandler handler);
bool Unsubscribe(int subscription);
// Queues a press (the backend's way in, and the script's).
void Post(const KeyEvent& e);
int pendingEvents();

// The key of an SDL key name, without regard to case; Unknown for any other name.
Key FromName(std::string_view name);
// The SDL name of a key ("Unknown" for Key::Unknown).
std::string_view Name(Key key);
// A combination as scripts write it: modifiers "ctrl+", "shift+", "alt+" (any case, any order)
// before a key name: "ctrl+z", "shift+U", "Right", "space". Nothing for an unknown key name, an
// unknown modifier or an empty key.
std::optional<KeyEvent> ParseCombo(std::string_view combo);

// Forgets queued events and subscriptions (tests).
void Reset();
}  // namespace Keys

}  // namespace Engine
