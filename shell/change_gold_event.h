// SPDX-License-Identifier: MIT
// Raised by the player profile whenever its gold is announced.
#pragma once
#include "core/events/game_event.h"

class ChangeGoldEvent : public Korvane::Core::Runtime::EventManager::GameEvent {
 public:
  ChangeGoldEvent() = default;
  int Gold() const { return gold_; }
  void Gold(int value) { gold_ = value; }

 private:
  int gold_ = 0;
};
