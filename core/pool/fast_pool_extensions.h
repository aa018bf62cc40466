// SPDX-License-Identifier: MIT
// Shortcuts on an object template: find (or make) the template's pool through the manager, then
// take an instance from it or give one back. When the lookup yields no pool (its error already
// logged) a shortcut returns nothing and does nothing more.
#pragma once
#include <cstdint>

#include "core/pool/fast_pool.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Pool {

struct FastPoolExtensions {
  static Engine::GameObject* FastInstantiate(Engine::GameObject* prefab, Engine::Transform* parent);
  static Engine::GameObject* FastInstantiate(Engine::GameObject* prefab, const Engine::Vec3& position,
                                             const Engine::Quat& rotation, Engine::Transform* parent);
  static Engine::GameObject* FastInstantiate(Engine::GameObject* prefab, std::int32_t poolID, Engine::Transform* parent);
  static Engine::GameObject* FastInstantiate(Engine::GameObject* prefab, std::int32_t poolID,
                                             const Engine::Vec3& position, const Engine::Quat& rotation,
                                             Engine::Transform* parent);

  static void FastDestroy(Engine::GameObject* objectToDestroy, Engine::GameObject* prefab);
  static void FastDestroy(Engine::GameObject* objectToDestroy, Engine::Component* component);
  static void FastDestroy(Engine::GameObject* objectToDestroy, FastPool* pool);
  static void FastDestroy(Engine::GameObject* objectToDestroy, std::int32_t poolID);
};

}  // namespace Korvane::Core::Runtime::Pool
