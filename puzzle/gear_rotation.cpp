// SPDX-License-Identifier: MIT
// The rotation check's operations on one gear on screen: the jam test on the senses it holds and
// clearing them. Driving a gear is the rule's (puzzle/rules/check.cpp); the level controller
// copies what it decides here.
#include "platform/tween.h"
#include "puzzle/gear.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/sprite_collection.h"

bool Gear::CheckStuck() const {
  std::array<RotateDirection, 4> bySide{};
  for (const auto& [d, v] : nearbyRotateDir)
    if (d != Direction::None) bySide[static_cast<std::size_t>(d) - 1] = v;
  return Rules::JamTest(gearType, bySide).stuck;
}

void Gear::ResetRotate(bool forceStopRotate) {
  isConnectedToSource_ = false;
  for (Direction d : connectDirections) {
    rotateDir.Set(d, RotateDirection::None);
    nearbyRotateDir.Set(d, RotateDirection::None);
  }
  if (!forceStopRotate || gearState_ == GearState::Idle) return;
  gearState_ = GearState::Idle;
  ShowStateMarks();
  const Engine::ColorRGBA idle = Traits(gearType).fixedColour ? Engine::ColorRGBA::White() : Colors().idleGearColor;
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    FadeWheel(i, idle);
    Engine::Tweens::Kill(gearTrans[i].get());
  }
}
