// SPDX-License-Identifier: MIT
#include "shell/input_controller.h"

#include "platform/ui.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"
#include "shell/level_editor.h"
#include "shell/project_constants.h"
#include "shell/sound_controller.h"
#include "shell/ui_main_manager.h"

namespace {
void PlaySound(SoundType type) {
  if (SoundController* sound = SoundController::Instance()) sound->PlayOneShot(type, 1.0f);
}
// Buzzes: a tap on a piece that cannot move, a drop that jams the board.
constexpr std::int64_t kFixedPieceBuzz = 30;
constexpr std::int64_t kJamBuzz = 80;
void Buzz(std::int64_t milliseconds) {
  if (SoundController* sound = SoundController::Instance()) sound->Vibrate(milliseconds);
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

void InputController::OnApplicationPause(bool pause) {
  if (!pause) return;
  CancelDrag();
  // A stroke ends where it is (the window may never report the button going up).
  if (painter_ >= 0)
    if (LevelEditor* editor = LevelEditor::Instance()) editor->EndStroke();
  painter_ = -1;
}

bool InputController::Cast(const Engine::Finger& finger, int layerMask, Engine::RaycastHit& hit) const {
  if (!mainCamera) return false;
  const Engine::Ray ray = mainCamera->ScreenPointToRay({finger.screenPosition.x, finger.screenPosition.y, 0});
  return Engine::Physics::Raycast(ray, kRayDistance, layerMask, hit);
}

Tile* InputController::TileUnder(const Engine::Finger& finger) const {
  Engine::RaycastHit hit;
  return Cast(finger, ProjectConstants::TileMask, hit) ? hit.collider->gameObject()->GetComponent<Tile>() : nullptr;
}

void InputController::OnFingerDown(const Engine::Finger& finger) {
  // A second finger while a gear is held does nothing; nor does a touch a button takes (an
  // open panel's backdrop covers the board).
  if (isDrag || Engine::UI::ButtonAt(finger.screenPosition)) return;
  GameController* gc = GameController::Instance();
  if (!gc) return;
  Tile* tile = TileUnder(finger);
  if (LevelEditor* editor = LevelEditor::Instance(); editor && editor->Editing()) {
    if (painter_ >= 0 || !tile || !gc->HoldsTile(tile)) return;
    painter_ = finger.index;
    const Engine::Vec2i c = tile->GridCoord();
    editor->BeginStroke({c.x, c.y});
    return;
  }
  if (!tile) return;
  if (gc->battleState != BattleState::WaitForInput) {
    // The level is won and its result panel waits: a touch on the board need not wait with it.
    if (UIMainManager* ui = UIMainManager::Instance())
      if (GameOverPanel* over = ui->gameoverPanel.get()) over->ShowNow();
    return;
  }
  Lift(tile, finger.index);
}

bool InputController::Lift(Tile* tile, int holder) {
  GameController* gc = GameController::Instance();
  if (isDrag || !gc || gc->battleState != BattleState::WaitForInput || !tile || !tile->curGear) return false;
  Gear* gear = tile->curGear.get();
  if (!gear->CanMove()) {
    gear->Nudge();
    PlaySound(SoundType::Click);
    Buzz(kFixedPieceBuzz);
    return false;
  }
  PlaySound(SoundType::TakeOff);
  isDrag = true;
  holder_ = holder;
  selectedGear = gear;
  selectedGear->PickUp(true);
  tile->DoPlayPickupEff(true);
  selectedGear->ResetRotate(true);
  // What a drop on each empty tile would do, worked out now for the whole lift.
  const Engine::Vec2i from = tile->GridCoord();
  if (gc->HoldsGear(gear)) gc->GearLifted({from.x, from.y}, DropPreviewOn());
  return true;
}

void InputController::OnFingerUpdate(const Engine::Finger& finger) {
  if (painter_ >= 0 && finger.index == painter_) {
    LevelEditor* editor = LevelEditor::Instance();
    GameController* gc = GameController::Instance();
    Tile* tile = TileUnder(finger);
    if (editor && gc && tile && gc->HoldsTile(tile)) {
      const Engine::Vec2i c = tile->GridCoord();
      editor->StrokeOver({c.x, c.y});
    }
    return;
  }
  if (!isDrag || !selectedGear || finger.index != holder_) return;
  Engine::RaycastHit hit;
  if (!Cast(finger, ProjectConstants::TransparentFXMask, hit)) return;
  const Engine::Vec3 toCamera = mainCamera->transform()->position() - hit.point;
  selectedGear->transform()->position(hit.point + toCamera.Normalized() / 3.0f);
}

void InputController::Carry(const Engine::Vec3& world) {
  if (!isDrag || !selectedGear || !mainCamera) return;
  const Engine::Vec3 toCamera = mainCamera->transform()->position() - world;
  selectedGear->transform()->position(world + toCamera.Normalized() / 3.0f);
}

void InputController::OnFingerUp(const Engine::Finger& finger) {
  if (painter_ >= 0 && finger.index == painter_) {
    painter_ = -1;
    if (LevelEditor* editor = LevelEditor::Instance()) editor->EndStroke();
    return;
  }
  if (!isDrag || !selectedGear || finger.index != holder_) return;
  Drop(TileUnder(finger));
}

void InputController::CancelDrag() {
  if (isDrag) Drop(nullptr);
}

void InputController::Drop(Tile* target) {
  if (!isDrag || !selectedGear) return;
  Gear* gear = selectedGear.get();
  Tile* origin = gear->CurTile.get();
  if (origin) origin->DoPlayPickupEff(false);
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
  if (gc && gc->LastJam()) Buzz(kJamBuzz);
}
