// SPDX-License-Identifier: MIT
#include "puzzle/tile.h"

#include "platform/tween.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/sprite_collection.h"

// Gives a board cell its piece, kind and place, and fades its face for a pick-up; the border logic
// lives from Awake to OnDestroy.
void Tile::Awake() { borderLogic = std::make_unique<SlotBorderLogic>(this); }

void Tile::OnDestroy() { borderLogic.reset(); }

void Tile::SetInfo(int x, int y, TileType _tileType, Gear* _curGear) {
  curGear = _curGear;
  tileType = _tileType;
  gridCoord_ = {x, y};
}

void Tile::DoPlayPickupEff(bool isPickUp) {
  // Ends a fade still running, so a quick pick-up and drop don't pull the colour two ways.
  Engine::Tweens::Kill(renderer->material());
  const Engine::ColorRGBA target = isPickUp ? GameController::Instance()->Services().Colors().pickupBgColor : Engine::ColorRGBA::White();
  Engine::Tweens::Color(renderer.get(), target, 0.3f);
}
