// SPDX-License-Identifier: MIT
// The process-wide channel of typed events.
//
// A listener registers an EventDelegate<T> for the event class T; Raise(e) calls, in
// registration order, every handler registered for e's exact run-time class (a handler for a
// base class is not called for a derived event). Each raise works on a snapshot of the class's
// handlers: handlers added or removed during it take effect from the next raise. A handler that
// throws ends the raise there and the exception reaches the caller of Raise.
//
// A registration holds its handler (and a receiver given as std::shared_ptr) until it is
// removed; adding a registered handler again or removing an unregistered one does nothing.
// Main thread only.
#pragma once
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "core/events/event_delegate.h"
#include "core/events/game_event.h"

namespace Korvane::Core::Runtime::EventManager {

// Thrown by operations that exist only as declarations.
class NotImplementedException : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class EventManager {
 public:
  // The one manager of the process, made empty on first use and never cleared.
  static EventManager& Instance();

  EventManager() = default;
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  template <class T>
    requires std::derived_from<T, GameEvent>
  void AddListener(const EventDelegate<T>& del) {
    if (delegateLookup.contains(del.Identity())) return;
    EventDelegate<> wrapper(del.Identity(), [del](const GameEvent& e) { del(static_cast<const T&>(e)); });
    delegateLookup.emplace(del.Identity(), wrapper);
    auto [entry, inserted] = delegates.try_emplace(std::type_index(typeid(T)), wrapper);
    if (!inserted) entry->second += wrapper;
  }

  template <class T>
    requires std::derived_from<T, GameEvent>
  void RemoveListener(const EventDelegate<T>& del) {
    auto found = delegateLookup.find(del.Identity());
    if (found == delegateLookup.end()) return;
    auto entry = delegates.find(std::type_index(typeid(T)));
    if (entry != delegates.end()) {
      EventDelegate<> rest = entry->second - found->second;
      if (rest.empty()) {
        delegates.erase(entry);
      } else {
        entry->second = std::move(rest);
      }
    }
    delegateLookup.erase(found);
  }

  // Declared for every class; always throws NotImplementedException and changes nothing.
  template <class T>
  void AddListener() {
    throw NotImplementedException("EventManager::AddListener without a handler is not implemented");
  }

  void Raise(const GameEvent& e);

  // Registered typed handlers, over all event classes.
  std::int32_t DelegateLookupCount() const { return static_cast<std::int32_t>(delegateLookup.size()); }

 private:
  std::unordered_map<std::type_index, EventDelegate<>> delegates;
  std::unordered_map<HandlerIdentity, EventDelegate<>, HandlerIdentityHash> delegateLookup;
};

}  // namespace Korvane::Core::Runtime::EventManager
