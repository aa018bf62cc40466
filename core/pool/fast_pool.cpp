// SPDX-License-Identifier: MIT
#include "core/pool/fast_pool.h"

#include <algorithm>
#include <string_view>

#include "core/pool/ifast_pool_item.h"
#include "platform/log.h"

namespace Korvane::Core::Runtime::Pool {

namespace {
// Recycles instances of one template through a stack of handles. Init fixes the pool's key,
// optionally swaps the template for an inactive copy and preloads the cache. FastInstantiate then
// pops from the back and clones only when no live entry is left, while FastDestroy pushes
// instances back until Capacity is reached. Notify tells an instance about either move, through
// its IFastPoolItem components or an engine message, as NotificationType selects.
constexpr std::string_view kInstantiateMessage = "OnFastInstantiate";
constexpr std::string_view kDestroyMessage = "OnFastDestroy";

// Calls `fn` on every IFastPoolItem component of `go`, in the order the object lists them. A
// handler may add or destroy components, so the list is taken first and each entry is checked
// before its call.
template <class Fn>
void ForEachPoolItem(Engine::GameObject* go, Fn fn) {
  // Held as Ref handles so that a component destroyed by an earlier handler reads as null below
  // and is skipped.
  std::vector<Engine::Ref<Engine::Component>> items;
  for (const auto& c : go->components())
    if (dynamic_cast<IFastPoolItem*>(c.get())) items.emplace_back(c.get());
  for (const auto& ref : items)
    if (Engine::Component* c = ref.get()) fn(*dynamic_cast<IFastPoolItem*>(c));
}

void Notify(Engine::GameObject* go, PoolItemNotificationType type, bool instantiate) {
  switch (type) {
    case PoolItemNotificationType::None: return;
    case PoolItemNotificationType::Interface:
      ForEachPoolItem(go, [instantiate](IFastPoolItem& item) {
        if (instantiate)
          item.OnFastInstantiate();
        else
          item.OnFastDestroy();
      });
      return;
    case PoolItemNotificationType::SendMessage:
      go->SendMessage(instantiate ? kInstantiateMessage : kDestroyMessage);
      return;
    case PoolItemNotificationType::BroadcastMessage:
      go->BroadcastMessage(instantiate ? kInstantiateMessage : kDestroyMessage);
      return;
  }
}
}  // namespace

// Copies the settings only: until Init runs, ID() gives 0 and IsValid() false. As NotificationType
// and ParentOnCache are already set by then, they apply to the preloaded instances too.
FastPool::FastPool(const Definition& d)
    : Capacity(d.Capacity),
      PreloadCount(d.PreloadCount),
      NotificationType(d.NotificationType),
      WarmOnLoad(d.WarmOnLoad),
      ParentOnCache(d.ParentOnCache),
      sourcePrefab(d.sourcePrefab),
      useCustomID(d.useCustomID),
      customID(d.customID) {}

FastPool::FastPool(Engine::GameObject* prefab, Engine::Transform* rootTransform, bool warmOnLoad,
                   std::int32_t preloadCount, std::int32_t capacity)
    : Capacity(capacity), PreloadCount(preloadCount), WarmOnLoad(warmOnLoad), sourcePrefab(prefab) {
  // NotificationType and ParentOnCache still have their defaults here, so instances preloaded by
  // this call are neither notified nor moved under the root. Setting the fields afterwards affects
  // later calls only.
  Init(rootTransform);
}

FastPool::FastPool(std::int32_t id, Engine::GameObject* prefab, Engine::Transform* rootTransform, bool warmOnLoad,
                   std::int32_t preloadCount, std::int32_t capacity)
    : Capacity(capacity),
      PreloadCount(preloadCount),
      WarmOnLoad(warmOnLoad),
      sourcePrefab(prefab),
      useCustomID(true),
      customID(id) {
  Init(rootTransform);
}

std::string FastPool::Name() const {
  Engine::GameObject* source = sourcePrefab.get();
  return source ? source->name() : std::string();
}

bool FastPool::Init(Engine::Transform* rootTransform) {
  if (!sourcePrefab) {
    Engine::Log::Error("Creating pool with null prefab!");
    isValid_ = false;
    return false;
  }
  cache.clear();
  // A negative count is turned into 0 first, because cast straight to std::size_t it would become
  // a huge size and reserve would throw.
  cache.reserve(PreloadCount > 0 ? static_cast<std::size_t>(PreloadCount) : 0);
  parentTransform = rootTransform;
  // Taken before the warm-up replaces the source, so a template-keyed pool stays keyed by the
  // real template.
  id_ = useCustomID ? customID : sourcePrefab->GetInstanceID();

  if (WarmOnLoad) {
    const std::string name = sourcePrefab->name();
    Engine::GameObject* sceneSource = MakeClone(Engine::Vec3{}, Engine::Quat::Identity(), parentTransform.get());
    sceneSource->name(name + "_SceneSource");
    // Deactivated before it becomes the source, so that the preload loop below already clones from
    // an inactive object.
    sceneSource->SetActive(false);
    sourcePrefab = sceneSource;
  }

  // Preloading goes through FastDestroy, so Capacity applies here as well: with PreloadCount 10
  // and Capacity 4, the first four clones are cached and the other six are destroyed at once.
  for (std::int32_t i = 0; i < PreloadCount; ++i)
    FastDestroy(MakeClone(Engine::Vec3{}, Engine::Quat::Identity(), nullptr));

  isValid_ = true;
  return true;
}

Engine::GameObject* FastPool::FastInstantiate(Engine::Transform* parent) {
  return FastInstantiate(Engine::Vec3{}, Engine::Quat::Identity(), parent);
}

Engine::GameObject* FastPool::FastInstantiate(const Engine::Vec3& position, const Engine::Quat& rotation,
                                              Engine::Transform* parent) {
  // Entries whose object was destroyed from outside are dropped one by one until a live one turns
  // up or the cache runs out.
  while (!cache.empty()) {
    Engine::Ref<Engine::GameObject> entry = cache.back();
    cache.pop_back();
    Engine::GameObject* go = entry.get();
    if (!go) {
      Engine::Log::Warning("The pool with the " + Name() +
                           " prefab contains null entry. Don't destroy cached items manually!");
      continue;
    }
    Engine::Transform* t = go->transform();
    t->localPosition(position);
    t->localRotation(rotation);
    // Without a parent the instance stays where it is, which is under the pool's root if
    // ParentOnCache moved it there.
    if (parent) t->SetParent(parent, false);
    // Activated before the notification, so handlers run on an active object; FastDestroy mirrors
    // this by notifying before it deactivates.
    go->SetActive(true);
    NotifyInstantiate(go);
    return go;
  }
  Engine::GameObject* clone = MakeClone(position, rotation, parent);
  // Clones of the warm-up copy start inactive and need switching on; without warm-up the clone is
  // left as Instantiate made it. NotifyInstantiate is called for reused instances, not for a fresh
  // clone.
  if (clone && WarmOnLoad) clone->SetActive(true);
  return clone;
}

void FastPool::FastDestroy(Engine::GameObject* target) {
  if (!target) {
    WarnNullDestroy();
    return;
  }
  // An instance that finds the cache full is destroyed without NotifyDestroy being called.
  if (Capacity > 0 && Cached() >= Capacity) {
    Engine::DestroyImmediate(target);
    return;
  }
  // This local handle is what the check after the notification relies on, whatever a handler does
  // to the cache meanwhile.
  Engine::Ref<Engine::GameObject> entry(target);
  cache.push_back(entry);
  // (An object already under the pool's root stays where it is among its siblings: moving it
  // to the end would look it up among every object of the pool.)
  if (ParentOnCache && target->transform()->parent() != parentTransform.get())
    target->transform()->SetParent(parentTransform.get(), false);
  NotifyDestroy(target);
  // A handler may have destroyed the object; its cache entry then reads as absent.
  if (entry) target->SetActive(false);
}

void FastPool::ReverseCachedSince(std::int32_t kept) {
  if (kept < 0) kept = 0;
  if (kept >= Cached()) return;
  // With A and B cached and kept = 2, giving back C, D, E makes the cache A B C D E; this turns it
  // into A B E D C, so popping from the back yields C, D, E, then B and A.
  std::reverse(cache.begin() + kept, cache.end());
}

void FastPool::ClearCache() {
  while (!cache.empty()) {
    Engine::Ref<Engine::GameObject> entry = cache.back();
    // Popped before the object is destroyed, so code that runs during the destruction no longer
    // finds this entry in the cache.
    cache.pop_back();
    if (Engine::GameObject* go = entry.get()) Engine::DestroyImmediate(go);
  }
}

Engine::Routine FastPool::CoClearCache() {
  // The live cache is tested on each pass, so three entries take three frames, and instances given
  // back meanwhile are destroyed as well.
  while (!cache.empty()) {
    co_await waitEndFrame;
    // Instances may have been taken out between frames.
    if (cache.empty()) break;
    Engine::Ref<Engine::GameObject> entry = cache.back();
    cache.pop_back();
    if (Engine::GameObject* go = entry.get()) Engine::DestroyImmediate(go);
  }
}

Engine::GameObject* FastPool::MakeClone(const Engine::Vec3& position, const Engine::Quat& rotation,
                                        Engine::Transform* parent) {
  return Engine::Instantiate(sourcePrefab.get(), position, rotation, parent);
}

void FastPool::NotifyInstantiate(Engine::GameObject* go) const { Notify(go, NotificationType, true); }
void FastPool::NotifyDestroy(Engine::GameObject* go) const { Notify(go, NotificationType, false); }

void FastPool::WarnNullDestroy() { Engine::Log::Warning("Attempt to destroy a null object"); }

}  // namespace Korvane::Core::Runtime::Pool
