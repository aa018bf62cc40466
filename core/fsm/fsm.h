// SPDX-License-Identifier: MIT
// A small data-driven finite state machine. States and events are integers; the machine owns the
// states it makes with AddState and runs their actions as it enters, updates, leaves and tears
// down a state. Main thread only.
//
// An exit action must not change the machine's state; enter and update actions may, and the rest
// of their run is then skipped.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/fsm/fsm_action.h"
#include "core/fsm/fsm_state.h"
#include "core/fsm/state_action_type.h"

namespace Korvane::Core::Runtime::FSM {

class FSM {
 public:
  using StateActionProcessor = std::function<void(FSMAction&)>;

  explicit FSM(std::string name);
  ~FSM();
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;

  const std::string& Name() const { return name; }

  // Makes and registers the state `name`, owned by this machine; nullptr (and a warning) when the
  // id is taken, the existing state staying.
  FSMState* AddState(std::int32_t name);
  // Enters the registered state `stateId` through ChangeToState; a warning when there is none.
  void Start(std::int32_t stateId);
  // Runs the current state's exit actions, makes `state` current and runs its enter actions.
  void ChangeToState(FSMState& state);
  // Runs the enter actions of `state` without changing currentState.
  void EnterState(FSMState& state);
  // Runs the current state's update actions, if there is a current state.
  void Update(float dt);
  // Runs the current state's destroy actions, if there is one; nothing is cleared.
  void Destroy();
  // Follows the current state's transition for `eventId`, or logs a warning and stays.
  // Throws std::logic_error, changing nothing, when the machine has no current state.
  void SendEvent(std::int32_t eventId);

  // Ids of the current and previous state, 0 when there is none.
  std::int32_t GetCurrentState() const;
  std::int32_t GetPreviousState() const;

  FSMState* currentState = nullptr;
  FSMState* previousState = nullptr;

 private:
  void ExitState(FSMState& state);
  FSMState* ResolveTransition(std::int32_t eventId) const;
  // Runs one hook over the actions of `state`; stops as soon as an action changed currentState.
  void ProcessActions(FSMState& state, StateActionType type, float dt);

  const std::string name;
  std::map<std::int32_t, std::unique_ptr<FSMState>> stateMap;
};

}  // namespace Korvane::Core::Runtime::FSM
