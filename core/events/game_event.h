// SPDX-License-Identifier: MIT
// Base of every event sent through the EventManager. Events are plain objects that belong to
// whoever makes them; the manager never keeps one past the Raise that delivers it.
#pragma once

namespace Korvane::Core::Runtime::EventManager {

class GameEvent {
 public:
  GameEvent() = default;
  // Polymorphic so that Raise can find the event's exact run-time class.
  virtual ~GameEvent() = default;

 protected:
  GameEvent(const GameEvent&) = default;
  GameEvent& operator=(const GameEvent&) = default;
};

}  // namespace Korvane::Core::Runtime::EventManager
