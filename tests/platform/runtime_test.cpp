// SPDX-License-Identifier: MIT
// The scene runtime: lifecycle order, activation, destruction, cloning, scene loads, messages and
// routines.
#include <gtest/gtest.h>

#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;

namespace {
// Checks the scene runtime by having small components write their callbacks into g_log as
// "tag.Callback", then comparing that list with the expected sequence. The scene, the clock and
// the log outlive a single test, so the fixture resets all three before each one. Tests build
// objects, advance frames of 1/60 second with Step, and often clear the log between phases so that
// a comparison covers only the latest one. The routine tests watch local variables captured by
// their coroutines instead of the log.
std::vector<std::string> g_log;

class Base : public Component {
  ENGINE_COMPONENT(Base)
 public:
  std::string tag = "b";
  void Awake() override { g_log.push_back(tag + ".Awake"); }
  void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
  void Start() override { g_log.push_back(tag + ".Start"); }
  void Update() override { g_log.push_back(tag + ".Update"); }
  void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_log.push_back(tag + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { g_log.push_back(tag + ".Quit"); }
  bool OnMessage(std::string_view name) override {
    g_log.push_back(tag + "." + std::string(name));
    return true;
  }
};

class Early : public Base {
  ENGINE_COMPONENT(Early)
 public:
  // Lower values run first, so -10 puts this ahead of a plain Base even when it was created later.
  int ExecutionOrder() const override { return -10; }
};

class Late : public Base {
  ENGINE_COMPONENT(Late)
 public:
  int ExecutionOrder() const override { return 10; }
};

// Points at a child of its own object; a clone must point at the clone's child.
class Holder : public Component {
  ENGINE_COMPONENT(Holder)
 public:
  Ref<Transform> part;
  Ref<Transform> outside;
  // Both references go through the same call: one into the cloned hierarchy is switched to its
  // counterpart there, one to an outside object stays as it is.
  void RemapRefs(const CloneContext& ctx) override {
    ctx.Remap(part);
    ctx.Remap(outside);
  }
};

class RuntimeTest : public ::testing::Test {
 protected:
  // The log is cleared last because destroying leftover components can itself log OnDisable and
  // OnDestroy.
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    g_log.clear();
  }
  void TearDown() override { Scene::Clear(); }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Frame::Run(1.0f / 60.0f);
  }
  // The tag is set only after AddComponent returns. On an active object Awake and OnEnable have
  // already run by then and are logged under the default "b"; on an inactive one they come later
  // and carry the given tag.
  template <class T>
  static T* Add(const std::string& tag, GameObject* go = nullptr) {
    auto* c = (go ? go : GameObject::Create(tag))->AddComponent<T>();
    c->tag = tag;
    return c;
  }
};

TEST_F(RuntimeTest, SceneBuildWakesInExecutionOrderThenCreationOrder) {
  // Waking is held back until the builder returns: the Awake entries already show tags assigned
  // after AddComponent, and Early wakes first although it was created third. The two Base
  // components tie and keep creation order.
  Scene::Build([] {
    GameObject::Create("1")->AddComponent<Late>()->tag = "late";
    GameObject::Create("2")->AddComponent<Base>()->tag = "mid1";
    GameObject::Create("3")->AddComponent<Early>()->tag = "early";
    GameObject::Create("4")->AddComponent<Base>()->tag = "mid2";
  });
  EXPECT_EQ(g_log, (std::vector<std::string>{"early.Awake", "early.OnEnable", "mid1.Awake", "mid1.OnEnable", "mid2.Awake",
                                             "mid2.OnEnable", "late.Awake", "late.OnEnable"}));
  g_log.clear();
  // Every Start comes before the first Update, rather than each component doing both in turn.
  Step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"early.Start", "mid1.Start", "mid2.Start", "late.Start", "early.Update",
                                             "mid1.Update", "mid2.Update", "late.Update"}));
  g_log.clear();
  AppEvents::Pause(true);
  AppEvents::Quit();
  EXPECT_EQ(g_log, (std::vector<std::string>{"early.Pause", "mid1.Pause", "mid2.Pause", "late.Pause", "early.Quit", "mid1.Quit",
                                             "mid2.Quit", "late.Quit"}));
}

TEST_F(RuntimeTest, InactiveObjectsWakeWhenFirstActivatedAndDisabledComponentsStillWake) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  // The child is active itself but sits under an inactive parent, so adding the component wakes
  // nothing.
  Base* b = Add<Base>("c", child);
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(FindObjectsOfType<Base>().empty());
  EXPECT_EQ(FindObjectsOfType<Base>(true).size(), 1u);
  // Disabled before its first activation, the component gets Awake without OnEnable when the
  // parent is switched on.
  b->enabled(false);
  parent->SetActive(true);
  EXPECT_EQ(g_log, std::vector<std::string>{"c.Awake"});
  Step();
  EXPECT_EQ(g_log, std::vector<std::string>{"c.Awake"});  // disabled: no Start, no Update
  b->enabled(true);
  Step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
  g_log.clear();
  parent->SetActive(false);
  EXPECT_EQ(g_log, std::vector<std::string>{"c.OnDisable"});
  // Switching off an object that is already off sends no second OnDisable.
  parent->SetActive(false);
  EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(RuntimeTest, DestroyAtTheEndOfTheFrameOrAtOnce) {
  Base* a = Add<Base>("a");
  Base* b = Add<Base>("b");
  Ref<Base> ra(a), rb(b);
  Ref<GameObject> goa(a->gameObject());
  // Gets Start out of the way, so that the later comparisons hold only Update and the destruction
  // callbacks.
  Step();
  g_log.clear();
  // Destruction is deferred: a still receives its Update in the next Step, then OnDisable and
  // OnDestroy.
  Destroy(a->gameObject());
  EXPECT_TRUE(ra);  // still there until the frame ends
  DestroyImmediate(b->gameObject());
  EXPECT_FALSE(rb);
  EXPECT_TRUE(rb == nullptr);
  // Access through a Ref whose target is gone throws, whereas the raw pointer b is dangling by now
  // and must not be used.
  EXPECT_THROW(rb->tag, MissingReference);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b.OnDisable", "b.OnDestroy"}));
  g_log.clear();
  Step();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(goa);
}

TEST_F(RuntimeTest, CloningCopiesHierarchyAndRemapsReferencesIntoIt) {
  GameObject* tmpl = GameObject::CreateTemplate("Piece");
  GameObject* wheel = GameObject::CreateTemplate("Wheel");
  wheel->transform()->SetParent(tmpl->transform(), false);
  wheel->transform()->localPosition({0, 0.25f, 0});
  GameObject* elsewhere = GameObject::Create("elsewhere");
  auto* h = tmpl->AddComponent<Holder>();
  h->part = wheel->transform();
  h->outside = elsewhere->transform();
  Base* tb = tmpl->AddComponent<Base>();
  tb->tag = "t";
  EXPECT_TRUE(g_log.empty());                      // templates get no callbacks
  EXPECT_TRUE(FindObjectsOfType<Holder>().empty());  // and are never listed

  GameObject* parent = GameObject::Create("parent");
  parent->transform()->position({10, 0, 0});
  // The position is local to the parent: x is 10 + 1 = 11, and the wheel's y is 2 + 0.25 = 2.25.
  GameObject* copy = Instantiate(tmpl, {1, 2, 0}, Quat::Identity(), parent->transform());
  EXPECT_EQ(copy->name(), "Piece(Clone)");
  // The clone's fields are copied before it wakes, so even Awake is logged under "t".
  EXPECT_EQ(g_log, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
  auto* ch = copy->GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_NE(ch->part.get(), h->part.get());
  EXPECT_EQ(ch->part->gameObject()->name(), "Wheel");
  EXPECT_EQ(ch->part->parent(), copy->transform());
  EXPECT_EQ(ch->outside.get(), elsewhere->transform());
  EXPECT_EQ(copy->transform()->position(), (Vec3{11, 2, 0}));
  EXPECT_FLOAT_EQ(ch->part->position().y, 2.25f);
  EXPECT_NE(copy->GetInstanceID(), tmpl->GetInstanceID());

  // A clone of an inactive object starts inactive and wakes only when activated.
  g_log.clear();
  copy->SetActive(false);
  // Cloning the inactive copy adds nothing to the log; the lone OnDisable comes from switching off
  // the copy itself.
  GameObject* second = Instantiate(copy);
  EXPECT_FALSE(second->activeSelf());
  EXPECT_EQ(g_log, std::vector<std::string>{"t.OnDisable"});
  second->SetActive(true);
  EXPECT_EQ(g_log.back(), "t.OnEnable");
}

TEST_F(RuntimeTest, SceneLoadKeepsOnlyObjectsMarkedToSurvive) {
  Scene::Register("a", [] {
    GameObject* keep = GameObject::Create("keep");
    keep->AddComponent<Base>()->tag = "keep";
    DontDestroyOnLoad(keep);
    GameObject::Create("drop")->AddComponent<Base>()->tag = "drop";
  });
  Scene::Register("b", [] { GameObject::Create("new")->AddComponent<Base>()->tag = "new"; });
  ASSERT_TRUE(Scene::Load("a"));
  g_log.clear();
  // The old scene's objects are torn down before the new ones wake, and the surviving object gets
  // no callbacks at all.
  ASSERT_TRUE(Scene::Load("b"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"drop.OnDisable", "drop.OnDestroy", "new.Awake", "new.OnEnable"}));
  std::vector<std::string> names;
  for (GameObject* go : Scene::RootObjects()) names.push_back(go->name());
  EXPECT_EQ(names, (std::vector<std::string>{"keep", "new"}));
  EXPECT_EQ(Scene::activeSceneName(), "b");
  LogCapture log;
  EXPECT_FALSE(Scene::Load("nowhere"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(RuntimeTest, ListingFindsSubclassesAndMessagesReachTheHierarchy) {
  Base* root = Add<Base>("root");
  Early* kid = Add<Early>("kid");
  kid->transform()->SetParent(root->transform());
  GameObject* hidden = GameObject::Create("hidden");
  hidden->AddComponent<Late>()->tag = "hidden";
  hidden->transform()->SetParent(root->transform());
  hidden->SetActive(false);
  // Counts root and kid, an Early being a Base too; the Late is left out because its object is
  // inactive.
  EXPECT_EQ(FindObjectsOfType<Base>().size(), 2u);
  EXPECT_EQ(FindObjectsOfType<Early>().size(), 1u);
  g_log.clear();
  root->gameObject()->SendMessage("Ping");
  EXPECT_EQ(g_log, std::vector<std::string>{"root.Ping"});
  g_log.clear();
  // Unlike SendMessage, this goes down to the children, but skips the inactive one.
  root->gameObject()->BroadcastMessage("Ping");
  EXPECT_EQ(g_log, (std::vector<std::string>{"root.Ping", "kid.Ping"}));
}

TEST_F(RuntimeTest, RoutinesFollowTheirComponent) {
  Base* b = Add<Base>("r");
  int reached = 0;
  bool flag = false;
  // The coroutine reaches its captures through this lambda object, so the lambda and the captured
  // locals must outlive any routine that may still resume.
  auto routine = [&]() -> Routine {
    reached = 1;
    co_await NextFrame{};
    reached = 2;
    co_await WaitUntil{[&] { return flag; }};
    reached = 3;
    co_await WaitForSeconds{1.0f};
    reached = 4;
  };
  // The body runs up to its first co_await inside this call, so reached is 1 before any frame.
  b->StartCoroutine(routine());
  EXPECT_EQ(reached, 1);
  Step();
  EXPECT_EQ(reached, 2);
  Step(3);
  EXPECT_EQ(reached, 2);
  flag = true;
  Step();
  EXPECT_EQ(reached, 3);
  // The wait begins in the frame that saw the flag, and that frame does not count towards it: 59
  // more steps fall short of one second, the sixtieth completes it.
  Step(59);
  EXPECT_EQ(reached, 3);
  Step();
  EXPECT_EQ(reached, 4);
  EXPECT_EQ(Routines::CountOwnedBy(b), 0u);

  // Disabling stops every routine of the component, for good.
  reached = 0;
  b->StartCoroutine(routine());
  b->enabled(false);
  b->enabled(true);
  // Staying at 1 shows that enabling the component again does not revive the stopped routine.
  Step(3);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(Routines::CountOwnedBy(b), 0u);

  // An inactive component cannot start one.
  b->gameObject()->SetActive(false);
  LogCapture log;
  EXPECT_FALSE(b->StartCoroutine(routine()));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(RuntimeTest, RoutinesWaitForEachOtherAndCanStopThemselves) {
  Base* b = Add<Base>("r");
  std::vector<std::string> order;
  auto child = [&]() -> Routine {
    co_await WaitForEndOfFrame{};
    order.push_back("child done");
  };
  auto parent = [&]() -> Routine {
    Coroutine c = b->StartCoroutine(child());
    // Awaiting the handle parks the parent until the child has finished, hence "child done" comes
    // first.
    co_await c;
    order.push_back("parent resumed");
    b->StopAllCoroutines();  // stops itself: nothing after the next wait runs
    co_await NextFrame{};
    order.push_back("never");
  };
  b->StartCoroutine(parent());
  Step(3);
  EXPECT_EQ(order, (std::vector<std::string>{"child done", "parent resumed"}));
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RuntimeTest, EndOfFrameRunsAfterTheFrameAndDestroyedOwnersEndTheirRoutines) {
  Base* b = Add<Base>("r");
  // Here -1 means the routine has not yet resumed, and -2 would mean it ran on after its owner was
  // destroyed.
  int frameSeen = -1;
  auto r = [&]() -> Routine {
    co_await WaitForEndOfFrame{};
    frameSeen = static_cast<int>(Time::frameCount());
    co_await WaitForSeconds{5.0f};
    frameSeen = -2;
  };
  Step();
  b->StartCoroutine(r());
  Step();
  EXPECT_EQ(frameSeen, 2);  // started between frames: resumes at the end of the next one
  DestroyImmediate(b->gameObject());
  // 400 steps are about 6.7 seconds, well past the 5 second wait, so a surviving routine would
  // have shown itself.
  Step(400);
  EXPECT_EQ(frameSeen, 2);
  EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace
