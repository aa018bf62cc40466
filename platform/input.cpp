// SPDX-License-Identifier: MIT
#include "platform/input.h"

#include <algorithm>
#include <deque>

#include "platform/event_queue.h"
#include "platform/frame.h"

namespace Engine {

namespace {

// Collects finger and key events as they arrive and hands them to subscribers in the Input phase.
// Finger events, whether posted, injected or mapped from a pointer, join one queue; Deliver
// applies them to the list of touching fingers, calling Down and Up handlers on the way, then
// calls the Update handlers for each finger still touching. Keys go through an EventQueue whose
// hook runs after the fingers' one. Both sides add their frame hook at the first subscription or
// post, so no setup call is needed, and each keeps its state until its own Reset.
enum class HandlerKind : std::uint8_t { Down, Update, Up };

// During a delivery an unsubscribed entry is only flagged as `removed`, so the positions Dispatch
// is looping over do not shift.
struct Subscription {
  int id;
  HandlerKind kind;
  Touch::FingerHandler handler;
  bool removed;
};

// Source, device and id together identify a touch, so two sources using the same id stay two
// fingers. The index inside `finger` is a separate number, given out by FreeIndex.
struct TouchingFinger {
  FingerSource source;
  std::int64_t device;
  std::int64_t id;
  Finger finger;
};

struct TouchState {
  std::deque<FingerEvent> queue;
  std::vector<TouchingFinger> touching;  // ascending finger index
  std::vector<Subscription> subscriptions;  // subscription order
  int nextSubscription = 1;
  int hook = 0;
  int delivering = 0;  // nesting depth of handler calls
  std::uint64_t pointerEvents = 0;
};

TouchState& S() {
  static TouchState s;
  return s;
}

void Deliver();

void EnsureHook() {
  auto& s = S();
  // Frame::ClearHooks() (the end of a run) takes the hook away; the next use adds it again.
  if (s.hook != 0 && Frame::HasHook(s.hook)) return;
  s.hook = Frame::AddHook(FramePhase::Input, [](float) { Deliver(); });
}

// A subscription made by a handler joins from the next Dispatch, which can be in the same frame:
// an Update handler added on Down already gets that frame's update.
int Subscribe(HandlerKind kind, Touch::FingerHandler handler) {
  EnsureHook();
  auto& s = S();
  const int id = s.nextSubscription++;
  s.subscriptions.push_back({id, kind, std::move(handler), false});
  return id;
}

void Dispatch(HandlerKind kind, const Finger& finger) {
  auto& s = S();
  ++s.delivering;
  // Handlers may subscribe (the vector may grow and move) or unsubscribe (marked, erased after
  // delivery): only the subscriptions present now are visited, through a copy of each handler.
  const std::size_t count = s.subscriptions.size();
  try {
    for (std::size_t i = 0; i < count && i < s.subscriptions.size(); ++i) {
      if (s.subscriptions[i].removed || s.subscriptions[i].kind != kind) continue;
      Touch::FingerHandler handler = s.subscriptions[i].handler;
      handler(finger);
    }
  } catch (...) {
    // Entries flagged as removed stay in the list here; they are skipped until a later outermost
    // Dispatch completes and erases them.
    --s.delivering;
    throw;
  }
  // Only the outermost call erases: an inner one would move entries under the loop of the outer
  // one.
  if (--s.delivering == 0) {
    std::erase_if(s.subscriptions, [](const Subscription& sub) { return sub.removed; });
  }
}

std::vector<TouchingFinger>::iterator FindTouching(const FingerEvent& e) {
  auto& t = S().touching;
  return std::find_if(t.begin(), t.end(), [&](const TouchingFinger& f) {
    return f.source == e.source && f.device == e.device && f.id == e.id;
  });
}

// The lowest index not in use, found as the first gap in the ascending list: with 0, 1 and 3
// touching it returns 2. A lifted finger's index is therefore given out again.
int FreeIndex() {
  int index = 0;
  for (const TouchingFinger& f : S().touching) {  // ascending order
    if (f.finger.index != index) break;
    ++index;
  }
  return index;
}

// The touching list is changed before handlers are called, so Touch::Fingers() inside a Down
// handler includes the new finger and inside an Up handler no longer has the lifted one.
void Apply(const FingerEvent& e) {
  auto& touching = S().touching;
  auto it = FindTouching(e);
  switch (e.action) {
    case FingerAction::Down: {
      if (it != touching.end()) {
        // A second Down for a finger already touching only moves it; handlers get no second Down
        // call.
        it->finger.screenPosition = e.position;
        return;
      }
      TouchingFinger f{e.source, e.device, e.id, Finger{FreeIndex(), e.position, e.source == FingerSource::Mouse}};
      // Copied because `f` is moved into the list before the handlers are called.
      const Finger finger = f.finger;
      // Inserting before the first higher index keeps the list ascending, which FreeIndex relies
      // on.
      auto at = std::find_if(touching.begin(), touching.end(),
                             [&](const TouchingFinger& o) { return o.finger.index > finger.index; });
      touching.insert(at, std::move(f));
      Dispatch(HandlerKind::Down, finger);
      return;
    }
    case FingerAction::Move:
      // Moves call no handler: several in one frame merge into the last position, which the Update
      // call then reports. A move without a touching finger, such as a mouse hover, is dropped.
      if (it != touching.end()) it->finger.screenPosition = e.position;
      return;
    case FingerAction::Up: {
      // An Up whose Down was never applied, or was forgotten by Reset, is ignored.
      if (it == touching.end()) return;
      Finger finger = it->finger;
      finger.screenPosition = e.position;
      // Erased before the Update calls, so a finger that goes down and up within one delivery gets
      // Down and Up but no Update.
      touching.erase(it);
      Dispatch(HandlerKind::Up, finger);
      return;
    }
  }
}

void Deliver() {
  auto& s = S();
  // Only what was queued before this delivery; handlers that queue more wait for the next frame.
  for (std::size_t n = s.queue.size(); n > 0 && !s.queue.empty(); --n) {
    // Taken off the queue before it is applied, so an event whose handler throws is not delivered
    // again; those behind it stay queued.
    FingerEvent e = s.queue.front();
    s.queue.pop_front();
    Apply(e);
  }
  // A copy, so the loop holds no iterator into a list that could change while handlers run.
  // Fingers that did not move get their update too.
  std::vector<Finger> fingers;
  fingers.reserve(s.touching.size());
  for (const TouchingFinger& f : s.touching) fingers.push_back(f.finger);
  for (const Finger& f : fingers) Dispatch(HandlerKind::Update, f);
}

}  // namespace

std::optional<FingerEvent> MapPointerEvent(const PointerEvent& e, const PointerSurface& surface) {
  if (e.emulated) return std::nullopt;
  FingerEvent out;
  switch (e.kind) {
    case PointerKind::MouseDown:
    case PointerKind::MouseUp:
    case PointerKind::MouseMove: {
      // Only button 1 acts as a finger. Moves pass whatever the button, since Apply drops them
      // when the mouse is not touching.
      if (e.kind != PointerKind::MouseMove && e.button != 1) return std::nullopt;
      out.action = e.kind == PointerKind::MouseDown ? FingerAction::Down
                   : e.kind == PointerKind::MouseUp ? FingerAction::Up
                                                    : FingerAction::Move;
      out.source = FingerSource::Mouse;
      // Window coordinates to pixels; without a known size they are taken as pixels.
      const bool known = surface.windowWidth > 0 && surface.windowHeight > 0 && surface.pixelWidth > 0 &&
                         surface.pixelHeight > 0;
      // With a window 800 wide and 1600 pixels across, the factor is 2 and x = 100 becomes 200.
      // Each axis has its own factor.
      const float sx = known ? static_cast<float>(surface.pixelWidth) / static_cast<float>(surface.windowWidth) : 1.0f;
      const float sy = known ? static_cast<float>(surface.pixelHeight) / static_cast<float>(surface.windowHeight) : 1.0f;
      out.position = {e.x * sx, e.y * sy};
      return out;
    }
    case PointerKind::TouchDown:
    case PointerKind::TouchUp:
    case PointerKind::TouchMove:
      out.action = e.kind == PointerKind::TouchDown ? FingerAction::Down
                   : e.kind == PointerKind::TouchUp ? FingerAction::Up
                                                    : FingerAction::Move;
      out.source = FingerSource::Touch;
      out.device = e.touchDevice;
      out.id = e.touchFinger;
      // Touch coordinates are taken as fractions of the surface: 0.5 on a surface 1920 pixels wide
      // becomes 960.
      out.position = {e.x * static_cast<float>(surface.pixelWidth), e.y * static_cast<float>(surface.pixelHeight)};
      return out;
  }
  return std::nullopt;
}

namespace Touch {

int SubscribeFingerDown(FingerHandler handler) { return Subscribe(HandlerKind::Down, std::move(handler)); }
int SubscribeFingerUpdate(FingerHandler handler) { return Subscribe(HandlerKind::Update, std::move(handler)); }
int SubscribeFingerUp(FingerHandler handler) { return Subscribe(HandlerKind::Up, std::move(handler)); }

// False for an unknown id and for one already removed, even when its flagged entry is still in the
// list. A handler removed during a delivery is not called again in it.
bool Unsubscribe(int subscription) {
  auto& s = S();
  auto it = std::find_if(s.subscriptions.begin(), s.subscriptions.end(),
                         [&](const Subscription& sub) { return sub.id == subscription && !sub.removed; });
  if (it == s.subscriptions.end()) return false;
  if (s.delivering > 0)
    it->removed = true;
  else
    s.subscriptions.erase(it);
  return true;
}

void Post(const FingerEvent& e) {
  // Needed here as well as in Subscribe: fingers are tracked even when nobody has subscribed.
  EnsureHook();
  S().queue.push_back(e);
  ++S().pointerEvents;
}

// `finger` is the touch's id, not its index. The Injected source keeps it apart from a real touch
// with the same id.
void InjectDown(float x, float y, int finger) { Post({FingerAction::Down, FingerSource::Injected, 0, finger, {x, y}}); }
void InjectMove(float x, float y, int finger) { Post({FingerAction::Move, FingerSource::Injected, 0, finger, {x, y}}); }
void InjectUp(float x, float y, int finger) { Post({FingerAction::Up, FingerSource::Injected, 0, finger, {x, y}}); }

void Feed(const PointerEvent& e, const PointerSurface& surface) {
  if (!e.emulated) ++S().pointerEvents;  // a hover counts too (the finger drops it)
  if (auto mapped = MapPointerEvent(e, surface)) Post(*mapped);
}

std::uint64_t PointerEvents() { return S().pointerEvents; }

// A snapshot in ascending index order. Events still queued do not show in it until they are
// delivered.
std::vector<Finger> Fingers() {
  std::vector<Finger> out;
  for (const TouchingFinger& f : S().touching) out.push_back(f.finger);
  return out;
}

int pendingEvents() { return static_cast<int>(S().queue.size()); }

void Reset() {
  auto& s = S();
  // Must come before the state is replaced, which forgets the hook's id: a hook left behind would
  // run Deliver a second time each frame once a new one is added. Fingers still touching vanish
  // without an Up call.
  if (s.hook != 0) Frame::RemoveHook(s.hook);
  s = TouchState{};
}

}  // namespace Touch

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

// After the fingers' delivery (order 0) of the same frame.
EventQueue<KeyEvent>& K() {
  static EventQueue<KeyEvent> k(1);
  return k;
}

struct KeyNameEntry {
  Key key;
  std::string_view name;
};

// Read in both directions, by FromName and Name, so names must differ by more than case. A name
// must not contain '+', where ParseCombo splits.
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Left, "Left"}, {Key::Right, "Right"}, {Key::Up, "Up"}, {Key::Down, "Down"},
    {Key::Space, "Space"}, {Key::Return, "Return"}, {Key::KeypadEnter, "Keypad Enter"}, {Key::Escape, "Escape"},
    {Key::Tab, "Tab"}, {Key::Backspace, "Backspace"}, {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"},
    {Key::Home, "Home"}, {Key::End, "End"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
    {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"}, {Key::G, "G"},
    {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"}, {Key::M, "M"}, {Key::N, "N"},
    {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"}, {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"},
    {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"}, {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::Num0, "0"}, {Key::Num1, "1"}, {Key::Num2, "2"}, {Key::Num3, "3"}, {Key::Num4, "4"},
    {Key::Num5, "5"}, {Key::Num6, "6"}, {Key::Num7, "7"}, {Key::Num8, "8"}, {Key::Num9, "9"},
    {Key::LeftBracket, "["}, {Key::RightBracket, "]"}, {Key::Minus, "-"}, {Key::Equals, "="},
    {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"},
};

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

namespace Keys {

int Subscribe(KeyHandler handler) { return K().Subscribe(std::move(handler)); }

bool Unsubscribe(int subscription) { return K().Unsubscribe(subscription); }

void Post(const KeyEvent& e) { K().Post(e); }

int pendingEvents() { return K().pending(); }

Key FromName(std::string_view name) {
  for (const KeyNameEntry& e : kKeyNames)
    if (SameIgnoringCase(e.name, name)) return e.key;
  return Key::Unknown;
}

// The view points at a string literal, so it stays valid for the whole run. A key missing from the
// table reads "Unknown", which FromName maps back to Key::Unknown.
std::string_view Name(Key key) {
  for (const KeyNameEntry& e : kKeyNames)
    if (e.key == key) return e.name;
  return "Unknown";
}

// Strips modifiers from the front until no '+' is left: "Ctrl+Shift+s" sets ctrl, then shift, then
// looks up "s". Modifiers may come in any order or repeat. Spaces are not trimmed, so "ctrl + s"
// gives nothing.
std::optional<KeyEvent> ParseCombo(std::string_view combo) {
  KeyEvent e;
  // Modifiers end with '+'; the key itself may be "+"-free only ("+" is no key of the table).
  for (;;) {
    const std::size_t plus = combo.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view mod = combo.substr(0, plus);
    if (SameIgnoringCase(mod, "ctrl")) e.ctrl = true;
    else if (SameIgnoringCase(mod, "shift")) e.shift = true;
    else if (SameIgnoringCase(mod, "alt")) e.alt = true;
    else return std::nullopt;
    combo.remove_prefix(plus + 1);
  }
  e.key = FromName(combo);
  // Also catches a combo with no key, such as "ctrl+", where the name left over is empty.
  if (e.key == Key::Unknown) return std::nullopt;
  return e;
}

// Touches only the keys; fingers are forgotten by Touch::Reset.
void Reset() { K().Reset(); }

}  // namespace Keys

}  // namespace Engine
