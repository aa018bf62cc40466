// SPDX-License-Identifier: MIT
#include "core/fsm/fsm_state.h"

#include <algorithm>
#include <string>

#include "core/fsm/fsm.h"
#include "platform/log.h"

namespace Korvane::Core::Runtime::FSM {

// Keeps a state's transition table and ordered action list, and hands events to the owning
// machine, which comes back through GetTransition for the destination and GetActions for the hooks
// to run.
FSMState::FSMState(std::int32_t id, FSM& owner) : id(id), owner(owner) {}

FSMState::~FSMState() = default;

void FSMState::AddTransition(std::int32_t eventId, FSMState& destinationState) {
  if (transitionMap.contains(eventId)) {
    Engine::Log::Error("state " + std::to_string(id) + " already contains transition for " + std::to_string(eventId));
    return;
  }
  transitionMap.emplace(eventId, &destinationState);
}

FSMState* FSMState::GetTransition(std::int32_t eventId) const {
  auto it = transitionMap.find(eventId);
  return it == transitionMap.end() ? nullptr : it->second;
}

void FSMState::AddAction(FSMAction& action) {
  // Compared by address, so two separate actions of the same class can both be listed.
  if (std::find(actions.begin(), actions.end(), &action) != actions.end()) {
    Engine::Log::Warning("This state already contains " + action.ToString());
    return;
  }
  // FSMAction sets its owner before its constructor calls this, so an action joining its own state
  // does not warn here.
  if (&action.GetOwner() != this) Engine::Log::Warning("This state doesn't own " + action.ToString());
  actions.push_back(&action);
}

void FSMState::SendEvent(std::int32_t eventId) { owner.SendEvent(eventId); }

}  // namespace Korvane::Core::Runtime::FSM
