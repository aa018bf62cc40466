// SPDX-License-Identifier: MIT
#include "core/process/process_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/process/process.h"
#include "core/process/process_rythmer.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Korvane::Core::Runtime::Process;

namespace {

// Shared call log. Probe hooks and the callbacks that tests register append to this one vector, so
// a single comparison checks both which calls ran and their order across several processes. It
// outlives each test, so both fixtures clear it in SetUp.
std::vector<std::string> g_calls;

// Records every hook it gets; tests give it behaviour through the optional actions.
class Probe : public Process {
 public:
  explicit Probe(std::string name) : name(std::move(name)) {}
  // The count rises and the log entry is written before onUpdate runs. The action therefore sees
  // updates == 1 on the first update, and whatever it triggers, such as the OnBegin of a process
  // it launches, is logged after this Update.
  void Update(float dt) override {
    ++updates;
    lastDt = dt;
    g_calls.push_back(name + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void Pause(bool isPause) override { g_calls.push_back(name + (isPause ? ".Pause" : ".Resume")); }
  void OnBegin() override { g_calls.push_back(name + ".OnBegin"); }
  // Logs before running the action, so an action that restarts the probe leaves OnTerminate
  // followed by OnBegin in the log.
  void OnTerminate() override {
    g_calls.push_back(name + ".OnTerminate");
    if (onTerminate) onTerminate(*this);
  }

  std::string name;
  int updates = 0;
  float lastDt = 0;
  // The action receives the probe as an argument. A lambda stored here that captured a shared_ptr
  // to its own probe would form a reference cycle and keep the probe alive.
  std::function<void(Probe&)> onUpdate;
  std::function<void(Probe&)> onTerminate;
};

std::shared_ptr<Probe> MakeProbe(const std::string& name) { return std::make_shared<Probe>(name); }

// Terminates itself on its n-th update.
void TerminateOnUpdate(Probe& p, int n) {
  // n is copied because the lambda outlives this call. The test is for equality, so the probe ends
  // on update n alone: one that is restarted and counts on to n + 1 keeps running, and one that
  // should end again needs updates set back first.
  p.onUpdate = [n](Probe& self) {
    if (self.updates == n) self.Terminate();
  };
}

class ProcessManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  // Hands over the calls logged since the previous Take, so each expectation covers only the steps
  // in between. The clear is needed because a moved-from vector has an unspecified content.
  std::vector<std::string> Take() {
    auto calls = std::move(g_calls);
    g_calls.clear();
    return calls;
  }
  ProcessManager manager;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(ProcessManagerTest, LaunchStartsAndEveryPassUpdatesInLaunchOrder) {
  manager.UpdateProcesses(0.016f);  // an empty manager: nothing happens
  auto a = MakeProbe("a");
  auto b = MakeProbe("b");
  EXPECT_EQ(a->State(), ProcessState::CREATED);
  manager.LaunchProcess(a);
  manager.LaunchProcess(b);
  EXPECT_EQ(a->State(), ProcessState::STARTED);
  // OnBegin runs inside LaunchProcess itself, before any pass has taken place.
  EXPECT_EQ(Take(), (Calls{"a.OnBegin", "b.OnBegin"}));
  manager.UpdateProcesses(0.25f);
  manager.UpdateProcesses(0.5f);
  EXPECT_EQ(Take(), (Calls{"a.Update", "b.Update", "a.Update", "b.Update"}));
  EXPECT_FLOAT_EQ(b->lastDt, 0.5f);

  // A process launched twice stands twice and is updated twice per pass.
  manager.LaunchProcess(a);
  manager.UpdateProcesses(0.1f);
  // The second launch calls OnBegin again although a is already running, and appends a new entry
  // behind b, which gives the order a, b, a.
  EXPECT_EQ(Take(), (Calls{"a.OnBegin", "a.Update", "b.Update", "a.Update"}));

  // The rejected launch must leave the list as it was: the next pass shows the same three updates.
  EXPECT_THROW(manager.LaunchProcess(nullptr), std::invalid_argument);
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"a.Update", "b.Update", "a.Update"}));
}

TEST_F(ProcessManagerTest, SelfTerminationEndsTheProcessInTheSamePassAndStartsFollowUpsAtItsEnd) {
  auto parent = MakeProbe("parent");
  auto other = MakeProbe("other");
  auto first = MakeProbe("first");
  auto second = MakeProbe("second");
  // Ending on the second update makes the first pass an ordinary one, so the calls taken after the
  // second pass belong to the ending alone.
  TerminateOnUpdate(*parent, 2);
  parent->Attach(first);
  parent->Attach(second);
  parent->AddTerminateCallback([] { g_calls.push_back("notice 1"); });
  parent->AddTerminateCallback([] { g_calls.push_back("notice 2"); });
  manager.LaunchProcess(parent);
  manager.LaunchProcess(other);
  manager.UpdateProcesses(0.1f);
  Take();

  manager.UpdateProcesses(0.1f);
  // OnTerminate and the notices in the pass; follow-ups begin at its end, after the others.
  EXPECT_EQ(Take(), (Calls{"parent.Update", "parent.OnTerminate", "notice 1", "notice 2", "other.Update",
                           "first.OnBegin", "second.OnBegin"}));
  EXPECT_EQ(parent->State(), ProcessState::TERMINATED);
  EXPECT_EQ(first->State(), ProcessState::STARTED);
  // Follow-ups begin once the pass has gone through the running processes, so their first Update
  // comes in the next pass. A process launched by an action during a pass is instead updated in
  // that same pass.
  EXPECT_EQ(first->updates, 0);

  // The parent is gone; the follow-ups run after the processes already running.
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"other.Update", "first.Update", "second.Update"}));
  // Its attached list is kept.
  EXPECT_EQ(parent->Attached(), (std::vector<std::shared_ptr<Process>>{first, second}));
}

TEST_F(ProcessManagerTest, TerminatedOrCancelledFromOutsideGetOneMoreUpdate) {
  auto terminated = MakeProbe("terminated");
  auto cancelled = MakeProbe("cancelled");
  auto followUp = MakeProbe("followUp");
  int notices = 0;
  cancelled->Attach(followUp);
  cancelled->AddTerminateCallback([&] { ++notices; });
  manager.LaunchProcess(terminated);
  manager.LaunchProcess(cancelled);
  Take();

  terminated->Terminate();
  // Capturing starts after Terminate, so the one expected line can only come from Cancel.
  Engine::LogCapture log;
  cancelled->Cancel();
  EXPECT_EQ(log.Lines(), (std::vector<Engine::LogLine>{{Engine::LogLevel::Info, "count down Cancel"}}));
  EXPECT_EQ(cancelled->State(), ProcessState::CANCELLED);
  EXPECT_TRUE(g_calls.empty());  // nothing happens at once

  manager.UpdateProcesses(0.1f);
  // The cancelled one gets no OnTerminate, no notice and starts no follow-up.
  EXPECT_EQ(Take(), (Calls{"terminated.Update", "terminated.OnTerminate", "cancelled.Update"}));
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(followUp->State(), ProcessState::CREATED);

  // A silent second pass shows that both processes were dropped at the end of their last update.
  manager.UpdateProcesses(0.1f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ProcessManagerTest, AProcessPutBackToWorkWhileTerminatingStaysButStillStartsItsFollowUps) {
  auto revived = MakeProbe("revived");
  auto viaNotice = MakeProbe("viaNotice");
  auto followUp = MakeProbe("followUp");
  TerminateOnUpdate(*revived, 1);
  TerminateOnUpdate(*viaNotice, 1);
  // Start runs while the manager is still handling the end of the process. The state is STARTED
  // again by the time the hook returns, and the process is expected to keep its place in the list.
  revived->onTerminate = [](Probe& self) { self.Start(); };
  // Captures a raw pointer because viaNotice itself stores the callback; a shared_ptr here would
  // keep the probe alive through its own callback list.
  viaNotice->AddTerminateCallback([p = viaNotice.get()] { p->Start(); });
  revived->Attach(followUp);
  manager.LaunchProcess(revived);
  manager.LaunchProcess(viaNotice);
  Take();

  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"revived.Update", "revived.OnTerminate", "revived.OnBegin", "viaNotice.Update",
                           "viaNotice.OnTerminate", "viaNotice.OnBegin", "followUp.OnBegin"}));
  // The second update brings updates to 2, which no longer equals the 1 given to
  // TerminateOnUpdate, so neither process ends again.
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"revived.Update", "viaNotice.Update", "followUp.Update"}));
}

TEST_F(ProcessManagerTest, ProcessesLaunchedDuringAPassAreUpdatedInIt) {
  auto launcher = MakeProbe("launcher");
  auto child = MakeProbe("child");
  auto grandchild = MakeProbe("grandchild");
  // The child launches a grandchild in the same way, so the list grows twice while the pass is
  // walking it. The pass has to reach entries added behind the current one; the updates == 1
  // checks keep later updates from launching more.
  launcher->onUpdate = [&](Probe& self) {
    if (self.updates == 1) manager.LaunchProcess(child);
  };
  child->onUpdate = [&](Probe& self) {
    if (self.updates == 1) manager.LaunchProcess(grandchild);
  };
  manager.LaunchProcess(launcher);
  Take();
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"launcher.Update", "child.OnBegin", "child.Update", "grandchild.OnBegin",
                           "grandchild.Update"}));
}

TEST_F(ProcessManagerTest, ManyProcessesStartingAndEndingInOnePass) {
  // More than the lists are made for: 150 running, 30 ending with two follow-ups each.
  std::vector<std::shared_ptr<Probe>> running;
  int followUpsBegun = 0;
  for (int i = 0; i < 150; ++i) {
    auto p = MakeProbe("p");
    // Picks i = 0, 5, ..., 145, which is 30 of the 150 processes.
    if (i % 5 == 0) {
      TerminateOnUpdate(*p, 1);
      for (int k = 0; k < 2; ++k) {
        auto f = MakeProbe("f");
        // Counts the first Update of a follow-up, not its OnBegin. The first pass ends the 30
        // parents and begins their follow-ups, and the second updates them, giving 30 * 2 = 60.
        f->onUpdate = [&followUpsBegun](Probe& self) {
          if (self.updates == 1) ++followUpsBegun;
        };
        p->Attach(f);
      }
    }
    running.push_back(p);
    manager.LaunchProcess(p);
  }
  manager.UpdateProcesses(0.1f);
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(followUpsBegun, 60);
  int stillRunning = 0;
  // The comparison adds 0 or 1. The 30 ended probes stopped at one update, and the other 120 have
  // had two.
  for (const auto& p : running) stillRunning += p->updates == 2;
  EXPECT_EQ(stillRunning, 120);
}

TEST_F(ProcessManagerTest, PauseReachesOnlyProcessesStillAtWork) {
  auto running = MakeProbe("running");
  auto ending = MakeProbe("ending");
  auto cancelling = MakeProbe("cancelling");
  auto later = MakeProbe("later");
  for (const auto& p : {running, ending, cancelling, later}) manager.LaunchProcess(p);
  Take();
  // ending and cancelling stay in the manager's list until the next pass, so the pause has to pass
  // them over by their state and not by their absence.
  ending->Terminate();
  Engine::LogCapture log;
  cancelling->Cancel();

  manager.PauseProcesses(true);
  EXPECT_EQ(Take(), (Calls{"running.Pause", "later.Pause"}));
  // The manager keeps updating all of them while paused.
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(Take(), (Calls{"running.Update", "ending.Update", "ending.OnTerminate", "cancelling.Update",
                           "later.Update"}));
  manager.PauseProcesses(false);
  EXPECT_EQ(Take(), (Calls{"running.Resume", "later.Resume"}));
}

TEST_F(ProcessManagerTest, ARelaunchedProcessKeepsItsFollowUpsAndListeners) {
  auto p = MakeProbe("p");
  auto followUp = MakeProbe("followUp");
  int notices = 0;
  p->Attach(followUp);
  const auto handle = p->AddTerminateCallback([&] { ++notices; });
  TerminateOnUpdate(*p, 1);
  manager.LaunchProcess(p);
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(notices, 1);

  // Without the reset the next update would count 2, the equality check in TerminateOnUpdate would
  // not hold, and p would keep running instead of ending a second time.
  p->updates = 0;
  followUp->Terminate();  // the first run of the follow-up ends on its next update
  manager.LaunchProcess(p);
  // followUp was launched by the first end, so it stands ahead of p here. It ends first, then p
  // ends and launches it again, so the STARTED state below can only come from that second launch.
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(followUp->State(), ProcessState::STARTED);  // launched again by the second end

  // A removed listener is no longer told.
  EXPECT_TRUE(p->RemoveTerminateCallback(handle));
  EXPECT_FALSE(p->RemoveTerminateCallback(handle));
  p->updates = 0;
  manager.LaunchProcess(p);
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(notices, 2);
}

TEST_F(ProcessManagerTest, ProcessOperations) {
  auto p = MakeProbe("p");
  p->Start();
  EXPECT_EQ(p->State(), ProcessState::STARTED);
  EXPECT_EQ(Take(), (Calls{"p.OnBegin"}));

  // Listeners in the order added; one that removes another during the notice does not stop it
  // from being told this time.
  Process::CallbackHandle second = 0;
  p->AddTerminateCallback([&] {
    g_calls.push_back("one");
    p->RemoveTerminateCallback(second);
  });
  second = p->AddTerminateCallback([] { g_calls.push_back("two"); });
  p->InvokeTerminateCallback();
  p->InvokeTerminateCallback();
  EXPECT_EQ(Take(), (Calls{"one", "two", "one"}));

  // Attach accepts repeats; no follow-up can be null.
  auto q = MakeProbe("q");
  p->Attach(q);
  p->Attach(q);
  EXPECT_EQ(p->Attached(), (std::vector<std::shared_ptr<Process>>{q, q}));
  EXPECT_THROW(p->Attach(nullptr), std::invalid_argument);
  EXPECT_EQ(p->Attached().size(), 2u);
}

namespace {

class ProcessRythmerTest : public ::testing::Test {
 protected:
  // Scene objects and engine time are global, so a component or clock value left by an earlier
  // test would otherwise take part in the frames run here.
  void SetUp() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    g_calls.clear();
  }
  void TearDown() override { Engine::Scene::Clear(); }
};

}  // namespace

TEST_F(ProcessRythmerTest, AdvancesItsManagerWithTheFrameTimeOnlyWhenUsingEngineTime) {
  Engine::GameObject* go = Engine::GameObject::Create("rythmer");
  auto* rythmer = go->AddComponent<ProcessRythmer>();
  EXPECT_TRUE(rythmer->useEngineTime);
  auto p = MakeProbe("p");
  rythmer->ProcessManager().LaunchProcess(p);

  Engine::Frame::Run(1.0f / 60);
  Engine::Frame::Run(1.0f / 60);
  EXPECT_EQ(p->updates, 2);
  EXPECT_FLOAT_EQ(p->lastDt, 1.0f / 60);

  rythmer->useEngineTime = false;
  Engine::Frame::Run(1.0f / 60);
  EXPECT_EQ(p->updates, 2);
  // Whoever holds the manager can still drive it.
  rythmer->ProcessManager().UpdateProcesses(0.5f);
  EXPECT_EQ(p->updates, 3);
}

TEST_F(ProcessRythmerTest, ACloneGetsItsOwnEmptyManager) {
  Engine::GameObject* go = Engine::GameObject::Create("rythmer");
  auto* rythmer = go->AddComponent<ProcessRythmer>();
  // The original is switched off, so if p were updated during the frame below, the update could
  // only come through the copy. The false found in the copy also shows that the flag is cloned,
  // since a new component starts with true.
  rythmer->useEngineTime = false;
  auto p = MakeProbe("p");
  rythmer->ProcessManager().LaunchProcess(p);

  Engine::GameObject* copy = Engine::Instantiate(go);
  auto* cloned = copy->GetComponent<ProcessRythmer>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_FALSE(cloned->useEngineTime);
  EXPECT_NE(&cloned->ProcessManager(), &rythmer->ProcessManager());
  cloned->useEngineTime = true;
  Engine::Frame::Run(1.0f / 60);
  EXPECT_EQ(p->updates, 0);
}
