#include "shell/input_controller.h"

#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"
#include "shell/project_constants.h"
#include "shell/sound_controller.h"

namespace {
void PlaySound(SoundType type) {
  if (SoundController* sound = SoundController::Instance()) sound->PlayOneShot(type, 1.0f);
}
}  // namespace

bool InputController::DropPreviewOn() {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->levelDatabase && gm->CurrentLevel && GameSettings::DropPreview(*gm->levelDatabase, *gm->CurrentLevel);
}

void InputController::Init() { mainCamera = Engine::Camera::main(); }

void InputController::Start() {
  downSubscription_ = Engine::Touch::SubscribeFingerDown([this](const Engine::Finger& f) { OnFingerDown(f); });
  upSubscription_ = Engine::Touch::SubscribeFingerUp([this](const Engine::Finger& f) { OnFingerUp(f); });
  updateSubscription_ = Engine::Touch::SubscribeFingerUpdate([this](const Engine::Finger& f) { OnFingerUpdate(f); });
}

void InputController::OnDestroy() {
  for (int* id : {&downSubscription_, &upSubscription_, &updateSubscription_}) {
    if (*id) Engine::Touch::Unsubscribe(*id);
    *id = 0;
  }
}

bool InputController::Cast(const Engine::Finger& finger, int layerMask, Engine::RaycastHit& hit) const {
  if (!mainCamera) return false;
  const Engine::Ray ray = mainCamera->ScreenPointToRay({finger.screenPosition.x, finger.screenPosition.y, 0});
  return Engine::Physics::Raycast(ray, kRayDistance, layerMask, hit);
}

void InputController::OnFingerDown(const Engine::Finger& finger) {
  GameController* gc = GameController::Instance();
  if (!gc || gc->battleState != BattleState::WaitForInput) return;
  Engine::RaycastHit hit;
  if (!Cast(finger, ProjectConstants::TileMask, hit)) return;
  Tile* tile = hit.collider->gameObject()->GetComponent<Tile>();
  if (!tile || !tile->curGear) return;
  Gear* gear = tile->curGear.get();
  if (!gear->CanMove()) return;
  PlaySound(SoundType::TakeOff);
  isDrag = true;
  selectedGear = gear;
  selectedGear->PickUp(true);
  tile->DoPlayPickupEff(true);
  selectedGear->ResetRotate(true);
  // What a drop on each empty tile would do, worked out now for the whole lift.
  const Engine::Vec2i from = tile->GridCoord();
  if (gc->HoldsGear(gear)) gc->GearLifted({from.x, from.y}, DropPreviewOn());
}

void InputController::OnFingerUpdate(const Engine::Finger& finger) {
  if (!isDrag || !selectedGear) return;
  Engine::RaycastHit hit;
  if (!Cast(finger, ProjectConstants::TransparentFXMask, hit)) return;
  const Engine::Vec3 toCamera = mainCamera->transform()->position() - hit.point;
  selectedGear->transform()->position(hit.point + toCamera.Normalized() / 3.0f);
}

void InputController::OnFingerUp(const Engine::Finger& finger) {
  if (!isDrag || !selectedGear) return;
  Gear* gear = selectedGear.get();
  Tile* origin = gear->CurTile.get();
  if (origin) origin->DoPlayPickupEff(false);
  Engine::RaycastHit hit;
  Tile* target = Cast(finger, ProjectConstants::TileMask, hit) ? hit.collider->gameObject()->GetComponent<Tile>() : nullptr;
  GameController* gc = GameController::Instance();
  if (gc && gc->HoldsGear(gear)) {
    // The level controller moves the piece, on its board and on screen, or sends it home.
    const Engine::Vec2i from = origin->GridCoord();
    const Engine::Vec2i to = target && gc->HoldsTile(target) ? target->GridCoord() : Engine::Vec2i{-1, -1};
    gc->ApplyMove({{from.x, from.y}, {to.x, to.y}});
  } else if (origin) {
    // Lifted from a board that has been rebuilt since: it only goes back where it was.
    gear->transform()->position(origin->transform()->position());
  }
  isDrag = false;
  gear->PickUp(false);
  selectedGear = nullptr;
  if (gc) {
    gc->GearDropped();
    gc->DoCheckRotateGear();
  }
  PlaySound(SoundType::Place);
}
