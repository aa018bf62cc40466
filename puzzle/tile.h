// SPDX-License-Identifier: MIT
// One board cell.
#pragma once
#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "puzzle/rules/game_types.h"

class Gear;
class Tile;

// Holds the sprites of a slot's border; no behaviour of its own.
class SlotBorderLogic {
 public:
  explicit SlotBorderLogic(Tile* slot) : slot(slot) {}
  void SetSprite(std::vector<std::string> sprites) { listSprite = std::move(sprites); }
  Tile* slot;
  std::vector<std::string> listSprite;
};

class Tile final : public Engine::Component {
  ENGINE_COMPONENT(Tile)
 public:
  Tile() = default;
  // A copy is a new tile: its border logic is made at its own creation.
  Tile(const Tile& o) : Component(o), renderer(o.renderer), curGear(o.curGear), tileType(o.tileType), borders(o.borders) {}

  // The tile's face; its material colour shows the pick-up highlight.
  Engine::Ref<Engine::Renderer> renderer;
  GearCategory CellType() const { return cellType_; }
  Engine::Vec2i GridCoord() const { return gridCoord_; }
  Engine::Ref<Gear> curGear;
  TileType tileType = TileType::Normal;
  std::unique_ptr<SlotBorderLogic> borderLogic;
  std::vector<Engine::Ref<Engine::Renderer>> borders;

  void SetInfo(int x, int y, TileType _tileType, Gear* _curGear);
  // Fades the face to the pick-up colour (true) or back to white (false) over 0.3 s.
  void DoPlayPickupEff(bool isPickUp);
  void DoWinEffect() {}

  void Awake() override;
  void OnDestroy() override;
  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(renderer);
    ctx.Remap(borders);
  }

 private:
  GearCategory cellType_ = GearCategory::Normal;
  Engine::Vec2i gridCoord_{};
};
