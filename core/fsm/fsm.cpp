// SPDX-License-Identifier: MIT
#include "core/fsm/fsm.h"

#include <stdexcept>
#include <utility>

#include "platform/log.h"

namespace Korvane::Core::Runtime::FSM {

// Runs a state machine whose behaviour lives in the actions listed by its states. Start and
// SendEvent look up a destination and pass it to ChangeToState, which moves currentState, and
// every hook runs through ProcessActions. Until a first state is entered, Update and Destroy do
// nothing and SendEvent throws.
FSM::FSM(std::string name) : name(std::move(name)) {}

FSM::~FSM() = default;

FSMState* FSM::AddState(std::int32_t id) {
  if (stateMap.contains(id)) {
    Engine::Log::Warning("The FSM already contains: " + std::to_string(id));
    return nullptr;
  }
  // Each state sits behind its own unique_ptr, so the returned pointer stays valid as more states
  // are added.
  auto [it, inserted] = stateMap.emplace(id, std::make_unique<FSMState>(id, *this));
  (void)inserted;
  return it->second.get();
}

void FSM::Start(std::int32_t stateId) {
  auto it = stateMap.find(stateId);
  if (it == stateMap.end()) {
    Engine::Log::Warning("The FSM doesn't contain: " + std::to_string(stateId));
    return;
  }
  ChangeToState(*it->second);
}

void FSM::ChangeToState(FSMState& state) {
  // Exit actions run while currentState is still the old state, enter actions once it is the new
  // one. Going from state 1 to state 2, exit actions read GetCurrentState() as 1, and enter
  // actions read it as 2 with GetPreviousState() giving 1.
  if (currentState != nullptr) ExitState(*currentState);
  previousState = currentState;
  currentState = &state;
  EnterState(state);
}

void FSM::EnterState(FSMState& state) { ProcessActions(state, StateActionType::OnEnter, 0.0f); }

void FSM::ExitState(FSMState& state) { ProcessActions(state, StateActionType::OnExit, 0.0f); }

void FSM::Update(float dt) {
  if (currentState != nullptr) ProcessActions(*currentState, StateActionType::OnUpdate, dt);
}

void FSM::Destroy() {
  if (currentState != nullptr) ProcessActions(*currentState, StateActionType::OnDestroy, 0.0f);
}

void FSM::SendEvent(std::int32_t eventId) {
  if (currentState == nullptr)
    throw std::logic_error("FSM \"" + name + "\": SendEvent(" + std::to_string(eventId) +
                           ") on a machine that has no current state (Start it first)");
  FSMState* destination = ResolveTransition(eventId);
  if (destination == nullptr) {
    Engine::Log::Warning("The current state has no transition for event " + std::to_string(eventId));
    return;
  }
  ChangeToState(*destination);
}

std::int32_t FSM::GetCurrentState() const { return currentState != nullptr ? currentState->GetId() : 0; }

std::int32_t FSM::GetPreviousState() const { return previousState != nullptr ? previousState->GetId() : 0; }

FSMState* FSM::ResolveTransition(std::int32_t eventId) const {
  return currentState != nullptr ? currentState->GetTransition(eventId) : nullptr;
}

void FSM::ProcessActions(FSMState& state, StateActionType type, float dt) {
  FSMState* const runningIn = currentState;
  // By index, re-reading the size: an action may add actions to the list while it runs.
  auto& actions = state.GetActions();
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Tested before each action: if the second of three update actions sends an event that leads
    // to another state, the whole change runs inside that call and the third action is then
    // skipped.
    if (currentState != runningIn) return;
    FSMAction* action = actions[i];
    switch (type) {
      case StateActionType::OnEnter: action->OnEnter(); break;
      case StateActionType::OnExit: action->OnExit(); break;
      case StateActionType::OnUpdate: action->OnUpdate(dt); break;
      case StateActionType::OnDestroy: action->OnDestroy(); break;
      default: break;
    }
  }
}

}  // namespace Korvane::Core::Runtime::FSM
