// SPDX-License-Identifier: MIT
// The hook of an action that a state runs: on entering, leaving, every update, or tear-down.
#pragma once
#include <cstdint>

namespace Korvane::Core::Runtime::FSM {

enum class StateActionType : std::uint8_t {
  OnEnter = 1,
  OnExit = 2,
  OnUpdate = 3,
  OnDestroy = 4,
};

}  // namespace Korvane::Core::Runtime::FSM
