// SPDX-License-Identifier: MIT
#include "core/singleton/singleton.h"

#include <gtest/gtest.h>

#include "platform/frame.h"
#include "platform/time.h"

namespace KS = Korvane::Core::Runtime::Singleton;
using namespace Engine;

namespace Korvane::Core::Runtime::Singleton {
// Calls GetInstance, the lookup that may build an instance from a template, and drops its result.
// Tests then read the log and Instance(), which does not create anything.
template <class T>
struct SingletonTestAccess {
  static void Lookup() { T::GetInstance(); }
};
}  // namespace Korvane::Core::Runtime::Singleton

namespace {

// Declares no singleton attribute, so a lookup for this type is expected to log an error. inits
// belongs to the object, which lets a test ask whether one particular instance was initialised.
class Plain : public KS::Singleton<Plain> {
  ENGINE_COMPONENT(Plain)
 public:
  int inits = 0;
  void Init() override { ++inits; }
};

class Kept : public KS::Singleton<Kept> {
  ENGINE_COMPONENT_NAMED(Kept, "Korvane.Test.Kept")
 public:
  // Static, so it adds up Init calls over all instances, including a copy that has since been
  // destroyed. It outlives the tests and is reset in SetUp.
  static inline int inits = 0;
  static const KS::SingletonAttribute* GetSingletonAttribute() {
    // A static local keeps the returned pointer valid after the call.
    static const KS::SingletonAttribute a("KeptTemplate", true);
    return &a;
  }
  void Init() override { ++inits; }
};

class Unnamed : public KS::Singleton<Unnamed> {
  ENGINE_COMPONENT(Unnamed)
 public:
  static const KS::SingletonAttribute* GetSingletonAttribute() {
    static const KS::SingletonAttribute a("");
    return &a;
  }
  void Init() override {}
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    Kept::inits = 0;
  }
  void TearDown() override { Scene::Clear(); }
};

TEST_F(SingletonTest, InstanceIsEmptyUntilCreatedAndNeverCreates) {
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_TRUE(FindObjectsOfType<Plain>().empty());
}

TEST_F(SingletonTest, SingleInstanceRegistersAndInitsOnce) {
  auto* p = GameObject::Create("GM")->AddComponent<Plain>();
  EXPECT_EQ(Plain::Instance(), p);
  EXPECT_EQ(p->inits, 1);
  Frame::Run(1 / 60.f);
  EXPECT_EQ(p->inits, 1);
}

TEST_F(SingletonTest, TwoInstancesInOneSceneBuild) {
  LogCapture log;
  Plain* a = nullptr;
  // A Ref turns false once its object is destroyed, which a raw pointer cannot show. The raw
  // pointer a is read only while ra still holds.
  Ref<Plain> ra, rb;
  // Build lets both components exist before either one starts up, so the first to run already
  // finds two.
  Scene::Build([&] {
    a = GameObject::Create("A")->AddComponent<Plain>();
    ra = a;
    rb = GameObject::Create("B")->AddComponent<Plain>();
  });
  // A ran first: it counted two, queued its own removal, registered the first listed (itself)
  // and removed B at once. Neither was initialised.
  EXPECT_FALSE(rb);
  ASSERT_TRUE(ra);
  EXPECT_EQ(a->inits, 0);
  EXPECT_EQ(Plain::Instance(), a);
  EXPECT_EQ(log.Count("There is more than one instance of Singleton of type \"Plain\". Keeping the first. Destroying the others."), 1);
  // The removal that A queued for itself takes effect in this frame, and with it Instance()
  // becomes empty.
  Frame::Run(1 / 60.f);
  EXPECT_FALSE(ra);
  EXPECT_EQ(Plain::Instance(), nullptr);
}

TEST_F(SingletonTest, NewInstanceAfterDestructionRegistersAndInits) {
  auto* first = GameObject::Create("one")->AddComponent<Plain>();
  // The registration has to be gone at once, with no frame in between, or the second instance
  // would be taken for a surplus copy.
  DestroyImmediate(first->gameObject());
  EXPECT_EQ(Plain::Instance(), nullptr);
  auto* second = GameObject::Create("two")->AddComponent<Plain>();
  EXPECT_EQ(Plain::Instance(), second);
  EXPECT_EQ(second->inits, 1);
}

TEST_F(SingletonTest, KeptInstanceSurvivesSceneLoadAndCopyRemovesItself) {
  Scene::Register("first", [] { GameObject::Create("keeper")->AddComponent<Kept>(); });
  Scene::Register("second", [] { GameObject::Create("copy")->AddComponent<Kept>(); });
  ASSERT_TRUE(Scene::Load("first"));
  Kept* kept = Kept::Instance();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->gameObject()->isPersistent());
  ASSERT_TRUE(Scene::Load("second"));
  // Gives a queued removal of the copy time to finish before the objects are counted. The Init
  // count of 1 shows that the copy was never initialised.
  Frame::Run(1 / 60.f);
  EXPECT_EQ(Kept::Instance(), kept);
  EXPECT_EQ(Kept::inits, 1);
  EXPECT_EQ(FindObjectsOfType<Kept>().size(), 1u);
}

TEST_F(SingletonTest, LookupErrorsWithoutInstance) {
  LogCapture log;
  KS::SingletonTestAccess<Plain>::Lookup();
  KS::SingletonTestAccess<Unnamed>::Lookup();
  KS::SingletonTestAccess<Kept>::Lookup();
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{
                "Plainclass does not have SingletonAttribute ! Please add SingletonAttribute for Plain",
                "Cannot find prefab of Unnamed",
                "Cannot find prefab of Korvane.Test.Kept! Put prefab ofKorvane.Test.Kept into Resources folder"}));
  EXPECT_EQ(Plain::Instance(), nullptr);
  EXPECT_EQ(Kept::Instance(), nullptr);
}

TEST_F(SingletonTest, LookupInstantiatesTemplateNamedAfterType) {
  GameObject* tmpl = GameObject::CreateTemplate("KeptTemplate");
  tmpl->AddComponent<Kept>();
  // The key has to equal the name in the singleton attribute, as that is what the lookup loads.
  // The new object is then named after the type and not after the template.
  Resources::Register("KeptTemplate", tmpl);
  KS::SingletonTestAccess<Kept>::Lookup();
  Kept* k = Kept::Instance();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->gameObject()->name(), "Korvane.Test.Kept");
  // One Init in all: the component on the template itself was not initialised.
  EXPECT_EQ(Kept::inits, 1);
  EXPECT_TRUE(k->gameObject()->isPersistent());
}

}  // namespace
