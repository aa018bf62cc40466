// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fsm/fsm.h"
#include "platform/log.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Korvane::Core::Runtime::FSM::FSM;
using Korvane::Core::Runtime::FSM::FSMAction;
using Korvane::Core::Runtime::FSM::FSMState;

namespace {

// Writes every hook it receives to a shared journal; optional callbacks let a test act from inside
// a hook (send an event, add an action).
class Recorder : public FSMAction {
 public:
  // The journal is kept by reference, so it must outlive the recorder; the tag is moved in, as
  // each recorder keeps its own copy.
  Recorder(FSMState& owner, std::vector<std::string>& journal, std::string tag)
      : FSMAction(owner), journal(journal), tag(std::move(tag)) {}

  void OnEnter() override {
    // The entry is written before the callback runs, so whatever the callback sets off lands after
    // it. That is why "1a.Enter" comes before "1a.Exit" when 1a sends an event from its own hook.
    journal.push_back(tag + ".Enter");
    if (onEnter) onEnter();
  }
  void OnUpdate(float dt) override {
    // std::to_string prints six decimals, so 0.5 becomes "0.500000" and the first four characters
    // give "0.50". The cut leaves two decimals only for values from 0 to below 10.
    journal.push_back(tag + ".Update(" + std::to_string(dt).substr(0, 4) + ")");
    if (onUpdate) onUpdate();
  }
  void OnExit() override { journal.push_back(tag + ".Exit"); }
  void OnDestroy() override { journal.push_back(tag + ".Destroy"); }

  // Both callbacks start out empty and are tested before the call, since calling an empty
  // std::function throws std::bad_function_call.
  std::function<void()> onEnter;
  std::function<void()> onUpdate;

 private:
  std::vector<std::string>& journal;
  std::string tag;
};

// Overrides the text form so that a warning that mentions the action can be compared word for
// word.
class Named : public FSMAction {
 public:
  using FSMAction::FSMAction;
  std::string ToString() const override { return "Named"; }
};

class ThrowsWhileMade : public FSMAction {
 public:
  // The base constructor has already run with the owner when this throws, so unwinding runs the
  // base destructor but not this class's own. Anything the base part recorded in the state has to
  // be undone on that path.
  explicit ThrowsWhileMade(FSMState& owner) : FSMAction(owner) { throw std::runtime_error("no"); }
};

// States 1 and 2, transition 1 --10--> 2; state 1 has actions "1a", "1b", state 2 has "2a".
class FsmTest : public ::testing::Test {
 protected:
  // Actions run in the order they are made here, which the expected journals rely on: 1a before
  // 1b. State 2 gets no transition, so any event sent there goes unmatched unless a test adds one.
  FsmTest() : fsm("door") {
    s1 = fsm.AddState(1);
    s2 = fsm.AddState(2);
    s1->AddTransition(10, *s2);
    a1 = &s1->CreateAction<Recorder>(journal, "1a");
    b1 = &s1->CreateAction<Recorder>(journal, "1b");
    a2 = &s2->CreateAction<Recorder>(journal, "2a");
  }

  // Declared before fsm, so it is built first and destroyed last; the recorders made in the
  // constructor body hold a reference to it.
  std::vector<std::string> journal;
  FSM fsm;
  FSMState* s1 = nullptr;
  FSMState* s2 = nullptr;
  Recorder* a1 = nullptr;
  Recorder* b1 = nullptr;
  Recorder* a2 = nullptr;
};

using Journal = std::vector<std::string>;

}  // namespace

TEST_F(FsmTest, StartEntersAndEventExitsThenEnters) {
  EXPECT_EQ(fsm.Name(), "door");
  // An id of 0 reports that there is no such state; before Start, both the current and the
  // previous state are unset.
  EXPECT_EQ(fsm.GetCurrentState(), 0);
  EXPECT_EQ(fsm.GetPreviousState(), 0);

  fsm.Start(1);
  EXPECT_EQ(journal, (Journal{"1a.Enter", "1b.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 1);
  EXPECT_EQ(fsm.GetPreviousState(), 0);

  journal.clear();
  fsm.SendEvent(10);
  // Exit hooks run in the same order as enter hooks, not in reverse, and they finish before the
  // new state's first enter hook.
  EXPECT_EQ(journal, (Journal{"1a.Exit", "1b.Exit", "2a.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 2);
  EXPECT_EQ(fsm.GetPreviousState(), 1);
  EXPECT_EQ(fsm.currentState, s2);
  EXPECT_EQ(fsm.previousState, s1);
}

TEST_F(FsmTest, StateSendEventForwardsToItsMachine) {
  fsm.Start(1);
  journal.clear();
  s2->SendEvent(10);  // any state forwards; the current state's table decides
  EXPECT_EQ(journal, (Journal{"1a.Exit", "1b.Exit", "2a.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 2);
}

TEST_F(FsmTest, MissingTransitionWarnsAndStays) {
  fsm.Start(1);
  // Moves to state 2, whose table is empty, so event 11 finds nothing. The current and previous
  // ids must then still be those left by this move, 2 and 1.
  fsm.SendEvent(10);
  journal.clear();
  LogCapture log;
  fsm.SendEvent(11);
  EXPECT_EQ(log.Texts(LogLevel::Warning), (Journal{"The current state has no transition for event 11"}));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(fsm.GetCurrentState(), 2);
  EXPECT_EQ(fsm.GetPreviousState(), 1);
}

TEST_F(FsmTest, SendEventBeforeStartThrowsAndChangesNothing) {
  LogCapture log;
  // Without a current state there is no table to look in. This counts as a caller error and
  // throws, directly or through a state, whereas an unmatched event on a running machine only logs
  // a warning.
  EXPECT_THROW(fsm.SendEvent(10), std::logic_error);
  EXPECT_THROW(s1->SendEvent(10), std::logic_error);
  EXPECT_EQ(fsm.currentState, nullptr);
  EXPECT_EQ(fsm.previousState, nullptr);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(log.Lines().empty());
  // The machine is still fine to start afterwards.
  fsm.Start(1);
  EXPECT_EQ(fsm.GetCurrentState(), 1);
}

TEST_F(FsmTest, StartWithUnknownIdWarnsAndChangesNothing) {
  LogCapture log;
  // Id 7 was never added. The lookup fails before any hook runs or any pointer moves, and the
  // caller gets a warning rather than an exception.
  fsm.Start(7);
  EXPECT_EQ(log.Texts(LogLevel::Warning), (Journal{"The FSM doesn't contain: 7"}));
  EXPECT_EQ(fsm.currentState, nullptr);
  EXPECT_TRUE(journal.empty());
}

TEST_F(FsmTest, StartOnRunningMachineLeavesCurrentState) {
  fsm.Start(2);
  journal.clear();
  // On a running machine Start acts as a change of state: state 2 gets its exit hook and becomes
  // the previous state.
  fsm.Start(1);
  EXPECT_EQ(journal, (Journal{"2a.Exit", "1a.Enter", "1b.Enter"}));
  EXPECT_EQ(fsm.GetPreviousState(), 2);
}

TEST_F(FsmTest, ChangeToCurrentStateExitsAndReenters) {
  fsm.Start(1);
  journal.clear();
  // Changing to the state already current is not skipped. It runs a full exit and enter, and the
  // previous id becomes 1 as well.
  fsm.ChangeToState(*s1);
  EXPECT_EQ(journal, (Journal{"1a.Exit", "1b.Exit", "1a.Enter", "1b.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 1);
  EXPECT_EQ(fsm.GetPreviousState(), 1);
}

TEST_F(FsmTest, EnterStateRunsActionsWithoutChangingCurrent) {
  fsm.Start(1);
  journal.clear();
  // EnterState only runs the target's enter hooks: state 1 gets no exit, and neither the current
  // nor the previous state moves.
  fsm.EnterState(*s2);
  EXPECT_EQ(journal, (Journal{"2a.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 1);
  EXPECT_EQ(fsm.GetPreviousState(), 0);
}

TEST_F(FsmTest, EnterActionThatMovesOnSkipsTheRestOfItsRun) {
  // Set before Start because the hook fires inside it. The nested event finds transition 10 only
  // because state 1 is already current when its enter hooks run. Note that 1b then gets an exit
  // without ever having had an enter.
  a1->onEnter = [this] { fsm.SendEvent(10); };
  fsm.Start(1);
  // 1b never enters: the machine left state 1 during 1a's enter hook.
  EXPECT_EQ(journal, (Journal{"1a.Enter", "1a.Exit", "1b.Exit", "2a.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 2);
  EXPECT_EQ(fsm.GetPreviousState(), 1);
}

TEST_F(FsmTest, UpdateActionThatMovesOnSkipsTheRestOfItsRun) {
  fsm.Start(1);
  a1->onUpdate = [this] { fsm.SendEvent(10); };
  journal.clear();
  fsm.Update(0.5f);
  // The nested change ends the update run: 1b is not updated, and 2a is entered but gets no update
  // until the next call.
  EXPECT_EQ(journal, (Journal{"1a.Update(0.50)", "1a.Exit", "1b.Exit", "2a.Enter"}));
  EXPECT_EQ(fsm.GetCurrentState(), 2);
}

TEST_F(FsmTest, ActionAddedDuringARunRunsInTheSameRun) {
  Recorder* late = nullptr;
  a1->onEnter = [&] {
    // Adding here grows the action list while the machine is walking it, so that walk must survive
    // growth and look at the length again at each step. The null test keeps a second enter from
    // adding another action.
    if (late == nullptr) late = &s1->CreateAction<Recorder>(journal, "late");
  };
  fsm.Start(1);
  EXPECT_EQ(journal, (Journal{"1a.Enter", "1b.Enter", "late.Enter"}));
}

TEST_F(FsmTest, UpdateAndDestroyReachOnlyTheCurrentState) {
  fsm.Update(0.25f);
  fsm.Destroy();
  EXPECT_TRUE(journal.empty()) << "an idle machine runs no hooks";

  fsm.Start(1);
  journal.clear();
  fsm.Update(0.25f);
  EXPECT_EQ(journal, (Journal{"1a.Update(0.25)", "1b.Update(0.25)"}));

  journal.clear();
  // Only the current state's actions get the destroy hook, so 2a stays silent. The current state
  // is kept, which lets event 10 still find its transition afterwards.
  fsm.Destroy();
  EXPECT_EQ(journal, (Journal{"1a.Destroy", "1b.Destroy"}));

  // Destroy ends nothing: the machine keeps working.
  journal.clear();
  fsm.SendEvent(10);
  fsm.Update(1.0f);
  EXPECT_EQ(journal, (Journal{"1a.Exit", "1b.Exit", "2a.Enter", "2a.Update(1.00)"}));
}

TEST_F(FsmTest, RepeatedStateIdIsRefusedAndFirstKept) {
  LogCapture log;
  // A refused id returns null instead of the existing state, so a caller that may repeat ids has
  // to check the result.
  EXPECT_EQ(fsm.AddState(1), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Warning), (Journal{"The FSM already contains: 1"}));
  fsm.Start(1);
  EXPECT_EQ(fsm.currentState, s1);
  EXPECT_EQ(journal, (Journal{"1a.Enter", "1b.Enter"}));
}

TEST_F(FsmTest, RepeatedTransitionIsAnErrorAndFirstKept) {
  FSMState* s3 = fsm.AddState(3);
  LogCapture log;
  // Unlike a repeated state id, which is a warning, this logs at error level. The target stays s2,
  // and event 10 still leads to state 2.
  s1->AddTransition(10, *s3);
  EXPECT_EQ(log.Texts(LogLevel::Error), (Journal{"state 1 already contains transition for 10"}));
  EXPECT_EQ(s1->GetTransition(10), s2);
  EXPECT_EQ(s1->GetTransition(99), nullptr);
  fsm.Start(1);
  fsm.SendEvent(10);
  EXPECT_EQ(fsm.GetCurrentState(), 2);
}

TEST_F(FsmTest, TransitionMayLeadIntoAnotherMachinesState) {
  FSM other("other");
  FSMState* foreign = other.AddState(5);
  // The target is taken as it is, with no check of which machine it belongs to. So fsm reports
  // current id 5 although it has no such state itself, while the other machine stays idle at 0.
  s2->AddTransition(20, *foreign);
  fsm.Start(2);
  fsm.SendEvent(20);
  EXPECT_EQ(fsm.GetCurrentState(), 5);
  EXPECT_EQ(other.GetCurrentState(), 0);
}

TEST(FsmActions, MadeActionJoinsItsStateOnceAndRepeatIsRefused) {
  FSM fsm("m");
  FSMState* s = fsm.AddState(1);
  Named& action = s->CreateAction<Named>();
  // CreateAction has already put the action in the list, so the explicit AddAction below is a
  // repeat and must leave the size at 1.
  ASSERT_EQ(s->GetActions(), (std::vector<FSMAction*>{&action}));
  EXPECT_EQ(&action.GetOwner(), s);
  EXPECT_EQ(&s->GetOwner(), &fsm);

  LogCapture log;
  s->AddAction(action);
  EXPECT_EQ(log.Texts(LogLevel::Warning), (Journal{"This state already contains Named"}));
  EXPECT_EQ(s->GetActions().size(), 1u);
}

TEST(FsmActions, ForeignActionIsAddedWithAWarningAndRuns) {
  std::vector<std::string> journal;
  FSM fsm("m");
  FSMState* s1 = fsm.AddState(1);
  FSMState* s2 = fsm.AddState(2);
  Recorder& shared = s1->CreateAction<Recorder>(journal, "shared");

  LogCapture log;
  // The action belongs to s1 but is now listed in s2 too. The mismatch is only warned about, and
  // starting state 2 runs it like any other.
  s2->AddAction(shared);
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  const std::string line = log.Texts(LogLevel::Warning)[0];
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. The class name is then looked for anywhere, which leaves the exact default text open.
  EXPECT_EQ(line.rfind("This state doesn't own ", 0), 0u) << line;
  EXPECT_NE(line.find("Recorder"), std::string::npos) << "default text form names the class: " << line;
  EXPECT_EQ(s2->GetActions(), (std::vector<FSMAction*>{&shared}));

  fsm.Start(2);
  EXPECT_EQ(journal, (Journal{"shared.Enter"}));
}

TEST(FsmActions, ActionWhoseConstructorThrowsLeavesNoEntry) {
  FSM fsm("m");
  FSMState* s = fsm.AddState(1);
  EXPECT_THROW(s->CreateAction<ThrowsWhileMade>(), std::runtime_error);
  EXPECT_TRUE(s->GetActions().empty());
  fsm.Start(1);  // would touch a freed action if the entry had stayed
  fsm.Update(0.1f);
  EXPECT_EQ(fsm.GetCurrentState(), 1);
}
