// SPDX-License-Identifier: MIT
#include "puzzle/object_pooler.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/pool/fast_pool.h"
#include "core/pool/fast_pool_manager.h"
#include "platform/log.h"
#include "puzzle/gear.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/tile.h"

namespace KPool = Korvane::Core::Runtime::Pool;

namespace {
// The kind's value is the index; at() throws std::out_of_range for a kind with no entry in the
// list.
Engine::GameObject* TemplateAt(const std::vector<Engine::GameObject*>& list, std::size_t index) { return list.at(index); }
}  // namespace

Tile* ObjectPooler::InstantiateTile(TileType tileType, Engine::Vec3 anrchoPos, Engine::Transform* parent) {
  return KPool::FastPoolManager::GetPool(TemplateAt(tileList, static_cast<std::size_t>(tileType)), true)
      ->FastInstantiate<Tile>(anrchoPos, Engine::Quat::Identity(), parent);
}

Gear* ObjectPooler::InstantiateGear(GearType shipType, Engine::Vec3 anrchoPos, Engine::Transform* parent) {
  Gear* gear = KPool::FastPoolManager::GetPool(TemplateAt(gearList, static_cast<std::size_t>(shipType)), true)
                   ->FastInstantiate<Gear>(anrchoPos, Engine::Quat::Identity(), parent);
  // Done for every gear handed out, whether new or reused, so callers need not reset it
  // themselves.
  gear->Reset();
  return gear;
}

// The pool is chosen from the kind alone, so it must be the kind the tile was taken with.
void ObjectPooler::DestroyeTile(TileType tileType, Engine::GameObject* go) {
  KPool::FastPoolManager::GetPool(TemplateAt(tileList, static_cast<std::size_t>(tileType)), true)->FastDestroy(go);
}

void ObjectPooler::DestroyGear(GearType shipType, Engine::GameObject* go) {
  Engine::Log::Info("destroy ship ", go->name());
  // The object's name is logged before it goes back, so it must not be null.
  GearPool(shipType)->FastDestroy(go);
}

void ObjectPooler::DestroyGears(std::span<const Pooled<GearType>> gears) {
  // Each kind's pool and its count of cached gears before the batch, found at the kind's first gear.
  std::array<std::pair<KPool::FastPool*, std::int32_t>, GearTraitsTable::kRows.size()> pools{};
  for (const auto& [object, kind] : gears) {
    auto& [pool, kept] = pools.at(static_cast<std::size_t>(kind));
    // A null pool marks a kind not met yet in this batch. The count has to be read before that
    // kind's first gear is returned, or that gear would fall outside the stretch reversed below.
    if (!pool) {
      pool = GearPool(kind);
      kept = pool->Cached();
    }
    DestroyGear(kind, &*object);
  }
  for (const auto& [pool, kept] : pools)
    if (pool) pool->ReverseCachedSince(kept);
}

KPool::FastPool* ObjectPooler::GearPool(GearType shipType) const {
  return KPool::FastPoolManager::GetPool(TemplateAt(gearList, static_cast<std::size_t>(shipType)), true);
}

void ObjectPooler::DestroyEffect(EffectType type, Engine::GameObject* go) {
  KPool::FastPoolManager::GetPool(TemplateAt(effectList, static_cast<std::size_t>(type)), true)->FastDestroy(go);
}
