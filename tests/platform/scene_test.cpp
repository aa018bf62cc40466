// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/frame.h"
#include "platform/render.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace Engine;

namespace {
std::vector<std::string> g_calls;

class Probe : public Component {
  ENGINE_COMPONENT(Probe)
 public:
  std::string tag = "p";
  int order = 0;
  int ExecutionOrder() const override { return order; }
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    g_calls.clear();
  }
  void TearDown() override { Scene::Clear(); }
};
}  // namespace

TEST_F(SceneTest, LifecycleOrder) {
  GameObject* a = GameObject::Create("a");
  auto* p = a->AddComponent<Probe>();
  p->tag = "a";
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  g_calls.clear();
  Frame::Run(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.Update"}));
  g_calls.clear();
  Destroy(a);
  EXPECT_TRUE(Ref<GameObject>(a));
  Frame::Run(1 / 60.f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(SceneTest, RoutinesWaitAndStop) {
  GameObject* a = GameObject::Create("a");
  auto* p = a->AddComponent<Probe>();
  int step = 0;
  auto r = [&]() -> Routine {
    step = 1;
    co_await WaitForSeconds{0.1f};
    step = 2;
    co_await WaitForEndOfFrame{};
    step = 3;
  };
  p->StartCoroutine(r());
  EXPECT_EQ(step, 1);
  for (int i = 0; i < 6; ++i) Frame::Run(1 / 60.f);
  EXPECT_EQ(step, 1);
  Frame::Run(1 / 60.f);
  EXPECT_EQ(step, 3);
}

// ---------------------------------------------------------------- the scene's lists

namespace {
std::vector<std::string> g_frame;

// Overrides Update only: started silently, then updated.
class Ticker : public Component {
  ENGINE_COMPONENT(Ticker)
 public:
  std::string tag = "t";
  std::function<void()> onUpdate;
  void Update() override {
    g_frame.push_back(tag + ".Update");
    if (onUpdate) onUpdate();
  }
};
// Inherits its Update from Ticker and adds nothing: still updated.
class QuietTicker : public Ticker {
  ENGINE_COMPONENT(QuietTicker)
};
// Overrides Start only, and runs early.
class Starter : public Component {
  ENGINE_COMPONENT(Starter)
 public:
  std::string tag = "s";
  int ExecutionOrder() const override { return -5; }
  void Start() override { g_frame.push_back(tag + ".Start"); }
  void OnApplicationPause(bool) override { g_frame.push_back(tag + ".Pause"); }
};
// Overrides nothing the frame calls.
class Inert : public Component {
  ENGINE_COMPONENT(Inert)
};
// A renderer, listed with the renderers.
class Dot : public Renderer {
  ENGINE_COMPONENT(Dot)
 public:
  void Draw(Canvas&) override {}
};

std::vector<int> Ids(std::span<Component* const> list) {
  std::vector<int> out;
  for (Component* c : list)
    if (c) out.push_back(c->GetInstanceID());
  return out;
}
template <class T>
std::vector<int> Ids(const std::vector<T*>& list) {
  std::vector<int> out;
  for (T* c : list) out.push_back(c->GetInstanceID());
  return out;
}
}  // namespace

TEST_F(SceneTest, ListsKeepCreationOrderThroughRemovalsAndCompaction) {
  // Every removal leaves a hole; once holes outnumber entries the lists are squeezed. Through
  // both, the listing order stays the creation order.
  std::vector<Dot*> dots;
  for (int i = 0; i < 120; ++i) dots.push_back(GameObject::Create("d" + std::to_string(i))->AddComponent<Dot>());
  std::vector<Dot*> kept;
  for (int i = 0; i < 120; ++i) {
    if (i % 3 != 0) {
      DestroyImmediate(dots[static_cast<std::size_t>(i)]->gameObject());
    } else {
      kept.push_back(dots[static_cast<std::size_t>(i)]);
    }
  }
  for (int i = 0; i < 5; ++i) kept.push_back(GameObject::Create("late")->AddComponent<Dot>());
  // One removed in the middle again, after the compaction.
  DestroyImmediate(kept[7]->gameObject());
  kept.erase(kept.begin() + 7);

  EXPECT_EQ(Ids(FindObjectsOfType<Dot>()), Ids(kept));
  EXPECT_EQ(Ids(Scene::Registered(Registry::Renderer)), Ids(kept));
  std::vector<GameObject*> roots;
  for (Dot* d : kept) roots.push_back(d->gameObject());
  EXPECT_EQ(Ids(Scene::RootObjects()), Ids(roots)) << "roots in the order they became roots";
  EXPECT_TRUE(Scene::Registered(Registry::Camera).empty());
}

namespace {
class Mark final : public Component {
  ENGINE_COMPONENT(Mark)
 public:
  int n = 0;
};
class Other final : public Component {
  ENGINE_COMPONENT(Other)
};
}  // namespace

TEST_F(SceneTest, GetComponentFindsTheFirstOfAFinalClassThroughRemovalsClonesAndLongLists) {
  // A final class is looked up by the types kept for the first components; past them, and
  // after a removal shifts the list, the answer is the one a search of every component gives.
  GameObject* go = GameObject::Create("many");
  EXPECT_EQ(go->GetComponent<Mark>(), nullptr);
  go->AddComponent<Other>();
  go->AddComponent<Other>();
  go->AddComponent<Other>();
  Mark* late = go->AddComponent<Mark>();  // the fifth, past the kept types
  late->n = 5;
  EXPECT_EQ(go->GetComponent<Mark>(), late);
  Mark* later = go->AddComponent<Mark>();
  later->n = 6;
  EXPECT_EQ(go->GetComponent<Mark>(), late) << "the first of two";
  DestroyImmediate(go->GetComponent<Other>());  // every later one moves up a place
  EXPECT_EQ(go->GetComponent<Mark>(), late);
  DestroyImmediate(late);
  EXPECT_EQ(go->GetComponent<Mark>(), later);
  EXPECT_NE(go->GetComponent<Other>(), nullptr);

  GameObject* tmpl = GameObject::CreateTemplate("t");
  tmpl->AddComponent<Other>();
  tmpl->AddComponent<Mark>()->n = 7;
  GameObject* copy = Instantiate(tmpl);
  ASSERT_NE(copy->GetComponent<Mark>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Mark>()->n, 7);
  EXPECT_EQ(copy->GetComponent<Mark>()->gameObject(), copy);
  EXPECT_EQ(copy->GetComponent<Transform>(), copy->transform());
  DestroyImmediate(copy->GetComponent<Mark>());
  EXPECT_EQ(copy->GetComponent<Mark>(), nullptr);
}

TEST_F(SceneTest, WhatCanChangeWhichRenderersAreShownMovesTheShownVersionAndNothingElseDoes) {
  // The drawing pass keeps the renderers it found shown until the version moves: a change it
  // misses leaves a renderer drawn when hidden, or missing, until some other change.
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform(), false);
  Dot* dot = child->AddComponent<Dot>();
  GameObject* other = GameObject::Create("other");
  GameObject* spare = GameObject::Create("spare");
  auto* panel = GameObject::Create("panel")->AddComponent<UIPanel>();
  GameObject* tmpl = GameObject::CreateTemplate("t");
  tmpl->AddComponent<Dot>();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  const Case cases[] = {
      {"an object switched off", [&] { root->SetActive(false); }, true},
      {"switched off again", [&] { root->SetActive(false); }, false},
      {"switched back on", [&] { root->SetActive(true); }, true},
      {"a renderer disabled", [&] { dot->enabled(false); }, true},
      {"enabled again", [&] { dot->enabled(true); }, true},
      {"a new parent", [&] { child->transform()->SetParent(other->transform(), true); }, true},
      {"a component added", [&] { other->AddComponent<Inert>(); }, true},
      {"an object made from a template", [&] { Instantiate(tmpl); }, true},
      {"a panel hidden at once", [&] { panel->SetVisibleImmediate(false); }, true},
      {"a hidden panel hidden again", [&] { panel->SetVisibleImmediate(false); }, false},
      {"a panel shown at once", [&] { panel->SetVisibleImmediate(true); }, true},
      {"a component destroyed", [&] { DestroyImmediate(other->GetComponent<Inert>()); }, true},
      {"an object destroyed", [&] { DestroyImmediate(spare); }, true},
      {"an object moved, turned and scaled",
       [&] {
         root->transform()->position({1, 2, 0});
         root->transform()->localEulerAngles({0, 0, 30});
         root->transform()->localScale({2, 2, 1});
       },
       false},
      {"a renderer reordered and given a material",
       [&] {
         dot->sortingOrder = 7;
         dot->material(std::make_shared<Material>("red", ColorRGBA{1, 0, 0, 1}));
       },
       false},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = Scene::ShownVersion();
    c.change();
    EXPECT_EQ(Scene::ShownVersion() != before, c.moves) << c.what;
  }
}

TEST_F(SceneTest, FrameCallbacksReachTheClassesThatOverrideThemInFrameOrder) {
  auto* a = GameObject::Create("a")->AddComponent<Ticker>();
  a->tag = "a";
  GameObject::Create("inert")->AddComponent<Inert>();
  auto* s = GameObject::Create("s")->AddComponent<Starter>();
  auto* q = GameObject::Create("q")->AddComponent<QuietTicker>();
  q->tag = "q";
  auto* victim = GameObject::Create("v")->AddComponent<Ticker>();
  victim->tag = "v";
  // a destroys v at once and makes a newcomer while the frame walks its list.
  Ticker* newcomer = nullptr;
  a->onUpdate = [&] {
    if (newcomer) return;
    DestroyImmediate(victim->gameObject());
    newcomer = GameObject::Create("n")->AddComponent<Ticker>();
    newcomer->tag = "n";
  };
  Frame::Run(1 / 60.f);
  EXPECT_EQ(g_frame, (std::vector<std::string>{"s.Start", "a.Update", "q.Update"}))
      << "Start in execution order first; the destroyed one skipped; the newcomer waits";
  g_frame.clear();
  Frame::Run(1 / 60.f);
  EXPECT_EQ(g_frame, (std::vector<std::string>{"a.Update", "q.Update", "n.Update"}));

  g_frame.clear();
  AppEvents::Pause(true);
  EXPECT_EQ(g_frame, (std::vector<std::string>{"s.Pause"})) << "notices go to those that listen";
  (void)s;
}

TEST_F(SceneTest, ClearDestroysWhatItsDestroyHandlersMake) {
  // A destroy handler that makes an object (a pooled effect returned, say) while everything
  // goes: Clear still leaves nothing behind.
  class Spawner : public Component {
    ENGINE_COMPONENT(Spawner)
   public:
    void OnDestroy() override { GameObject::Create("spawned")->AddComponent<Dot>(); }
  };
  for (int i = 0; i < 50; ++i) GameObject::Create("x")->AddComponent<Spawner>();
  Scene::Clear();
  EXPECT_TRUE(Scene::RootObjects().empty());
  EXPECT_TRUE(FindObjectsOfType<Component>(true).empty());
  EXPECT_TRUE(Ids(Scene::Registered(Registry::Renderer)).empty());
}

TEST_F(SceneTest, WorldPoseIsWhatTheThreeAccessorsSayToTheLastBit) {
  // A chain of turned, scaled (one mirrored) and moved parents, as deep as a music box figure's
  // parts: the draw pass reads poses in one walk and must place renderers as the accessors do.
  Transform* t = nullptr;
  const float turns[] = {0, 33.3f, -12, 90, 7.5f, 181, -44};
  const Vec3 scales[] = {{1, 1, 1}, {1.3f, 0.8f, 1}, {-1, 1, 1}, {0.5f, 0.5f, 1}, {1, 1, 1}, {2, 0.7f, 1}, {1, 1, 1}};
  for (int depth = 0; depth < 7; ++depth) {
    GameObject* go = GameObject::Create("level" + std::to_string(depth));
    if (t) go->transform()->SetParent(t, false);
    t = go->transform();
    t->localPosition({0.3f * static_cast<float>(depth) - 0.7f, 1.1f - 0.2f * static_cast<float>(depth), 0.1f});
    t->localEulerAngles({0, 0, turns[depth]});
    t->localScale(scales[depth]);
    SCOPED_TRACE(depth);
    Vec3 p, s;
    Quat r;
    t->WorldPose(p, r, s);
    const Vec3 position = t->position();
    const Quat rotation = t->rotation();
    const Vec3 scale = t->lossyScale();
    EXPECT_EQ(std::memcmp(&p, &position, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&r, &rotation, sizeof r), 0);
    EXPECT_EQ(std::memcmp(&s, &scale, sizeof s), 0);
    // The z angle alone, as the draw pass reads it.
    const float z = rotation.EulerAngles().z, alone = rotation.EulerZ();
    EXPECT_EQ(std::memcmp(&z, &alone, sizeof z), 0);
  }
  // Looking straight up: all the turn goes to y and none to z, both ways.
  const Quat up = Quat::Euler(90, 30, 20);
  EXPECT_EQ(up.EulerZ(), up.EulerAngles().z);
}
