// SPDX-License-Identifier: MIT
#include "core/pool/fast_pool_manager.h"

#include <utility>

#include "platform/log.h"

namespace Korvane::Core::Runtime::Pool {

namespace {
// Keeps one registry of pools, keyed by template instance ID or by an ID the caller picks. Awake
// publishes the manager in _instance and moves the predefined pools into the map, so it must run
// before the static calls can find a pool. Lookups then go through Current, which logs a missing
// manager, and Find; the GetPool overloads fall back on CreatePool when Find comes up empty.
constexpr std::int32_t kDefaultPreloadCount = 5;

void LogNullGet() { Engine::Log::Error("Trying to get pool for null object"); }
}  // namespace

FastPoolManager::FastPoolManager(std::vector<FastPool> predefined) : predefinedPools(std::move(predefined)) {}

FastPoolManager::FastPoolManager(const FastPoolManager& other)
    : Engine::Component(other), predefinedPools(other.predefinedPools) {}

void FastPoolManager::Awake() {
  // A second manager leaves before touching _instance, so the first stays in charge and the second
  // registers none of its predefined pools.
  if (_instance) {
    Engine::Log::Error("You cannot have more than one instance of FastPoolManager in the scene!");
    return;
  }
  _instance = this;
  curTransform = transform();
  pools.clear();

  for (FastPool& pool : predefinedPools) {
    if (!pool.Init(curTransform.get())) continue;
    // The earliest pool in the list keeps a contested ID; later ones are skipped and go with the
    // clear after the loop.
    if (pools.contains(pool.ID())) {
      Engine::Log::Error(
          "FastPoolManager has a several pools with the same ID. Please make sure that all your pools have unique IDs");
      continue;
    }
    pools.emplace(pool.ID(), std::move(pool));
  }
  predefinedPools.clear();
}

FastPoolManager* FastPoolManager::Current() {
  FastPoolManager* m = _instance.get();
  if (!m) Engine::Log::Error("There is no FastPoolManager in the scene");
  return m;
}

FastPool* FastPoolManager::Find(std::int32_t id) {
  // _instance is dereferenced unchecked, so callers have to get a non-null Current() first.
  auto& pools = _instance->pools;
  auto it = pools.find(id);
  return it == pools.end() ? nullptr : &it->second;
}

FastPool* FastPoolManager::CreatePool(Engine::GameObject* prefab, bool warmOnLoad, std::int32_t preloadCount,
                                      std::int32_t capacity) {
  if (!prefab) {
    Engine::Log::Error("Creating pool with null object");
    return nullptr;
  }
  FastPoolManager* m = Current();
  if (!m) return nullptr;
  const std::int32_t key = prefab->GetInstanceID();
  // A registered pool is returned as it is; warmOnLoad, preloadCount and capacity affect only a
  // new one.
  if (FastPool* existing = Find(key)) return existing;
  auto [it, inserted] = m->pools.try_emplace(key, prefab, m->curTransform.get(), warmOnLoad, preloadCount, capacity);
  return &it->second;
}

FastPool* FastPoolManager::CreatePool(std::int32_t id, Engine::GameObject* prefab, bool warmOnLoad,
                                      std::int32_t preloadCount, std::int32_t capacity) {
  if (!prefab) {
    Engine::Log::Error("Creating pool with null object");
    return nullptr;
  }
  FastPoolManager* m = Current();
  if (!m) return nullptr;
  if (FastPool* existing = Find(id)) return existing;
  // The first id is the map key, the second goes to the FastPool constructor. DestroyPool erases
  // by pool->ID(), so the two have to match.
  auto [it, inserted] =
      m->pools.try_emplace(id, id, prefab, m->curTransform.get(), warmOnLoad, preloadCount, capacity);
  return &it->second;
}

FastPool* FastPoolManager::GetPool(Engine::GameObject* prefab, bool) {
  if (!prefab) {
    LogNullGet();
    return nullptr;
  }
  if (!Current()) return nullptr;
  if (FastPool* pool = Find(prefab->GetInstanceID())) return pool;
  return CreatePool(prefab, true, kDefaultPreloadCount, 0);
}

FastPool* FastPoolManager::GetPool(Engine::GameObject* prefab, std::int32_t preloadCount, bool) {
  if (!prefab) {
    LogNullGet();
    return nullptr;
  }
  if (!Current()) return nullptr;
  if (FastPool* pool = Find(prefab->GetInstanceID())) return pool;
  return CreatePool(prefab, true, preloadCount, 0);
}

FastPool* FastPoolManager::GetPool(std::int32_t id, Engine::GameObject* prefab, bool) {
  if (!Current()) return nullptr;
  // Looking up before any template check lets a null prefab succeed for a registered ID; only
  // CreatePool rejects it.
  if (FastPool* pool = Find(id)) return pool;
  return CreatePool(id, prefab, true, 0, 0);
}

FastPool* FastPoolManager::GetPool(Engine::Component* component, bool) {
  if (!component) {
    LogNullGet();
    return nullptr;
  }
  if (!Current()) return nullptr;
  Engine::GameObject* go = component->gameObject();
  if (FastPool* pool = Find(go->GetInstanceID())) return pool;
  // Nothing is preloaded on this path, whereas GetPool with the same object as prefab would ask
  // for 5 instances; whichever call makes the pool decides.
  return CreatePool(go, true, 0, 0);
}

void FastPoolManager::CreatPoolIfNotExisted(Engine::GameObject* prefab, bool, std::int32_t preloadCount,
                                            std::int32_t capacity) {
  // A null prefab is passed over silently here, without the error CreatePool would log.
  if (!prefab || !Current()) return;
  if (Find(prefab->GetInstanceID())) return;
  CreatePool(prefab, true, preloadCount, capacity);
}

void FastPoolManager::DestroyPool(FastPool* pool) {
  if (!pool) {
    Engine::Log::Warning("Attempt to destroy a null pool");
    return;
  }
  FastPoolManager* m = Current();
  if (!m) return;
  const std::int32_t id = pool->ID();
  pool->ClearCache();
  m->pools.erase(id);
}

Engine::Routine FastPoolManager::CoDestroyPoolSlowly() {
  if (pools.empty()) co_return;
  for (auto& entry : pools) {
    Engine::Coroutine clearing = StartCoroutine(entry.second.CoClearCache());
    // Waiting here keeps the clearing to one pool at a time. The loop's map iterator lives across
    // the suspension, so erasing its entry meanwhile would invalidate it.
    co_await clearing;
  }
}

}  // namespace Korvane::Core::Runtime::Pool
