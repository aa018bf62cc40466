// SPDX-License-Identifier: MIT
// Maps tile, gear and effect kinds to their object templates and takes instances from, and
// gives them back to, the template pools.
#pragma once
#include <span>
#include <vector>

#include "core/pool/fast_pool.h"
#include "core/pool/fast_pool_manager.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "puzzle/rules/game_types.h"

class Tile;
class Gear;

// An object taken from a pool and the kind whose pool it goes back to, kept by whoever builds
// a board: giving it back then reads nothing but the object itself.
template <class Kind>
struct Pooled {
  Engine::Ref<Engine::GameObject> object;
  Kind kind{};
};

class ObjectPooler {
 public:
  // Indexed by TileType, GearType (0 never used) and EffectType value.
  std::vector<Engine::GameObject*> tileList;
  std::vector<Engine::GameObject*> gearList;
  std::vector<Engine::GameObject*> effectList;

  Tile* InstantiateTile(TileType tileType, Engine::Vec3 anrchoPos, Engine::Transform* parent);
  Gear* InstantiateGear(GearType shipType, Engine::Vec3 anrchoPos, Engine::Transform* parent);
  // The effect component is the caller's to name (InstantiateEffect<Effect>(...)): effects are
  // the shell's, and the board knows nothing of them.
  template <class TEffect>
  TEffect* InstantiateEffect(EffectType type, Engine::Vec3 anrchoPos, Engine::Transform* parent) {
    return Korvane::Core::Runtime::Pool::FastPoolManager::GetPool(effectList.at(static_cast<std::size_t>(type)), true)
        ->FastInstantiate<TEffect>(anrchoPos, Engine::Quat::Identity(), parent);
  }
  void DestroyeTile(TileType tileType, Engine::GameObject* go);
  void DestroyGear(GearType shipType, Engine::GameObject* go);
  // Every gear of a board back to its pool, as DestroyGear does one after the other (log line
  // and return in the order given); each pool then hands this batch out in the same order, so a
  // board built again in that order gets each cell's gear back (the objects then lie in memory
  // in the order the build walks them, as when they were first made).
  void DestroyGears(std::span<const Pooled<GearType>> gears);
  void DestroyEffect(EffectType type, Engine::GameObject* go);

 private:
  Korvane::Core::Runtime::Pool::FastPool* GearPool(GearType shipType) const;
};
