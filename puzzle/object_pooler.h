// Maps tile, gear and effect kinds to their object templates and takes instances from, and
// gives them back to, the template pools.
#pragma once
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "puzzle/game_types.h"

class Tile;
class Gear;
class Effect;

class ObjectPooler {
 public:
  // Indexed by TileType, GearType (0 never used) and EffectType value.
  std::vector<Engine::GameObject*> tileList;
  std::vector<Engine::GameObject*> gearList;
  std::vector<Engine::GameObject*> effectList;

  Tile* InstantiateTile(TileType tileType, Engine::Vec3 anrchoPos, Engine::Transform* parent);
  Gear* InstantiateGear(GearType shipType, Engine::Vec3 anrchoPos, Engine::Transform* parent);
  Effect* InstantiateEffect(EffectType type, Engine::Vec3 anrchoPos, Engine::Transform* parent);
  void DestroyeTile(TileType tileType, Engine::GameObject* go);
  void DestroyGear(GearType shipType, Engine::GameObject* go);
  void DestroyEffect(EffectType type, Engine::GameObject* go);
};
