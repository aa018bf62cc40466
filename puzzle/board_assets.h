// SPDX-License-Identifier: MIT
// The designers' data of the board: object templates for tiles, gears and effects (JSON files
// in assets/templates), the object pooler naming them, and the colour collection. Everything is
// checked when it loads; data that does not fit is refused whole with one DataError.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/math.h"

#include "puzzle/level_data.h"
#include "puzzle/object_pooler.h"
#include "puzzle/sprite_collection.h"

namespace BoardAssets {
// Registers the template readers of the board's components (Tile, Gear, the tiles' box
// colliders). The effects the pooler names need the shell's readers too (MusicBoxAssets); the
// game registers both (App::RegisterComponentReaders). Safe to call twice.
void RegisterComponentReaders();
// What the board asks of a tile template: a finger finds a tile by a raycast against the tile
// layer, so the template sits on `layer` with a BoxCollider that covers the tile's centre, stays
// within its cell of `cellSize` (a drop then lands on the tile under the finger, never on a
// neighbour) and reaches the board's plane.
struct TileRules {
  int layer;
  Engine::Vec2 cellSize;
};
// Loads the pooler file and every template it names. A gear template must list each socket once
// and give at least as many renderers and sockets as wheels, and show the piece its kind's
// traits describe (gear_traits.h): the same sockets in the same order and as many wheels.
// With `tiles`, every tile template is held to those rules.
std::shared_ptr<ObjectPooler> LoadObjectPooler(const std::string& path, const std::optional<TileRules>& tiles = std::nullopt);
std::shared_ptr<SpriteCollection> LoadSpriteCollection(const std::string& path);
// Refuses a level that uses a tile or gear kind the pooler has no template for.
void CheckLevelsAgainstTemplates(const LevelDatabase& levels, const ObjectPooler& pooler);
}  // namespace BoardAssets
