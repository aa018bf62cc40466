// SPDX-License-Identifier: MIT
// One state of a finite state machine: an id, a table of transitions (event id -> destination)
// and an ordered list of actions. See fsm_action.h for who owns the actions.
#pragma once
#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/fsm/fsm_action.h"

namespace Korvane::Core::Runtime::FSM {

class FSM;

class FSMState {
 public:
  FSMState(std::int32_t id, FSM& owner);
  ~FSMState();
  FSMState(const FSMState&) = delete;
  FSMState& operator=(const FSMState&) = delete;

  // Registers the destination for event `id`; a second transition for the same event is logged
  // as an error and the first one kept. The destination may belong to another machine; it is not
  // owned and must outlive its use.
  void AddTransition(std::int32_t id, FSMState& destinationState);
  // The destination for `eventId`, or nullptr when this state has none.
  FSMState* GetTransition(std::int32_t eventId) const;

  // Appends `action` to the list (not taking ownership). A repeated action is refused with a
  // warning; an action owned by another state is added with a warning.
  void AddAction(FSMAction& action);
  std::vector<FSMAction*>& GetActions() { return actions; }
  const std::vector<FSMAction*>& GetActions() const { return actions; }

  // Makes an action owned by this state: A is constructed with (*this, args...), and its base
  // constructor lists it here.
  template <class A, class... Args>
  A& CreateAction(Args&&... args) {
    static_assert(std::is_base_of_v<FSMAction, A>, "an action derives from FSMAction");
    const std::size_t listed = actions.size();
    try {
      auto action = std::make_unique<A>(*this, std::forward<Args>(args)...);
      A& made = *action;
      ownedActions.push_back(std::move(action));
      return made;
    } catch (...) {
      // A constructor that threw after its base listed it must not leave a dangling entry.
      actions.resize(listed);
      throw;
    }
  }

  // Forwards to the owner machine's SendEvent.
  void SendEvent(std::int32_t eventId);

  std::int32_t GetId() const { return id; }
  FSM& GetOwner() const { return owner; }

 private:
  const std::int32_t id;
  FSM& owner;
  std::map<std::int32_t, FSMState*> transitionMap;
  std::vector<FSMAction*> actions;
  std::vector<std::unique_ptr<FSMAction>> ownedActions;
};

}  // namespace Korvane::Core::Runtime::FSM
