// SPDX-License-Identifier: MIT
// The rotation check as the level controller runs it: the rule decides (Rules::Check,
// puzzle/rules/check.cpp, where the walk and its proof live); the controller hands it the
// board and the Start wheels' angles as they stand, copies what it decides onto the gears, logs
// a jam and starts the playback of the outcome.
#include "platform/log.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/tile.h"

void GameController::DoCheckRotateGear() {
  const bool stuck = CheckRotateGear();
  // A board with a jam cannot end the level on this check; the board being made never does.
  if (!stuck && !editing_) CheckFinishLevel();
}

bool GameController::CheckRotateGear() {
  // Each source's wheel as it reads back now: its running animation has got somewhere.
  startWheels_.clear();
  for (std::size_t cell = 0; cell < board_.CellCount(); ++cell) {
    if (board_.PieceAt(cell) != GearType::Start) continue;
    const Gear* start = cellGears_[cell].get();
    const Engine::Vec3 e = start->gearTrans.at(0)->localEulerAngles();
    startWheels_.push_back({e.x, e.y, e.z});
  }
  // May throw on broken offset tables: then nothing on screen has changed (the links included:
  // the rule reads the board, not them).
  const Rules::CheckResult& result = Rules::Check(board_, Services().RotationOffsets(), workspace_, {startWheels_});
  ShowCheck(result);
  KeepJam(result);
  if (result.stuck) {
    if (!editing_) Engine::Log::GameEvent(Engine::LogLevel::Warning, "Stuck");
    StartCoroutine(CoApplyRotate(true));
    return true;
  }
  StartCoroutine(CoApplyRotate(false));
  return false;
}

void GameController::ShowCheck(const Rules::CheckResult& result) {
  // One visit per gear, in board order, reading the pieces from the board and the gears from
  // cellGears_: the links as Gear::UpdateConnection makes them (a neighbour is linked when it
  // has a socket facing this one; a gear's sockets are its kind's), then the rule's result.
  for (std::size_t cell = 0; cell < board_.CellCount(); ++cell) {
    const GearType type = board_.PieceAt(cell);
    if (type == GearType::None) continue;
    Gear* gear = cellGears_[cell].get();
    const GearTraits& traits = Traits(type);
    const Rules::Cell at = board_.CellAt(cell);
    const Rules::PieceResult& r = result.AtIndex(cell);
    gear->IsConnectedToSource(r.connected);
    for (std::uint8_t k = 0; k < traits.socketCount; ++k) {
      const Direction d = traits.sockets[k];
      const Rules::Cell n = Rules::Neighbour(at, d);
      const bool linked = board_.Contains(n) && Traits(board_.Piece(n)).HasSocket(GameExtension::GetOppositeDirection(d));
      gear->connectedGearDict.Set(d, linked ? cellGears_[board_.Index(n)] : Engine::Ref<Gear>());
      gear->rotateDir.Set(d, r.RotateDir(d));
      gear->nearbyRotateDir.Set(d, r.NearbyRotateDir(d));
    }
    if (!r.driven) continue;
    for (std::size_t i = 0; i < gear->gearTrans.size() && i < r.wheels.size(); ++i) {
      const Rules::Euler& w = r.wheels[i];
      gear->gearTrans[i]->localEulerAngles({w.x, w.y, w.z});
    }
  }
}
