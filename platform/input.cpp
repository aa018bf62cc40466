#include "platform/input.h"

#include <algorithm>
#include <deque>

#include "platform/frame.h"

namespace Engine {

namespace {

enum class HandlerKind : std::uint8_t { Down, Update, Up };

struct Subscription {
  int id;
  HandlerKind kind;
  Touch::FingerHandler handler;
  bool removed;
};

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
    --s.delivering;
    throw;
  }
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

int FreeIndex() {
  int index = 0;
  for (const TouchingFinger& f : S().touching) {  // ascending order
    if (f.finger.index != index) break;
    ++index;
  }
  return index;
}

void Apply(const FingerEvent& e) {
  auto& touching = S().touching;
  auto it = FindTouching(e);
  switch (e.action) {
    case FingerAction::Down: {
      if (it != touching.end()) {
        it->finger.screenPosition = e.position;
        return;
      }
      TouchingFinger f{e.source, e.device, e.id, Finger{FreeIndex(), e.position, e.source == FingerSource::Mouse}};
      const Finger finger = f.finger;
      auto at = std::find_if(touching.begin(), touching.end(),
                             [&](const TouchingFinger& o) { return o.finger.index > finger.index; });
      touching.insert(at, std::move(f));
      Dispatch(HandlerKind::Down, finger);
      return;
    }
    case FingerAction::Move:
      if (it != touching.end()) it->finger.screenPosition = e.position;
      return;
    case FingerAction::Up: {
      if (it == touching.end()) return;
      Finger finger = it->finger;
      finger.screenPosition = e.position;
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
    FingerEvent e = s.queue.front();
    s.queue.pop_front();
    Apply(e);
  }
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
      if (e.kind != PointerKind::MouseMove && e.button != 1) return std::nullopt;
      out.action = e.kind == PointerKind::MouseDown ? FingerAction::Down
                   : e.kind == PointerKind::MouseUp ? FingerAction::Up
                                                    : FingerAction::Move;
      out.source = FingerSource::Mouse;
      // Window coordinates to pixels; without a known size they are taken as pixels.
      const bool known = surface.windowWidth > 0 && surface.windowHeight > 0 && surface.pixelWidth > 0 &&
                         surface.pixelHeight > 0;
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
      out.position = {e.x * static_cast<float>(surface.pixelWidth), e.y * static_cast<float>(surface.pixelHeight)};
      return out;
  }
  return std::nullopt;
}

namespace Touch {

int SubscribeFingerDown(FingerHandler handler) { return Subscribe(HandlerKind::Down, std::move(handler)); }
int SubscribeFingerUpdate(FingerHandler handler) { return Subscribe(HandlerKind::Update, std::move(handler)); }
int SubscribeFingerUp(FingerHandler handler) { return Subscribe(HandlerKind::Up, std::move(handler)); }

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
  EnsureHook();
  S().queue.push_back(e);
}

void InjectDown(float x, float y, int finger) { Post({FingerAction::Down, FingerSource::Injected, 0, finger, {x, y}}); }
void InjectMove(float x, float y, int finger) { Post({FingerAction::Move, FingerSource::Injected, 0, finger, {x, y}}); }
void InjectUp(float x, float y, int finger) { Post({FingerAction::Up, FingerSource::Injected, 0, finger, {x, y}}); }

void Feed(const PointerEvent& e, const PointerSurface& surface) {
  if (auto mapped = MapPointerEvent(e, surface)) Post(*mapped);
}

std::vector<Finger> Fingers() {
  std::vector<Finger> out;
  for (const TouchingFinger& f : S().touching) out.push_back(f.finger);
  return out;
}

int pendingEvents() { return static_cast<int>(S().queue.size()); }

void Reset() {
  auto& s = S();
  if (s.hook != 0) Frame::RemoveHook(s.hook);
  s = TouchState{};
}

}  // namespace Touch

}  // namespace Engine
