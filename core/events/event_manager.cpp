// SPDX-License-Identifier: MIT
#include "core/events/event_manager.h"

namespace Korvane::Core::Runtime::EventManager {

EventManager& EventManager::Instance() {
  static EventManager instance;
  return instance;
}

void EventManager::Raise(const GameEvent& e) {
  const auto entry = delegates.find(std::type_index(typeid(e)));
  if (entry == delegates.end()) return;
  // A copy shares the current member list, which later registrations replace rather than change.
  const EventDelegate<> snapshot = entry->second;
  snapshot(e);
}

}  // namespace Korvane::Core::Runtime::EventManager
