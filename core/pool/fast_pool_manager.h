// SPDX-License-Identifier: MIT
// The scene-wide registry of object-template pools: one manager per scene, reached through the
// static operations below (which all act on Instance()).
//
// At creation the manager registers itself and prepares the pools described for it in the
// editor (its predefined pools). Every later pool is made on demand: GetPool finds the pool
// registered for a template, or makes one (createIfNotExists is accepted and ignored — a missing
// pool is always created).
//
// Pools are owned by the manager. A FastPool* handed out stays valid until DestroyPool removes
// that pool or the manager is destroyed; making other pools does not move it.
#pragma once
#include <concepts>
#include <cstdint>
#include <map>
#include <vector>

#include "core/pool/fast_pool.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Pool {

class FastPoolManager : public Engine::Component {
  ENGINE_COMPONENT_NAMED(FastPoolManager, "Korvane.Core.Runtime.Pool.FastPoolManager")
 public:
  FastPoolManager() = default;
  // `predefinedPools`: the pools described in the editor, prepared and registered at creation.
  explicit FastPoolManager(std::vector<FastPool> predefinedPools);
  // A copy is a new manager: it keeps the editor's description, not the registered pools.
  FastPoolManager(const FastPoolManager& other);

  // The one manager of the scene; nullptr before one is created or once it is destroyed.
  static FastPoolManager* Instance() { return _instance.get(); }

  // Registered pools by id, enumerated in ascending id.
  const std::map<std::int32_t, FastPool>& Pools() const { return pools; }

  static FastPool* CreatePool(Engine::GameObject* prefab, bool warmOnLoad, std::int32_t preloadCount,
                              std::int32_t capacity);
  static FastPool* CreatePool(std::int32_t id, Engine::GameObject* prefab, bool warmOnLoad, std::int32_t preloadCount,
                              std::int32_t capacity);
  template <class T>
    requires std::derived_from<T, Engine::Component>
  static FastPool* CreatePoolC(T* component, bool warmOnLoad, std::int32_t preloadCount, std::int32_t capacity) {
    if (!component) return nullptr;
    return CreatePool(component->gameObject(), warmOnLoad, preloadCount, capacity);
  }

  // A missing pool is made with 5 preloaded instances and no capacity limit.
  static FastPool* GetPool(Engine::GameObject* prefab, bool createIfNotExists);
  static FastPool* GetPool(Engine::GameObject* prefab, std::int32_t preloadCount, bool createIfNotExists);
  // Keyed by `id`; a missing pool is made from `prefab` (which may be empty: the creation then
  // fails with its error).
  static FastPool* GetPool(std::int32_t id, Engine::GameObject* prefab, bool createIfNotExists);
  static FastPool* GetPool(Engine::Component* component, bool createIfNotExists);

  // Makes the pool unless there is no template or it exists already (warm-up is always on).
  static void CreatPoolIfNotExisted(Engine::GameObject* prefab, bool warmOnLoad, std::int32_t preloadCount,
                                    std::int32_t capacity);

  // Clears the pool's cache and unregisters its id. `pool` is invalid afterwards when it was
  // the registered pool.
  static void DestroyPool(FastPool* pool);

  // Empties the caches of every registered pool, one pool after another and one instance per
  // frame; the pools stay registered. No pool may be created or removed while it runs.
  Engine::Routine CoDestroyPoolSlowly();

  void Awake() override;

 private:
  // The manager for a static operation, or nullptr (logged) when the scene has none.
  static FastPoolManager* Current();
  static FastPool* Find(std::int32_t id);

  static inline Engine::Ref<FastPoolManager> _instance;

  std::vector<FastPool> predefinedPools;
  std::map<std::int32_t, FastPool> pools;
  Engine::Ref<Engine::Transform> curTransform;
};

}  // namespace Korvane::Core::Runtime::Pool
