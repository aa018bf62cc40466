// SPDX-License-Identifier: MIT
// The pool of one object template: inactive instances wait in a last-in-first-out cache and are
// handed out again instead of being destroyed and re-made.
//
//   FastPool* pool = FastPoolManager::GetPool(tileTemplate, true);
//   Tile* tile = pool->FastInstantiate<Tile>(position, Engine::Quat::Identity(), gridTransform);
//   ...
//   pool->FastDestroy(tile->gameObject());
//
// With warm-up on (the default) the pool first makes an inactive copy of the template under the
// manager's node, named "<template>_SceneSource", and makes every later clone from that copy, so
// new clones start inactive and get their creation callbacks only when handed out.
//
// Positions and rotations given to FastInstantiate are local to the parent. The pool does not
// check that an object came from it or that it is not already cached: each instance must be
// given back once, to the pool that made it. Cached entries are held as Ref handles, so an
// instance destroyed from outside is noticed and skipped when the cache reaches it.
#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pool/pool_item_notification_type.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Pool {

class FastPool {
 public:
  // A pool as the editor describes it (the manager's predefined pools): not prepared until the
  // manager runs Init on it.
  struct Definition {
    Engine::GameObject* sourcePrefab = nullptr;
    std::int32_t Capacity = 0;
    std::int32_t PreloadCount = 0;
    PoolItemNotificationType NotificationType = PoolItemNotificationType::None;
    bool WarmOnLoad = true;
    bool ParentOnCache = false;
    bool useCustomID = false;
    std::int32_t customID = -1;
  };
  explicit FastPool(const Definition& definition);

  // Both store the template and the three values, then prepare the pool with Init (its result
  // is ignored; see IsValid). The second keys the pool by `id` instead of the template's
  // instance id.
  FastPool(Engine::GameObject* prefab, Engine::Transform* rootTransform, bool warmOnLoad, std::int32_t preloadCount,
           std::int32_t capacity);
  FastPool(std::int32_t id, Engine::GameObject* prefab, Engine::Transform* rootTransform, bool warmOnLoad,
           std::int32_t preloadCount, std::int32_t capacity);

  // The key under which the manager registers the pool.
  std::int32_t ID() const { return id_; }
  // True after a successful Init, false after a failed one.
  bool IsValid() const { return isValid_; }

  // Most instances the cache may hold; 0 or less means no limit.
  std::int32_t Capacity = 0;
  // Instances made and cached by Init; also the initial capacity of the cache.
  std::int32_t PreloadCount = 0;
  PoolItemNotificationType NotificationType = PoolItemNotificationType::None;
  bool WarmOnLoad = true;
  // When set, returned instances are moved under the manager's node.
  bool ParentOnCache = false;

  // The name of the current source (the "_SceneSource" copy after warm-up); empty when the
  // source no longer exists.
  std::string Name() const;
  std::int32_t Cached() const { return static_cast<std::int32_t>(cache.size()); }

  // Prepares the cache under `rootTransform` (the manager's node); false when there is no
  // template.
  bool Init(Engine::Transform* rootTransform);

  // Takes the most recently cached instance (or makes one when the cache is empty), places it at
  // `position` / `rotation` local to `parent` and activates it.
  Engine::GameObject* FastInstantiate(Engine::Transform* parent = nullptr);
  Engine::GameObject* FastInstantiate(const Engine::Vec3& position, const Engine::Quat& rotation,
                                      Engine::Transform* parent = nullptr);
  template <class T>
  T* FastInstantiate(Engine::Transform* parent = nullptr) {
    Engine::GameObject* go = FastInstantiate(parent);
    return go ? go->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* FastInstantiate(const Engine::Vec3& position, const Engine::Quat& rotation, Engine::Transform* parent = nullptr) {
    Engine::GameObject* go = FastInstantiate(position, rotation, parent);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // Gives an instance back: cached (notified, then deactivated), or destroyed at once when the
  // cache is full.
  void FastDestroy(Engine::GameObject* target);
  // Turns round the instances cached after the first `kept` (the cache as Cached() gave it
  // before a batch of FastDestroy calls): the next FastInstantiate calls hand the batch out in
  // the order it was given back, the entries older than the batch still after it. A count at or
  // past Cached() changes nothing.
  void ReverseCachedSince(std::int32_t kept);
  template <class T>
    requires std::derived_from<T, Engine::Component>
  void FastDestroy(T* component) {
    if (!component) {
      WarnNullDestroy();
      return;
    }
    FastDestroy(component->gameObject());
  }

  // Destroys every cached instance at once; the "_SceneSource" copy stays and the pool stays
  // usable.
  void ClearCache();
  // The same, one instance at the end of each frame; start it on a component. The pool must
  // outlive the routine.
  Engine::Routine CoClearCache();

 private:
  Engine::GameObject* MakeClone(const Engine::Vec3& position, const Engine::Quat& rotation, Engine::Transform* parent);
  void NotifyInstantiate(Engine::GameObject* go) const;
  void NotifyDestroy(Engine::GameObject* go) const;
  static void WarnNullDestroy();

  std::int32_t id_ = 0;
  bool isValid_ = false;
  Engine::Ref<Engine::GameObject> sourcePrefab;
  bool useCustomID = false;
  std::int32_t customID = -1;
  // Top of the stack is the back: the most recently returned instance.
  std::vector<Engine::Ref<Engine::GameObject>> cache;
  Engine::Ref<Engine::Transform> parentTransform;
  // The one end-of-frame wait reused by every step of CoClearCache.
  Engine::WaitForEndOfFrame waitEndFrame;
};

}  // namespace Korvane::Core::Runtime::Pool
