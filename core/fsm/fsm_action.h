// SPDX-License-Identifier: MIT
// Base class of the actions a state runs. Every hook does nothing unless a subclass overrides it.
//
// Ownership: an action made with FSMState::CreateAction<A>(args...) belongs to that state and
// lives as long as the state (states live as long as the machine that made them). The base
// constructor adds the action to its owner's action list, so an action joins its state when it is
// made. An action constructed any other way (on the stack, or held by the caller) stays the
// caller's, who must keep it alive as long as any state lists it. Action lists never own: adding
// an action to a second state shares it without moving ownership.
#pragma once
#include <string>

namespace Korvane::Core::Runtime::FSM {

class FSMState;

class FSMAction {
 public:
  explicit FSMAction(FSMState& owner);
  virtual ~FSMAction() = default;
  FSMAction(const FSMAction&) = delete;
  FSMAction& operator=(const FSMAction&) = delete;

  virtual void OnEnter() {}
  virtual void OnUpdate(float dt) { (void)dt; }
  virtual void OnExit() {}
  virtual void OnDestroy() {}

  // Text form used in log lines: the action's class name unless a subclass says otherwise.
  virtual std::string ToString() const;

  FSMState& GetOwner() const { return owner; }

 private:
  FSMState& owner;
};

}  // namespace Korvane::Core::Runtime::FSM
