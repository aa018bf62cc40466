// The rotation check's operations on one gear: being driven through a socket, the jam test and
// clearing the solver state.
#include <algorithm>

#include "platform/tween.h"
#include "puzzle/game_configuration.h"
#include "puzzle/game_extension.h"
#include "puzzle/gear.h"
#include "puzzle/sprite_collection.h"
#include "shell/game_manager.h"

namespace {
// The fixed angle rule of single-wheel pieces: driven z = kSingleWheelOffset - driver z.
constexpr float kSingleWheelOffset = -37.048f;
}  // namespace

void Gear::SetRotate(Direction sourceDir, RotateDirection sourceRotateDir, Engine::Transform* sourceGear, GearType sourceGearType) {
  if (std::find(connectDirections.begin(), connectDirections.end(), sourceDir) == connectDirections.end()) return;
  nearbyRotateDir.Set(sourceDir, sourceRotateDir);

  const RotateDirection opposite = GameExtension::OppositeRotateDirection(sourceRotateDir);
  if (IsTwoWheel(gearType)) {
    // The wheel meshing with the driver turns against it; the other, meshing with the first,
    // turns with the driver.
    for (Direction k : connectDirections) rotateDir.Set(k, k == sourceDir ? opposite : sourceRotateDir);
  } else if (gearType == GearType::End || gearType == GearType::FourDir) {
    for (Direction k : connectDirections) rotateDir.Set(k, opposite);
  }

  // A driver without a wheel at that socket (a broken template) sets no angle.
  if (!sourceGear) return;
  const Engine::Vec3 e = sourceGear->localEulerAngles();
  if (IsSingleWheel(gearType)) {
    gearTrans.at(0)->localEulerAngles({e.x, e.y, kSingleWheelOffset - e.z});
    return;
  }
  const GameConfiguration& config = *GameManager::Instance()->GameConfig;
  const float b = config.GetRotationZ(gearType, sourceGearType, sourceDir, e.z);
  const float inner = config.GetInsideRotateOffset(gearType) - b;
  for (std::size_t i = 0; i < gearTrans.size(); ++i)
    gearTrans[i]->localEulerAngles({e.x, e.y, connectDirections.at(i) == sourceDir ? b : inner});
}

bool Gear::CheckStuck() const {
  RotateDirection first = RotateDirection::None;
  for (const auto& [d, v] : nearbyRotateDir) {
    if (v == RotateDirection::None) continue;
    if (first == RotateDirection::None) {
      first = v;
      continue;
    }
    // One wheel driven at two sockets turns only when both drivers turn the same way; the two
    // wheels of a two-wheel piece turn against each other, so its drivers must turn opposite ways.
    if (IsSingleWheel(gearType) && v != first) return true;
    if (IsTwoWheel(gearType) && v == first) return true;
  }
  return false;
}

void Gear::ResetRotate(bool forceStopRotate) {
  isConnectedToSource_ = false;
  for (Direction d : connectDirections) {
    rotateDir.Set(d, RotateDirection::None);
    nearbyRotateDir.Set(d, RotateDirection::None);
  }
  if (!forceStopRotate || gearState_ == GearState::Idle) return;
  gearState_ = GearState::Idle;
  const bool white = gearType == GearType::Start || gearType == GearType::End;
  const Engine::ColorRGBA idle = white ? Engine::ColorRGBA::White() : GameManager::Instance()->SpriteCollection->idleGearColor;
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    Engine::Tweens::Color(meshRenderers.at(i).get(), idle, 0.2f);
    Engine::Tweens::Kill(gearTrans[i].get());
  }
}
