// SPDX-License-Identifier: MIT
#include "core/tick/tick_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tick/tickable_behaviour.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/time.h"

namespace KT = Korvane::Core::Runtime::TickManager;
using namespace Engine;

namespace Korvane::Core::Runtime::Singleton {
// This explicit specialization needs the primary template to be declared by an included header.
// Lookup drops the result of GetInstance, and the test reads the manager through Instance()
// afterwards.
template <>
struct SingletonTestAccess<KT::TickManager> {
  static void Lookup() { KT::TickManager::GetInstance(); }
};
}  // namespace Korvane::Core::Runtime::Singleton

namespace {

// Tests compare this value exactly with the step received, so it has to reach the tickables
// unchanged.
constexpr float kStep = 1.0f / 60;

// Who was ticked, in order, and with which time step.
struct TickLog {
  // names and steps grow together: entry i of both belongs to the same tick.
  std::vector<std::string> names;
  std::vector<float> steps;
};

// A tickable that is no engine component: tests add and remove it by hand. The manager keeps plain
// pointers to it, so it has to live through every tick made while it is registered. The log is
// held by reference and belongs to the fixture, which outlives the recorders in the test body.
class Recorder : public KT::ITickable {
 public:
  Recorder(std::string name, std::int32_t id, TickLog& log) : name_(std::move(name)), id_(id), log_(log) {}
  std::int32_t GetId() override { return id_; }
  void OnTickableEnabled() override {}
  void OnTickableDisabled() override {}
  // Records the tick before running onTick, so objects added by the action appear behind this one
  // in the log.
  void OnTickableUpdated(float dt) override {
    log_.names.push_back(name_);
    log_.steps.push_back(dt);
    if (onTick) onTick();
  }
  void SetListIndex(int index) override { listIndex = index; }
  int GetListIndex() override { return listIndex; }

  std::function<void()> onTick;
  // The manager writes the index when it adds the object; -1 means it has not been added yet.
  int listIndex = -1;

 private:
  std::string name_;
  std::int32_t id_;
  TickLog& log_;
};

// Behaviours of two unrelated subclasses that keep the default id, and one with its own group.
class CountingA : public KT::TickableBehaviour {
  ENGINE_COMPONENT(CountingA)
 public:
  int ticks = 0;
  void OnTickableUpdated(float) override { ++ticks; }
  bool IsAdded() const { return isAdded; }
};

class CountingB : public KT::TickableBehaviour {
  ENGINE_COMPONENT(CountingB)
 public:
  int ticks = 0;
  void OnTickableUpdated(float) override { ++ticks; }
};

class OwnGroup : public KT::TickableBehaviour {
  ENGINE_COMPONENT(OwnGroup)
 public:
  std::int32_t GetId() override { return 42; }
};

class TickManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
  }
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }

  // Builds the manager as an ordinary component, so these tests need neither a registered template
  // nor the lookup.
  static KT::TickManager* MakeManager() { return GameObject::Create("UpdateManager")->AddComponent<KT::TickManager>(); }

  TickLog log;
};

TEST_F(TickManagerTest, GroupsTickInOrderOfFirstRegistrationThenByRegistration) {
  KT::TickManager* manager = MakeManager();
  ASSERT_EQ(KT::TickManager::Instance(), manager);
  Recorder a("a7", 7, log), b("b3", 3, log), c("c7", 7, log), d("d5", 5, log);
  // The ids arrive as 7, 3, 7, 5. Groups are ticked as 7, 3, 5, by first appearance and not by
  // value, and c joins a in group 7 at index 1.
  for (Recorder* r : {&a, &b, &c, &d}) manager->AddTickable(r);

  EXPECT_EQ(a.listIndex, 0);
  EXPECT_EQ(c.listIndex, 1);
  EXPECT_EQ(b.listIndex, 0);
  EXPECT_EQ(d.listIndex, 0);

  Frame::Run(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"a7", "c7", "b3", "d5"}));
  EXPECT_EQ(log.steps, std::vector<float>(4, kStep));

  Frame::Run(kStep);
  EXPECT_EQ(log.names.size(), 8u);
}

TEST_F(TickManagerTest, ObjectAddedTwiceIsTickedTwiceAndNeedsTwoRemovals) {
  KT::TickManager* manager = MakeManager();
  Recorder r("r", 1, log);
  manager->AddTickable(&r);
  manager->AddTickable(&r);
  // Both entries share one object, so the index from the second add replaces the first.
  EXPECT_EQ(r.listIndex, 1);

  // Each round ticks and then removes one entry: two ticks, then one, then none. The last round
  // calls for a removal from a group that is already empty.
  const std::size_t expectedAfter[] = {2, 1, 0};
  for (std::size_t step = 0; step < 3; ++step) {
    log.names.clear();
    manager->Tick(kStep);
    EXPECT_EQ(log.names.size(), expectedAfter[step]) << "after " << step << " removals";
    manager->RemoveTickable(&r);
  }
}

TEST_F(TickManagerTest, EmptiedGroupStaysListedAndKeepsItsPlace) {
  KT::TickManager* manager = MakeManager();
  Recorder x("x7", 7, log), y("y3", 3, log), z("z7", 7, log);
  manager->AddTickable(&x);
  manager->AddTickable(&y);
  manager->RemoveTickable(&x);

  // Removing the last member leaves id 7 as a key with an empty list, and that is what preserves
  // its place in the tick order.
  ASSERT_EQ(manager->TickableDict().count(7), 1u);
  EXPECT_TRUE(manager->TickableDict().at(7).empty());
  manager->Tick(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"y3"}));

  // Group 7 was registered first and is ticked first again once it has a member.
  log.names.clear();
  manager->AddTickable(&z);
  EXPECT_EQ(z.listIndex, 0);
  manager->Tick(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"z7", "y3"}));
}

TEST_F(TickManagerTest, RemovalKeepsOthersInOrderWithTheirRecordedIndices) {
  KT::TickManager* manager = MakeManager();
  Recorder a("a", 1, log), b("b", 1, log), c("c", 1, log);
  for (Recorder* r : {&a, &b, &c}) manager->AddTickable(r);
  manager->RemoveTickable(&a);
  manager->Tick(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"b", "c"}));
  // b now stands at position 0 but still reports 1. The index is the position at the time of
  // adding and cannot be used to find the object after a removal.
  EXPECT_EQ(b.listIndex, 1);
  EXPECT_EQ(c.listIndex, 2);
}

TEST_F(TickManagerTest, ObjectsAndGroupsAddedDuringAPassAreTickedInIt) {
  KT::TickManager* manager = MakeManager();
  Recorder first("first", 1, log), sameGroup("same", 1, log), newGroup("new", 9, log);
  bool added = false;
  first.onTick = [&] {
    if (added) return;
    added = true;
    manager->AddTickable(&sameGroup);
    manager->AddTickable(&newGroup);
  };
  manager->AddTickable(&first);
  manager->Tick(kStep);
  // The pass must notice both a longer list in the group being walked and a group that did not
  // exist when the pass began.
  EXPECT_EQ(log.names, (std::vector<std::string>{"first", "same", "new"}));
}

TEST_F(TickManagerTest, MisuseIsLoggedAndChangesNothing) {
  KT::TickManager* manager = MakeManager();
  Recorder kept("kept", 1, log), stranger("stranger", 1, log), unknown("unknown", 2, log);
  manager->AddTickable(&kept);

  LogCapture capture;
  manager->RemoveTickable(&stranger);  // known id, not in the list: silently nothing
  EXPECT_TRUE(capture.Lines().empty());
  manager->RemoveTickable(&unknown);  // id never registered
  manager->AddTickable(nullptr);
  manager->RemoveTickable(nullptr);
  // One warning each for the unknown id, the null add and the null removal.
  EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 3);
  // Asking for an unknown id must not create an empty group as a side effect, since an empty group
  // would hold a place in the tick order.
  EXPECT_EQ(manager->TickableDict().count(2), 0u);

  manager->Tick(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"kept"}));
}

TEST_F(TickManagerTest, BehaviourIsTickedWhileEnabled) {
  MakeManager();
  auto* a = GameObject::Create("a")->AddComponent<CountingA>();
  EXPECT_TRUE(a->IsAdded());
  Frame::Run(kStep);
  EXPECT_EQ(a->ticks, 1);

  a->enabled(false);
  // Registration follows the enabled flag at once, without waiting for a frame.
  EXPECT_FALSE(a->IsAdded());
  Frame::Run(kStep);
  EXPECT_EQ(a->ticks, 1);

  a->enabled(true);
  Frame::Run(kStep);
  EXPECT_EQ(a->ticks, 2);

  // Destroying disables first, so the manager holds no stale pointer.
  Ref<CountingA> ref(a);
  Destroy(a->gameObject());
  Frame::Run(kStep);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(KT::TickManager::Instance()->TickableDict().at(KT::TickableBehaviour::DefaultId).empty());
  // One more frame walks the group the destroyed behaviour has left; a stale pointer would be used
  // here.
  Frame::Run(kStep);
}

TEST_F(TickManagerTest, ManagerBuiltAfterItsTickablesInOneSceneIsReadyFirst) {
  LogCapture capture;
  CountingA* a = nullptr;
  // The tickable is created first on purpose. A silent log shows that the manager was registered
  // before the tickable was enabled and looked for it.
  Scene::Build([&] {
    a = GameObject::Create("tickable")->AddComponent<CountingA>();
    MakeManager();
  });
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(a->IsAdded());
  Frame::Run(kStep);
  EXPECT_EQ(a->ticks, 1);
}

TEST_F(TickManagerTest, BehaviourDisabledBeforeEverEnabledDoesNotTouchTheManager) {
  KT::TickManager* manager = MakeManager();
  GameObject* go = GameObject::Create("sleeping");
  // The object is made inactive before the component is added, so the behaviour is never enabled
  // and never registers.
  go->SetActive(false);
  auto* a = go->AddComponent<CountingA>();

  LogCapture capture;
  a->enabled(false);
  a->OnTickableDisabled();
  // A removal would have asked for the never-registered id and logged it.
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(manager->TickableDict().empty());
}

TEST_F(TickManagerTest, BehavioursOfDifferentSubclassesShareTheDefaultGroup) {
  KT::TickManager* manager = MakeManager();
  auto* a = GameObject::Create("a")->AddComponent<CountingA>();
  auto* b = GameObject::Create("b")->AddComponent<CountingB>();
  auto* own = GameObject::Create("own")->AddComponent<OwnGroup>();

  EXPECT_EQ(a->GetId(), b->GetId());
  EXPECT_EQ(a->GetId(), KT::TickableBehaviour::DefaultId);
  const auto& shared = manager->TickableDict().at(KT::TickableBehaviour::DefaultId);
  // Both subclasses inherit GetId, so they land in one list in order of creation, with indices 0
  // and 1.
  EXPECT_EQ(shared, (std::vector<KT::ITickable*>{a, b}));
  EXPECT_EQ(a->GetListIndex(), 0);
  EXPECT_EQ(b->GetListIndex(), 1);
  EXPECT_EQ(manager->TickableDict().at(42), (std::vector<KT::ITickable*>{own}));
}

TEST_F(TickManagerTest, WithoutManagerABehaviourWarnsOnceAndDoesNothingElse) {
  {
    LogCapture capture;
    auto* a = GameObject::Create("lonely")->AddComponent<CountingA>();
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_FALSE(a->IsAdded());
    // Finding no manager must not lead to one being created: a behaviour only warns, unlike the
    // lookup through GetInstance.
    EXPECT_EQ(KT::TickManager::Instance(), nullptr);
    EXPECT_TRUE(FindObjectsOfType<KT::TickManager>().empty());
    // Not registered, so disabling has nothing to undo and says nothing.
    a->enabled(false);
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  {
    // Registered, then the manager goes away: disabling warns once.
    KT::TickManager* manager = MakeManager();
    auto* b = GameObject::Create("orphan")->AddComponent<CountingA>();
    ASSERT_TRUE(b->IsAdded());
    DestroyImmediate(manager->gameObject());
    // Capturing starts after the manager is destroyed, so only what disabling b logs is counted.
    LogCapture capture;
    b->enabled(false);
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(KT::TickManager::Instance(), nullptr);
    EXPECT_TRUE(FindObjectsOfType<KT::TickManager>().empty());
  }
}

TEST_F(TickManagerTest, LookupInstantiatesUpdateManagerTemplateThatSurvivesSceneLoads) {
  GameObject* tmpl = KT::TickManager::RegisterTemplate();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(Resources::Load("UpdateManager"), tmpl);
  // A repeated call returns the template already registered and does not build a second one.
  EXPECT_EQ(KT::TickManager::RegisterTemplate(), tmpl);
  EXPECT_EQ(KT::TickManager::GetSingletonAttribute()->Name(), "UpdateManager");
  EXPECT_TRUE(KT::TickManager::GetSingletonAttribute()->IsDontDestroy());

  // Registering the template does not make an instance; only the lookup below does.
  ASSERT_EQ(KT::TickManager::Instance(), nullptr);
  Korvane::Core::Runtime::Singleton::SingletonTestAccess<KT::TickManager>::Lookup();
  KT::TickManager* manager = KT::TickManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->gameObject()->name(), "Korvane.Core.Runtime.TickManager.TickManager");
  EXPECT_TRUE(manager->gameObject()->isPersistent());
  // The template also carries a TickManager but is not counted among the scene's objects.
  EXPECT_EQ(FindObjectsOfType<KT::TickManager>().size(), 1u);

  // A plain tickable stays registered across the load; the scene's behaviour leaves with its
  // scene (and unregisters on the way).
  Recorder kept("kept", 5, log);
  manager->AddTickable(&kept);
  // Assigned when the builder of the first scene runs inside Load. It must not be read after the
  // second load, which destroys the object.
  CountingA* inScene = nullptr;
  Scene::Register("first", [&] { inScene = GameObject::Create("tickable")->AddComponent<CountingA>(); });
  // An empty scene: loading it only serves to remove the objects of the first one.
  Scene::Register("second", [] {});
  ASSERT_TRUE(Scene::Load("first"));
  ASSERT_TRUE(inScene->IsAdded());
  ASSERT_TRUE(Scene::Load("second"));

  EXPECT_EQ(KT::TickManager::Instance(), manager);
  EXPECT_TRUE(manager->TickableDict().at(KT::TickableBehaviour::DefaultId).empty());
  Frame::Run(kStep);
  EXPECT_EQ(log.names, (std::vector<std::string>{"kept"}));
}

}  // namespace
