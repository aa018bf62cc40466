#include <gtest/gtest.h>

#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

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
