// SPDX-License-Identifier: MIT
#include "core/pool/fast_pool_extensions.h"

#include "core/pool/fast_pool_manager.h"

namespace Korvane::Core::Runtime::Pool {

// Each shortcut asks FastPoolManager for a pool, by template, component or ID, and passes the call
// on to it. The template and component lookups register a missing pool, so even a give-back can
// create one; the false passed to GetPool does not prevent that, because the manager ignores it.
// The overload taking a FastPool uses it directly and needs no manager.
Engine::GameObject* FastPoolExtensions::FastInstantiate(Engine::GameObject* prefab, Engine::Transform* parent) {
  FastPool* pool = FastPoolManager::GetPool(prefab, false);
  return pool ? pool->FastInstantiate(parent) : nullptr;
}

Engine::GameObject* FastPoolExtensions::FastInstantiate(Engine::GameObject* prefab, const Engine::Vec3& position,
                                                        const Engine::Quat& rotation, Engine::Transform* parent) {
  FastPool* pool = FastPoolManager::GetPool(prefab, false);
  return pool ? pool->FastInstantiate(position, rotation, parent) : nullptr;
}

Engine::GameObject* FastPoolExtensions::FastInstantiate(Engine::GameObject* prefab, std::int32_t poolID,
                                                        Engine::Transform* parent) {
  // The ID alone selects the pool: once it is registered, prefab is not looked at. It serves as
  // the template only when the pool has to be made, with nothing preloaded.
  FastPool* pool = FastPoolManager::GetPool(poolID, prefab, false);
  return pool ? pool->FastInstantiate(parent) : nullptr;
}

Engine::GameObject* FastPoolExtensions::FastInstantiate(Engine::GameObject* prefab, std::int32_t poolID,
                                                        const Engine::Vec3& position, const Engine::Quat& rotation,
                                                        Engine::Transform* parent) {
  FastPool* pool = FastPoolManager::GetPool(poolID, prefab, false);
  return pool ? pool->FastInstantiate(position, rotation, parent) : nullptr;
}

void FastPoolExtensions::FastDestroy(Engine::GameObject* objectToDestroy, Engine::GameObject* prefab) {
  if (FastPool* pool = FastPoolManager::GetPool(prefab, false)) pool->FastDestroy(objectToDestroy);
}

void FastPoolExtensions::FastDestroy(Engine::GameObject* objectToDestroy, Engine::Component* component) {
  if (FastPool* pool = FastPoolManager::GetPool(component, false)) pool->FastDestroy(objectToDestroy);
}

void FastPoolExtensions::FastDestroy(Engine::GameObject* objectToDestroy, FastPool* pool) {
  if (pool) pool->FastDestroy(objectToDestroy);
}

void FastPoolExtensions::FastDestroy(Engine::GameObject* objectToDestroy, std::int32_t poolID) {
  // With no template to offer, an unregistered ID cannot gain a pool here: the manager logs the
  // error and objectToDestroy is left as it was.
  if (FastPool* pool = FastPoolManager::GetPool(poolID, nullptr, false)) pool->FastDestroy(objectToDestroy);
}

}  // namespace Korvane::Core::Runtime::Pool
