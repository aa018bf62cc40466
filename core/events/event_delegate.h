// SPDX-License-Identifier: MIT
// Event handlers.
//
//   EventDelegate<T>  a typed handler for the event class T: a free function, or a member function
//                     bound to its receiver object. The function may take T or a base of T.
//                     Its identity is (receiver object, function, T): two delegates made from the
//                     same receiver and the same function for the same T are the same handler,
//                     whichever pointer type the receiver was given as.
//   EventDelegate<>   an untyped handler taking any GameEvent; several combine (+, -) into one
//                     ordered multi-handler that calls its members in order. Copies share their
//                     member list, which is never changed in place: a copy taken before a call is
//                     a snapshot that later combinations do not touch.
//
// A receiver given as a raw pointer must outlive every copy of the delegate; one given as a
// std::shared_ptr is kept alive by the delegate.
#pragma once
#include <array>
#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/events/game_event.h"

namespace Korvane::Core::Runtime::EventManager {

// Who a handler is: its receiver (the most-derived object for polymorphic classes, null for a
// free function), the function's pointer value and the event class it handles.
struct HandlerIdentity {
  const void* receiver = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> function{};
  std::type_index eventType = typeid(void);

  friend bool operator==(const HandlerIdentity&, const HandlerIdentity&) = default;
};

struct HandlerIdentityHash {
  std::size_t operator()(const HandlerIdentity& id) const noexcept;
};

namespace Detail {

template <class F>
std::array<unsigned char, 2 * sizeof(void*)> FunctionBytes(F f) {
  static_assert(sizeof(F) <= 2 * sizeof(void*), "function pointer too large for a handler identity");
  std::array<unsigned char, 2 * sizeof(void*)> bytes{};
  std::memcpy(bytes.data(), &f, sizeof(F));
  return bytes;
}

template <class C>
const void* ObjectAddress(const C* p) {
  if constexpr (std::is_polymorphic_v<C>) {
    return dynamic_cast<const void*>(p);
  } else {
    return p;
  }
}

template <class P>
void RequireNotNull(const P& p, const char* what) {
  if (p == nullptr) throw std::invalid_argument(what);
}

}  // namespace Detail

template <class T = void>
class EventDelegate;

// A typed handler.
template <class T>
class EventDelegate {
  static_assert(std::derived_from<T, GameEvent>, "events derive from GameEvent");

 public:
  // A free function.
  EventDelegate(void (*function)(const T&)) : EventDelegate(FromFunction(function)) {}
  template <class U>
    requires std::derived_from<T, U> && std::derived_from<U, GameEvent>
  EventDelegate(void (*function)(const U&)) : EventDelegate(FromFunction(function)) {}

  // A member function of the receiver (or of one of its bases).
  template <class R, class C, class U>
    requires std::derived_from<R, C> && std::derived_from<T, U>
  EventDelegate(R* receiver, void (C::*method)(const U&)) {
    Detail::RequireNotNull(receiver, "EventDelegate needs a receiver");
    Detail::RequireNotNull(method, "EventDelegate needs a function");
    C* target = receiver;
    Bind(Detail::ObjectAddress(target), method, [target, method](const T& e) { (target->*method)(e); });
  }
  template <class R, class C, class U>
    requires std::derived_from<R, C> && std::derived_from<T, U>
  EventDelegate(const R* receiver, void (C::*method)(const U&) const) {
    Detail::RequireNotNull(receiver, "EventDelegate needs a receiver");
    Detail::RequireNotNull(method, "EventDelegate needs a function");
    const C* target = receiver;
    Bind(Detail::ObjectAddress(target), method, [target, method](const T& e) { (target->*method)(e); });
  }
  // As above, and the delegate keeps the receiver alive.
  template <class R, class C, class U>
    requires std::derived_from<R, C> && std::derived_from<T, U>
  EventDelegate(std::shared_ptr<R> receiver, void (C::*method)(const U&)) {
    Detail::RequireNotNull(receiver, "EventDelegate needs a receiver");
    Detail::RequireNotNull(method, "EventDelegate needs a function");
    std::shared_ptr<C> target = std::move(receiver);
    Bind(Detail::ObjectAddress(target.get()), method,
         [target, method](const T& e) { ((*target).*method)(e); });
  }

  void operator()(const T& e) const { call_(e); }
  const HandlerIdentity& Identity() const { return identity_; }
  friend bool operator==(const EventDelegate& a, const EventDelegate& b) {
    return a.identity_ == b.identity_;
  }

 private:
  EventDelegate() = default;
  template <class F>
  static EventDelegate FromFunction(F function) {
    Detail::RequireNotNull(function, "EventDelegate needs a function");
    EventDelegate d;
    d.Bind(nullptr, function, [function](const T& e) { function(e); });
    return d;
  }
  template <class F, class Call>
  void Bind(const void* receiver, F function, Call call) {
    identity_.receiver = receiver;
    identity_.function = Detail::FunctionBytes(function);
    identity_.eventType = typeid(T);
    call_ = std::move(call);
  }

  HandlerIdentity identity_;
  std::function<void(const T&)> call_;
};

// The untyped handler and multi-handler.
template <>
class EventDelegate<void> {
 public:
  using Call = std::function<void(const GameEvent&)>;

  // No member: calling it does nothing.
  EventDelegate() = default;
  EventDelegate(void (*function)(const GameEvent&)) {
    Detail::RequireNotNull(function, "EventDelegate needs a function");
    HandlerIdentity id;
    id.function = Detail::FunctionBytes(function);
    Single(id, [function](const GameEvent& e) { function(e); });
  }
  template <class R, class C>
    requires std::derived_from<R, C>
  EventDelegate(R* receiver, void (C::*method)(const GameEvent&)) {
    Detail::RequireNotNull(receiver, "EventDelegate needs a receiver");
    Detail::RequireNotNull(method, "EventDelegate needs a function");
    C* target = receiver;
    HandlerIdentity id;
    id.receiver = Detail::ObjectAddress(target);
    id.function = Detail::FunctionBytes(method);
    Single(id, [target, method](const GameEvent& e) { (target->*method)(e); });
  }
  // One member with an identity of the caller's choosing (the EventManager wraps typed
  // handlers this way, under the typed handler's identity).
  EventDelegate(const HandlerIdentity& identity, Call call) { Single(identity, std::move(call)); }

  // Calls every member in order. A failure ends the call at the member that failed.
  void operator()(const GameEvent& e) const {
    const auto snapshot = entries_;  // stays whole even if this delegate is reassigned meanwhile
    if (!snapshot) return;
    for (const Entry& entry : *snapshot) entry.call(e);
  }

  bool empty() const { return !entries_ || entries_->empty(); }
  std::size_t size() const { return entries_ ? entries_->size() : 0; }

  // a's members, then b's.
  friend EventDelegate operator+(const EventDelegate& a, const EventDelegate& b);
  // a without the last occurrence of b's members as a contiguous run (a unchanged when b's run
  // does not occur in it).
  friend EventDelegate operator-(const EventDelegate& a, const EventDelegate& b);
  EventDelegate& operator+=(const EventDelegate& b) { return *this = *this + b; }
  EventDelegate& operator-=(const EventDelegate& b) { return *this = *this - b; }
  // Same members (by identity) in the same order.
  friend bool operator==(const EventDelegate& a, const EventDelegate& b);

 private:
  struct Entry {
    HandlerIdentity identity;
    Call call;
  };
  using List = std::vector<Entry>;
  void Single(const HandlerIdentity& identity, Call call) {
    entries_ = std::make_shared<const List>(List{Entry{identity, std::move(call)}});
  }

  std::shared_ptr<const List> entries_;
};

}  // namespace Korvane::Core::Runtime::EventManager
