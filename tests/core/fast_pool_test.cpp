// SPDX-License-Identifier: MIT
#include "core/pool/fast_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pool/fast_pool_extensions.h"
#include "core/pool/fast_pool_manager.h"
#include "core/pool/ifast_pool_item.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;
using namespace Korvane::Core::Runtime::Pool;

namespace {

// Exercises object pooling from pool creation through reuse, cache limits, notifications, gradual
// clearing and misuse. The fixture empties the scene, clock and event list, then a test normally
// creates a manager before asking for pools, because the static pool calls find their pools
// through the one live manager. Templates carry recorders that are copied into the clones, and
// those clones append to this shared list, so a test clears it just before the step whose events
// it compares. Work spread over time is started as a coroutine on the manager and driven by
// stepping frames one by one.
std::vector<std::string> g_events;

// Records its lifecycle, its pool notifications and its by-name messages, each with whether its
// object was active at that moment.
class PoolRecorder : public Component, public IFastPoolItem {
  ENGINE_COMPONENT(PoolRecorder)
 public:
  std::string tag = "r";
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnFastInstantiate() override { Add("if:OnFastInstantiate" + State()); }
  void OnFastDestroy() override { Add("if:OnFastDestroy" + State()); }
  bool OnMessage(std::string_view name) override {
    Add("msg:" + std::string(name) + State());
    return true;
  }

 private:
  // Uses the hierarchy state rather than the object's own flag, so an object under an inactive
  // parent reads as inactive.
  std::string State() const { return gameObject()->activeInHierarchy() ? "(active)" : "(inactive)"; }
  void Add(const std::string& what) { g_events.push_back(tag + "." + what); }
};

// The tag is set after AddComponent returns, so an event recorded while the component is being
// added carries the default "r". Clones copy the tag from their template, which is why even their
// Awake shows as "t.Awake".
PoolRecorder* AddRecorder(GameObject* go, const std::string& tag) {
  auto* r = go->AddComponent<PoolRecorder>();
  r->tag = tag;
  return r;
}

// Looks at scene roots only and needs the exact name. Inactive roots are found too, but anything
// under a parent is not, so the warm-up copy under the manager never enters these counts.
std::vector<GameObject*> RootsNamed(const std::string& name) {
  std::vector<GameObject*> out;
  for (GameObject* go : Scene::RootObjects())
    if (go->name() == name) out.push_back(go);
  return out;
}

class FastPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    // Frame numbers are compared as absolute values later on, for example a coroutine ending in
    // frame 3, so counting has to start afresh for each test.
    Time::Reset();
    g_events.clear();
  }
  void TearDown() override { Scene::Clear(); }

  // Registers the predefined pools while the component is being added, so a log capture meant to
  // see their errors must exist before this call. Each call overwrites managerObject with the
  // newest manager's object.
  FastPoolManager* MakeManager(std::vector<FastPool> predefined = {}) {
    managerObject = GameObject::Create("PoolManager");
    return managerObject->AddComponent<FastPoolManager>(std::move(predefined));
  }
  // A template with one recorder: "<name>" tagged "t".
  static GameObject* MakeTemplate(const std::string& name) {
    GameObject* t = GameObject::CreateTemplate(name);
    AddRecorder(t, "t");
    return t;
  }
  static void Step(int frames = 1) {
    // Frames run singly at 1/60 s, so a routine that waits for the next frame advances once per
    // iteration.
    for (int i = 0; i < frames; ++i) Frame::Run(1.0f / 60);
  }

  GameObject* managerObject = nullptr;
};

TEST_F(FastPoolTest, GetPoolPreloadsFiveInactiveAtRootAndOneSceneSourceUnderTheManager) {
  FastPoolManager* manager = MakeManager();
  GameObject* tile = MakeTemplate("Tile");

  FastPool* pool = FastPoolManager::GetPool(tile, true);
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(pool->IsValid());
  // With no id given, the template's own instance id becomes the key under which the pool is
  // registered.
  EXPECT_EQ(pool->ID(), tile->GetInstanceID());
  EXPECT_EQ(manager->Pools().count(tile->GetInstanceID()), 1u);
  EXPECT_EQ(pool->Cached(), 5);
  EXPECT_EQ(pool->Name(), "Tile_SceneSource");

  // The name shows the two copying stages: "Tile" is copied to "Tile_SceneSource", and that copy
  // is cloned to "Tile_SceneSource(Clone)".
  std::vector<GameObject*> preloaded = RootsNamed("Tile_SceneSource(Clone)");
  ASSERT_EQ(preloaded.size(), 5u);
  for (GameObject* go : preloaded) {
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), nullptr);
  }
  Transform* managerNode = managerObject->transform();
  ASSERT_EQ(managerNode->childCount(), 1);
  GameObject* sceneSource = managerNode->GetChild(0)->gameObject();
  EXPECT_EQ(sceneSource->name(), "Tile_SceneSource");
  EXPECT_FALSE(sceneSource->activeSelf());
  // Only the warm-up copy was ever active: the preloaded clones were made from it inactive.
  EXPECT_EQ(g_events, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.OnDisable"}));

  // The root count is taken before the repeated lookups so that a second round of preloading would
  // show up as a difference, even if the same pointer came back.
  const std::size_t roots = Scene::RootObjects().size();
  EXPECT_EQ(FastPoolManager::GetPool(tile, true), pool);
  EXPECT_EQ(FastPoolManager::GetPool(tile, false), pool);
  EXPECT_EQ(Scene::RootObjects().size(), roots);
  EXPECT_EQ(managerNode->childCount(), 1);
}

TEST_F(FastPoolTest, EveryGetPoolFormCreatesAMissingPool) {
  FastPoolManager* manager = MakeManager();
  GameObject* a = MakeTemplate("A");
  GameObject* b = MakeTemplate("B");
  GameObject* c = MakeTemplate("C");
  GameObject* d = MakeTemplate("D");
  GameObject* holder = GameObject::Create("Holder");
  auto* holderRecorder = AddRecorder(holder, "h");

  struct Case {
    const char* form;
    FastPool* pool;
    std::int32_t key;
    std::int32_t cached;
  };
  // The pools are made while this list is initialized, in row order. Without an explicit count a
  // template lookup preloads 5, while the id and component forms preload none. The last row uses a
  // comma expression because its creating call yields no pool to store.
  const Case cases[] = {
      {"template, false", FastPoolManager::GetPool(a, false), a->GetInstanceID(), 5},
      {"template, preload 2", FastPoolManager::GetPool(b, 2, true), b->GetInstanceID(), 2},
      {"id 42, template", FastPoolManager::GetPool(42, c, true), 42, 0},
      {"component", FastPoolManager::GetPool(holderRecorder, true), holder->GetInstanceID(), 0},
      {"CreatPoolIfNotExisted", (FastPoolManager::CreatPoolIfNotExisted(d, false, 3, 0),
                                 FastPoolManager::GetPool(d, false)),
       d->GetInstanceID(), 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.form);
    ASSERT_NE(k.pool, nullptr);
    EXPECT_EQ(k.pool->ID(), k.key);
    EXPECT_EQ(k.pool->Cached(), k.cached);
    // Holds for the rows that pass false as well: in these forms the flag argument does not end up
    // in WarmOnLoad.
    EXPECT_TRUE(k.pool->WarmOnLoad);
    EXPECT_EQ(k.pool->Capacity, 0);
    ASSERT_EQ(manager->Pools().count(k.key), 1u);
    // Checked after all five pools exist, so it also proves that a pointer obtained earlier still
    // addresses the stored pool once further pools are registered. Callers may therefore keep the
    // pointer while the pool stays registered.
    EXPECT_EQ(&manager->Pools().at(k.key), k.pool);
  }
  // A pool already registered is returned unchanged: the other arguments are ignored.
  FastPool* again = FastPoolManager::CreatePool(b, false, 9, 1);
  EXPECT_EQ(again, cases[1].pool);
  EXPECT_EQ(again->Cached(), 2);
  EXPECT_EQ(again->Capacity, 0);
  // The id alone decides the lookup: pool 42 was built from template C, and passing A neither
  // replaces it nor makes another.
  EXPECT_EQ(FastPoolManager::GetPool(42, a, true), cases[2].pool);
}

TEST_F(FastPoolTest, CachedInstancesAreHandedOutNewestFirst) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  // Preloading nothing leaves the cache empty, so the first two takes must produce new clones and
  // the order of returns is fully under the test's control.
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 0, 0);
  ASSERT_EQ(pool->Cached(), 0);

  GameObject* a = pool->FastInstantiate();
  GameObject* b = pool->FastInstantiate();
  ASSERT_NE(a, b);
  EXPECT_TRUE(a->activeSelf());
  pool->FastDestroy(a);
  pool->FastDestroy(b);
  EXPECT_EQ(pool->Cached(), 2);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());

  // The cache works as a stack. After returning a and then b it holds a, b, so the first take
  // gives b and the second gives a.
  EXPECT_EQ(pool->FastInstantiate(), b);
  PoolRecorder* second = pool->FastInstantiate<PoolRecorder>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject(), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(pool->Cached(), 0);

  // Both cached objects are out again, so this take has to make a third, distinct clone.
  GameObject* fresh = pool->FastInstantiate();
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(FastPoolTest, AReversedBatchIsHandedOutInTheOrderItCameBackBeforeOlderEntries) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 0, 0);
  std::vector<GameObject*> made;
  for (int i = 0; i < 5; ++i) made.push_back(pool->FastInstantiate());
  struct Case {
    const char* name;
    int kept;  // entries given back before the batch: the count handed to ReverseCachedSince
    std::vector<int> handedOut;  // indices into `made`, in the order FastInstantiate gives them
  };
  // Returning objects 0 to 4 leaves the cache as 0, 1, 2, 3, 4 with 4 on top. With a count of 2
  // the tail 2, 3, 4 is turned round, giving 0, 1, 4, 3, 2; taking from the top then yields 2, 3,
  // 4, 1, 0.
  const Case cases[] = {
      {"a batch after two older entries", 2, {2, 3, 4, 1, 0}},
      {"the whole cache", 0, {0, 1, 2, 3, 4}},
      {"a count below zero: the whole cache", -3, {0, 1, 2, 3, 4}},
      {"a batch of one", 4, {4, 3, 2, 1, 0}},
      {"a count at the cache's size changes nothing", 5, {4, 3, 2, 1, 0}},
      {"a count past it changes nothing", 9, {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round relies on the previous one having emptied the cache, so that the same five
    // objects are outside the pool and go back in index order.
    for (GameObject* go : made) pool->FastDestroy(go);
    pool->ReverseCachedSince(c.kept);
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      GameObject* go = pool->FastInstantiate();
      // Turns the pointer into its index in made. An object that is not among the five would give
      // 5, which no expected list contains.
      out.push_back(static_cast<int>(std::find(made.begin(), made.end(), go) - made.begin()));
      EXPECT_TRUE(go->activeSelf());
    }
    EXPECT_EQ(out, c.handedOut);
    // Also the precondition of the next round: a leftover entry would shift the positions that
    // ReverseCachedSince counts from.
    EXPECT_EQ(pool->Cached(), 0);
  }
}

TEST_F(FastPoolTest, CapacityBoundsTheCacheAndDestroysTheSurplusForGood) {
  struct Case {
    std::int32_t capacity;
    std::int32_t preload;
    int returned;  // objects given back after the pool is made
    std::int32_t cached;
    std::size_t preloadedAlive;
    int returnedKept;  // the first this many returned objects are cached, the rest destroyed
  };
  // A capacity of zero or less sets no limit, so 6 and 4 returned objects are all kept. The limit
  // also applies to preloading: capacity 1 with preload 3 leaves one clone alive. In the last row
  // two preloaded clones leave one free place, so the first returned object is cached and the
  // second destroyed.
  const Case cases[] = {
      {2, 0, 3, 2, 0, 2}, {0, 0, 6, 6, 0, 6}, {-1, 0, 4, 4, 0, 4}, {1, 3, 0, 1, 1, 0}, {3, 2, 2, 3, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("capacity " + std::to_string(k.capacity) + ", preload " + std::to_string(k.preload));
    Scene::Clear();
    MakeManager();
    GameObject* tile = MakeTemplate("Tile");
    FastPool* pool = FastPoolManager::CreatePool(tile, true, k.preload, k.capacity);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(RootsNamed("Tile_SceneSource(Clone)").size(), k.preloadedAlive);
    // Set after creation, so it governs the returns below and not the preloading that has already
    // happened.
    pool->NotificationType = PoolItemNotificationType::Interface;

    std::vector<Ref<GameObject>> returned;
    // These are cloned straight from the template, so the pool is given objects it did not make.
    // The Ref wrapper turns false once its object is destroyed, which a raw pointer could not
    // show.
    for (int i = 0; i < k.returned; ++i) returned.emplace_back(Instantiate(tile));
    // Drops the wake-up events of the clones just made, leaving the return notifications to be
    // counted.
    g_events.clear();
    for (auto& r : returned) pool->FastDestroy(r.get());

    EXPECT_EQ(pool->Cached(), k.cached);
    // Tells which objects survived, not just how many: the earliest returned ones fill the free
    // places and the later ones are destroyed.
    for (int i = 0; i < k.returned; ++i) EXPECT_EQ(static_cast<bool>(returned[i]), i < k.returnedKept) << i;
    // Only the objects that went into the cache were told so; the surplus was destroyed unnotified.
    const auto notified = std::count(g_events.begin(), g_events.end(), "t.if:OnFastDestroy(active)");
    EXPECT_EQ(notified, k.returnedKept);
  }
}

TEST_F(FastPoolTest, NotificationsComeBeforeDeactivationAndAfterActivation) {
  struct Case {
    PoolItemNotificationType type;
    std::vector<std::string> onDestroy;
    std::vector<std::string> onInstantiate;
  };
  const std::vector<std::string> disable = {"a.OnDisable", "b.OnDisable", "child.OnDisable"};
  const std::vector<std::string> enable = {"a.OnEnable", "b.OnEnable", "child.OnEnable"};
  // The first list is taken by value and extended, so the shared disable and enable lists stay
  // unchanged for the other rows.
  auto join = [](std::vector<std::string> x, const std::vector<std::string>& y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
  };
  // The child recorder separates the modes. Interface and SendMessage reach both recorders on the
  // root object but not the child, while BroadcastMessage reaches the child as well. Activation
  // events reach all three recorders in every mode.
  const Case cases[] = {
      {PoolItemNotificationType::None, disable, enable},
      {PoolItemNotificationType::Interface,
       join({"a.if:OnFastDestroy(active)", "b.if:OnFastDestroy(active)"}, disable),
       join(enable, {"a.if:OnFastInstantiate(active)", "b.if:OnFastInstantiate(active)"})},
      {PoolItemNotificationType::SendMessage,
       join({"a.msg:OnFastDestroy(active)", "b.msg:OnFastDestroy(active)"}, disable),
       join(enable, {"a.msg:OnFastInstantiate(active)", "b.msg:OnFastInstantiate(active)"})},
      {PoolItemNotificationType::BroadcastMessage,
       join({"a.msg:OnFastDestroy(active)", "b.msg:OnFastDestroy(active)", "child.msg:OnFastDestroy(active)"},
            disable),
       join(enable, {"a.msg:OnFastInstantiate(active)", "b.msg:OnFastInstantiate(active)",
                     "child.msg:OnFastInstantiate(active)"})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.type));
    Scene::Clear();
    MakeManager();
    GameObject* gear = GameObject::CreateTemplate("Gear");
    AddRecorder(gear, "a");
    AddRecorder(gear, "b");
    GameObject* wheel = GameObject::CreateTemplate("Wheel");
    AddRecorder(wheel, "child");
    wheel->transform()->SetParent(gear->transform(), false);
    FastPool* pool = FastPoolManager::CreatePool(gear, true, 0, 0);
    // The mode can be changed on a live pool. Nothing was preloaded, so no instance was cached
    // under the earlier setting.
    pool->NotificationType = k.type;

    g_events.clear();
    GameObject* go = pool->FastInstantiate();
    // A new clone only wakes up: no pool notification.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "child.Awake",
                                                  "child.OnEnable"}));
    g_events.clear();
    pool->FastDestroy(go);
    EXPECT_EQ(g_events, k.onDestroy);
    g_events.clear();
    // Must be the same object: a new clone would record Awake and no notification, and the
    // expected list would not fit.
    EXPECT_EQ(pool->FastInstantiate(), go);
    EXPECT_EQ(g_events, k.onInstantiate);
  }
}

TEST_F(FastPoolTest, PreloadedInstancesAreNotifiedWhenCachedWithoutWarmUp) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  // Without warm-up the clones come from the (active) template: each wakes, is told it goes into
  // the cache while still active, and is then deactivated.
  FastPool pool(FastPool::Definition{.sourcePrefab = tile,
                                     .PreloadCount = 1,
                                     .NotificationType = PoolItemNotificationType::Interface,
                                     .WarmOnLoad = false});
  // This pool is built by hand and not registered with the manager, so the test has to call Init
  // itself. The manager's transform serves as the node for a warm-up copy, and the zero child
  // count below shows that none is made here.
  ASSERT_TRUE(pool.Init(managerObject->transform()));
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.if:OnFastDestroy(active)", "t.OnDisable"}));
  EXPECT_EQ(pool.Name(), "Tile");
  EXPECT_EQ(managerObject->transform()->childCount(), 0);

  // An empty cache without warm-up hands out the clone as the source makes it: active.
  pool.FastInstantiate();
  // The unassigned take above used up the single preloaded instance, so this one finds the cache
  // empty.
  GameObject* fresh = pool.FastInstantiate();
  EXPECT_EQ(fresh->name(), "Tile(Clone)");
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(FastPoolTest, DestroyedCacheEntriesAreWarnedAndSkipped) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 0, 0);
  // The text names the pool's source, which is the warm-up copy, hence the suffix after "Tile".
  const std::string warning =
      "The pool with the Tile_SceneSource prefab contains null entry. Don't destroy cached items manually!";

  GameObject* a = pool->FastInstantiate();
  GameObject* b = pool->FastInstantiate();
  pool->FastDestroy(a);
  pool->FastDestroy(b);
  // Destroys the entry on top of the cache. The next take meets b first, warns once, drops it and
  // goes on to a.
  DestroyImmediate(b);
  {
    // The capture lives in its own block so that its lines belong to this one take; the second
    // capture further down starts empty.
    LogCapture log;
    EXPECT_EQ(pool->FastInstantiate(), a);
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Warning, warning}}));
  }

  // With a in use and the dead entry already dropped, the cache is empty and c is a new clone.
  GameObject* c = pool->FastInstantiate();
  pool->FastDestroy(a);
  pool->FastDestroy(c);
  DestroyImmediate(a);
  DestroyImmediate(c);
  LogCapture log;
  GameObject* fresh = pool->FastInstantiate();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeSelf());
  // Both remaining entries are dead, so one take passes over two of them, with one warning each,
  // and then falls back to cloning instead of returning null.
  EXPECT_EQ(log.Count(warning), 2);
  EXPECT_EQ(pool->Cached(), 0);
}

TEST_F(FastPoolTest, PositionsAreLocalToTheParentAndReuseKeepsTheCachedPlace) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  GameObject* board = GameObject::Create("Board");
  // An offset parent makes local and world coordinates differ: local (1, 2, 3) under a board at x
  // = 10 lies at world (11, 2, 3).
  board->transform()->localPosition({10, 0, 0});
  GameObject* other = GameObject::Create("Other");
  const Vec3 at{1, 2, 3};
  const Quat turned = Quat::Euler(0, 0, 90);

  FastPool* pool = FastPoolManager::CreatePool(tile, true, 0, 0);
  GameObject* fresh = pool->FastInstantiate(at, turned, board->transform());
  EXPECT_EQ(fresh->transform()->parent(), board->transform());
  EXPECT_EQ(fresh->transform()->localPosition(), at);
  EXPECT_EQ(fresh->transform()->localRotation(), turned);
  EXPECT_EQ(fresh->transform()->position(), (Vec3{11, 2, 3}));

  GameObject* rootClone = pool->FastInstantiate(at, turned, nullptr);
  EXPECT_EQ(rootClone->transform()->parent(), nullptr);
  EXPECT_EQ(rootClone->transform()->localPosition(), at);

  // Returned without ParentOnCache: it stays under the board, and without a parent it is reused
  // right there.
  pool->FastDestroy(fresh);
  EXPECT_EQ(fresh->transform()->parent(), board->transform());
  EXPECT_EQ(pool->FastInstantiate(), fresh);
  EXPECT_EQ(fresh->transform()->parent(), board->transform());
  // Reuse without arguments keeps the parent but sets the local position to zero, so the earlier
  // (1, 2, 3) is gone. Code that needs a certain place must pass it on each take.
  EXPECT_EQ(fresh->transform()->localPosition(), (Vec3{}));

  // With a parent it moves there, at the given local values.
  pool->FastDestroy(fresh);
  EXPECT_EQ(pool->FastInstantiate(at, turned, other->transform()), fresh);
  EXPECT_EQ(fresh->transform()->parent(), other->transform());
  EXPECT_EQ(fresh->transform()->localPosition(), at);
  EXPECT_EQ(fresh->transform()->localRotation(), turned);

  // ParentOnCache moves returned instances under the manager's node, keeping their local values.
  pool->ParentOnCache = true;
  pool->FastDestroy(fresh);
  EXPECT_EQ(fresh->transform()->parent(), managerObject->transform());
  // The local values survive the move and the world position does not: the object keeps (1, 2, 3)
  // relative to its new parent.
  EXPECT_EQ(fresh->transform()->localPosition(), at);
}

TEST_F(FastPoolTest, DestroyPoolClearsAndUnregistersThenANewPoolIsMade) {
  FastPoolManager* manager = MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::GetPool(tile, true);
  // One of the five preloaded instances is taken out, so four are left for DestroyPool to remove.
  GameObject* out = pool->FastInstantiate();

  // The pointer addressed the manager's own entry, so it must not be used once that entry is
  // unregistered; the checks below go through the manager and the scene instead.
  FastPoolManager::DestroyPool(pool);
  EXPECT_EQ(manager->Pools().count(tile->GetInstanceID()), 0u);
  // The four still cached are gone; the one handed out and the warm-up copy stay.
  EXPECT_EQ(RootsNamed("Tile_SceneSource(Clone)"), (std::vector<GameObject*>{out}));
  EXPECT_EQ(managerObject->transform()->childCount(), 1);

  FastPool* fresh = FastPoolManager::GetPool(tile, true);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Cached(), 5);
  EXPECT_EQ(manager->Pools().count(tile->GetInstanceID()), 1u);
  // The first pool's warm-up copy remains and the new pool adds its own, which makes two.
  EXPECT_EQ(managerObject->transform()->childCount(), 2);
  // Five newly preloaded clones plus the one handed out by the destroyed pool.
  EXPECT_EQ(RootsNamed("Tile_SceneSource(Clone)").size(), 6u);
}

TEST_F(FastPoolTest, ClearCacheDestroysCachedInstancesAtOnceAndThePoolStaysUsable) {
  MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 3, 0);
  pool->ClearCache();
  EXPECT_EQ(pool->Cached(), 0);
  EXPECT_TRUE(RootsNamed("Tile_SceneSource(Clone)").empty());
  // Clearing leaves the source in place, which is what lets the next take make a clone from it.
  EXPECT_EQ(pool->Name(), "Tile_SceneSource");
  GameObject* again = pool->FastInstantiate();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->activeSelf());
}

TEST_F(FastPoolTest, CoClearCacheDestroysOnePerFrameAndEndsRightAfterTheLast) {
  FastPoolManager* manager = MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 3, 0);

  std::int64_t endedInFrame = -1;
  std::int32_t cachedWhenEnded = -1;
  Coroutine clearing = manager->StartCoroutine(pool->CoClearCache());
  // The captures live in the closure object, not in the coroutine's frame, so watch and the
  // variables it refers to must stay alive until the routine has finished. Keeping the lambda in a
  // named local ensures that.
  auto watch = [&](Coroutine c) -> Routine {
    co_await c;
    endedInFrame = Time::frameCount();
    cachedWhenEnded = pool->Cached();
  };
  manager->StartCoroutine(watch(clearing));
  // Starting the routine destroys nothing yet; the first instance goes in the next frame.
  EXPECT_EQ(pool->Cached(), 3);

  std::vector<std::int32_t> cachedAfterFrame;
  // Runs one frame more than there are instances. The counts go 2, 1, 0, 0, and the end falls in
  // frame 3 together with the last destruction rather than a frame later.
  for (int f = 0; f < 4; ++f) {
    Step();
    cachedAfterFrame.push_back(pool->Cached());
    // The objects must leave the scene in the same frame in which the cached count drops.
    EXPECT_EQ(RootsNamed("Tile_SceneSource(Clone)").size(), static_cast<std::size_t>(pool->Cached()));
  }
  EXPECT_EQ(cachedAfterFrame, (std::vector<std::int32_t>{2, 1, 0, 0}));
  EXPECT_EQ(endedInFrame, 3);
  EXPECT_EQ(cachedWhenEnded, 0);
  EXPECT_EQ(managerObject->transform()->childCount(), 1);
}

TEST_F(FastPoolTest, CoClearCacheStopsWhenTheCacheWasEmptiedBetweenFrames) {
  FastPoolManager* manager = MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 2, 0);
  Coroutine clearing = manager->StartCoroutine(pool->CoClearCache());
  // Both cached instances are taken while the routine is waiting, so it wakes to an empty cache.
  // It has to look at the cache again then, rather than rely on the count it started with.
  GameObject* a = pool->FastInstantiate();
  GameObject* b = pool->FastInstantiate();
  Step();
  EXPECT_FALSE(clearing.IsRunning());
  // The objects in use must have survived; a Ref made from the pointer is true only while its
  // object exists.
  EXPECT_TRUE(Ref<GameObject>(a));
  EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(FastPoolTest, CoDestroyPoolSlowlyClearsPoolAfterPool) {
  FastPoolManager* manager = MakeManager();
  GameObject* first = MakeTemplate("First");
  GameObject* second = MakeTemplate("Second");
  FastPool* a = FastPoolManager::CreatePool(first, true, 2, 0);
  FastPool* b = FastPoolManager::CreatePool(second, true, 2, 0);

  Coroutine slow = manager->StartCoroutine(manager->CoDestroyPoolSlowly());
  std::vector<std::pair<std::int32_t, std::int32_t>> cached;
  for (int f = 0; f < 5; ++f) {
    Step();
    cached.emplace_back(a->Cached(), b->Cached());
    // f counts from zero, so f == 2 is the third frame with one instance left, and f == 3 is the
    // fourth, in which that last one goes and the routine ends.
    if (f == 2) {
      EXPECT_TRUE(slow.IsRunning());
    } else if (f == 3) {
      EXPECT_FALSE(slow.IsRunning());
    }
  }
  // Each pair holds the cached counts of both pools after a frame. The second pool stays at 2
  // until the first reaches 0, and four instances take four frames.
  EXPECT_EQ(cached, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {0, 2}, {0, 1}, {0, 0}, {0, 0}}));
  // Only the instances are cleared: both pools stay registered, and the next lookup returns the
  // same pointer.
  EXPECT_EQ(manager->Pools().size(), 2u);
  EXPECT_EQ(FastPoolManager::GetPool(first, true), a);
}

TEST_F(FastPoolTest, CoDestroyPoolSlowlyWithoutPoolsEndsAtOnce) {
  FastPoolManager* manager = MakeManager();
  // No frame is stepped, so the routine has to run to its end inside StartCoroutine, without
  // waiting once.
  EXPECT_FALSE(manager->StartCoroutine(manager->CoDestroyPoolSlowly()).IsRunning());
}

TEST_F(FastPoolTest, ManagerRegistersPredefinedPoolsAtCreation) {
  GameObject* tiles = MakeTemplate("Tiles");
  GameObject* gears = MakeTemplate("Gears");
  GameObject* twin = MakeTemplate("Twin");
  LogCapture log;
  // Four definitions lead to two registered pools. Tiles is keyed by its instance id and Gears by
  // 7; Twin asks for 7 again and is refused, and the last has no prefab. Both errors are logged in
  // list order, and a refused entry does not stop those after it.
  FastPoolManager* manager = MakeManager({
      FastPool(FastPool::Definition{.sourcePrefab = tiles, .Capacity = 4, .PreloadCount = 2}),
      FastPool(FastPool::Definition{.sourcePrefab = gears, .PreloadCount = 1, .useCustomID = true, .customID = 7}),
      FastPool(FastPool::Definition{.sourcePrefab = twin, .PreloadCount = 1, .useCustomID = true, .customID = 7}),
      FastPool(FastPool::Definition{}),
  });
  EXPECT_EQ(FastPoolManager::Instance(), manager);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"FastPoolManager has a several pools with the same ID. Please make sure that "
                                      "all your pools have unique IDs",
                                      "Creating pool with null prefab!"}));
  ASSERT_EQ(manager->Pools().size(), 2u);
  const FastPool& tilePool = manager->Pools().at(tiles->GetInstanceID());
  EXPECT_EQ(tilePool.Cached(), 2);
  EXPECT_EQ(tilePool.Capacity, 4);
  EXPECT_EQ(manager->Pools().at(7).Name(), "Gears_SceneSource");
  // The template is not needed when the id is already registered, so null is accepted here without
  // an error.
  EXPECT_EQ(FastPoolManager::GetPool(7, nullptr, true), &manager->Pools().at(7));
  // The refused duplicate was prepared all the same: its instance waits in the scene, idle.
  EXPECT_EQ(RootsNamed("Twin_SceneSource(Clone)").size(), 1u);
}

TEST_F(FastPoolTest, ASecondManagerIsRefusedAndRegistersNothing) {
  FastPoolManager* first = MakeManager();
  GameObject* tiles = MakeTemplate("Tiles");
  LogCapture log;
  GameObject* other = GameObject::Create("OtherManager");
  auto* second = other->AddComponent<FastPoolManager>(
      std::vector<FastPool>{FastPool(FastPool::Definition{.sourcePrefab = tiles, .PreloadCount = 2})});
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"You cannot have more than one instance of FastPoolManager in the scene!"}));
  EXPECT_EQ(FastPoolManager::Instance(), first);
  EXPECT_TRUE(second->Pools().empty());
  // The refusal comes before its pools are prepared: neither preloaded clones nor a warm-up copy
  // appear, unlike with a duplicate id under an accepted manager.
  EXPECT_TRUE(RootsNamed("Tiles_SceneSource(Clone)").empty());
  EXPECT_EQ(other->transform()->childCount(), 0);

  // Once the first is gone, a new manager takes its place.
  DestroyImmediate(managerObject);
  EXPECT_EQ(FastPoolManager::Instance(), nullptr);
  FastPoolManager* third = MakeManager();
  EXPECT_EQ(FastPoolManager::Instance(), third);
}

TEST_F(FastPoolTest, MisuseIsLoggedAndIgnored) {
  GameObject* tile = MakeTemplate("Tile");
  // Typed null variables choose between the object and component overloads, which a bare nullptr
  // would not settle.
  GameObject* nothing = nullptr;
  PoolRecorder* noComponent = nullptr;
  {
    LogCapture log;
    // Runs before a manager exists. The lookup reports the problem and returns null instead of
    // creating a manager by itself.
    EXPECT_EQ(FastPoolManager::GetPool(tile, true), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"There is no FastPoolManager in the scene"}));
  }
  MakeManager();
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<LogLine> lines;
  };
  FastPool* pool = FastPoolManager::CreatePool(tile, true, 0, 0);
  // The calls are wrapped in lambdas so that each runs later under its own log capture.
  // CreatePoolC and CreatPoolIfNotExisted ignore null silently, which their empty line lists pin
  // down. An unknown id without a template fails with the pool creation message, not the lookup
  // one.
  const Case cases[] = {
      {"CreatePool null", [&] { EXPECT_EQ(FastPoolManager::CreatePool(nothing, true, 1, 1), nullptr); },
       {{LogLevel::Error, "Creating pool with null object"}}},
      {"CreatePool id null", [&] { EXPECT_EQ(FastPoolManager::CreatePool(3, nothing, true, 1, 1), nullptr); },
       {{LogLevel::Error, "Creating pool with null object"}}},
      {"CreatePoolC null", [&] { EXPECT_EQ(FastPoolManager::CreatePoolC(noComponent, true, 1, 1), nullptr); }, {}},
      {"GetPool null", [&] { EXPECT_EQ(FastPoolManager::GetPool(nothing, true), nullptr); },
       {{LogLevel::Error, "Trying to get pool for null object"}}},
      {"GetPool preload null", [&] { EXPECT_EQ(FastPoolManager::GetPool(nothing, 3, true), nullptr); },
       {{LogLevel::Error, "Trying to get pool for null object"}}},
      {"GetPool component null", [&] { EXPECT_EQ(FastPoolManager::GetPool(noComponent, true), nullptr); },
       {{LogLevel::Error, "Trying to get pool for null object"}}},
      {"GetPool unknown id, no template", [&] { EXPECT_EQ(FastPoolManager::GetPool(99, nothing, true), nullptr); },
       {{LogLevel::Error, "Creating pool with null object"}}},
      {"CreatPoolIfNotExisted null", [&] { FastPoolManager::CreatPoolIfNotExisted(nothing, true, 1, 1); }, {}},
      {"FastDestroy null", [&] { pool->FastDestroy(nothing); }, {{LogLevel::Warning, "Attempt to destroy a null object"}}},
      {"FastDestroy<T> null", [&] { pool->FastDestroy(noComponent); },
       {{LogLevel::Warning, "Attempt to destroy a null object"}}},
      {"DestroyPool null", [&] { FastPoolManager::DestroyPool(nullptr); },
       {{LogLevel::Warning, "Attempt to destroy a null pool"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LogCapture log;
    k.call();
    EXPECT_EQ(log.Lines(), k.lines);
  }
  // The one pool made before the table is still the only one, so no failed call left a half-made
  // entry behind.
  EXPECT_EQ(FastPoolManager::Instance()->Pools().size(), 1u);
  EXPECT_EQ(pool->Cached(), 0);
}

TEST_F(FastPoolTest, ShortcutsGoThroughTheTemplatesPool) {
  FastPoolManager* manager = MakeManager();
  GameObject* tile = MakeTemplate("Tile");
  GameObject* board = GameObject::Create("Board");

  // The template has no pool yet, so the shortcut makes one with the default preload of 5 and
  // takes an instance from it.
  GameObject* a = FastPoolExtensions::FastInstantiate(tile, {1, 0, 0}, Quat::Identity(), board->transform());
  ASSERT_NE(a, nullptr);
  FastPool* pool = FastPoolManager::GetPool(tile, false);
  EXPECT_EQ(pool->Cached(), 4);  // made with 5, one handed out
  EXPECT_EQ(a->transform()->parent(), board->transform());
  FastPoolExtensions::FastDestroy(a, tile);
  EXPECT_EQ(pool->Cached(), 5);
  // Returned last, so it is the first to be handed out again. This drops the count to 4, and the
  // return by pool pointer below brings it back to 5.
  EXPECT_EQ(FastPoolExtensions::FastInstantiate(tile, nullptr), a);
  FastPoolExtensions::FastDestroy(a, pool);
  EXPECT_EQ(pool->Cached(), 5);

  // Keyed by an id of one's own: the pool is made with no preloading.
  GameObject* b = FastPoolExtensions::FastInstantiate(tile, 11, board->transform());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(manager->Pools().at(11).Cached(), 0);
  FastPoolExtensions::FastDestroy(b, 11);
  EXPECT_EQ(manager->Pools().at(11).Cached(), 1);
  EXPECT_EQ(FastPoolExtensions::FastInstantiate(tile, 11, {0, 2, 0}, Quat::Identity(), nullptr), b);
  EXPECT_EQ(b->transform()->localPosition(), (Vec3{0, 2, 0}));

  // A component keys the pool of its own object.
  GameObject* holder = GameObject::Create("Holder");
  auto* recorder = AddRecorder(holder, "h");
  // b is a clone of Tile, yet it goes into the pool keyed by the holder. That pool is created on
  // demand with nothing preloaded, so b is its single entry.
  FastPoolExtensions::FastDestroy(b, recorder);
  EXPECT_EQ(manager->Pools().at(holder->GetInstanceID()).Cached(), 1);

  // No pool under an unknown id and no template to make one: nothing happens to the object.
  GameObject* c = FastPoolExtensions::FastInstantiate(tile, nullptr);
  LogCapture log;
  // The id has no pool and this form supplies no template, so creation fails with an error and c
  // stays active, neither cached nor destroyed.
  FastPoolExtensions::FastDestroy(c, 12345);
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Creating pool with null object"}));
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(FastPoolExtensions::FastInstantiate(nullptr, nullptr), nullptr);
}

}  // namespace
