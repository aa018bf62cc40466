// The rotation check as the level controller runs it: the rule decides (Rules::Check,
// puzzle/rules/check.cpp, where the walk and its proof live); the controller hands it the
// board and the Start wheels' angles as they stand, copies what it decides onto the gears, logs
// a jam and starts the playback of the outcome.
#include "platform/log.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/tile.h"

void GameController::DoCheckRotateGear() {
  // The links on screen, as the dump shows them; the rule finds the same ones on the board.
  for (auto& gear : gearList) gear->UpdateConnection();
  const bool stuck = CheckRotateGear();
  // A board with a jam cannot end the level on this check.
  if (!stuck) CheckFinishLevel();
}

bool GameController::CheckRotateGear() {
  // Each source's wheel as it reads back now: its running animation has got somewhere.
  startWheels_.clear();
  for (std::size_t cell = 0; cell < board_.CellCount(); ++cell) {
    if (board_.PieceAt(cell) != GearType::Start) continue;
    const Rules::Cell c = board_.CellAt(cell);
    const Gear* start = Grid(c.x, c.y)->curGear.get();
    const Engine::Vec3 e = start->gearTrans.at(0)->localEulerAngles();
    startWheels_.push_back({e.x, e.y, e.z});
  }
  // May throw on broken offset tables: then nothing on screen has changed.
  const Rules::CheckResult& result = Rules::Check(board_, Services().RotationOffsets(), workspace_, {startWheels_});
  ShowCheck(result);
  KeepJam(result);
  if (result.stuck) {
    Engine::Log::Warning("Stuck");
    StartCoroutine(CoApplyRotate(true));
    return true;
  }
  StartCoroutine(CoApplyRotate(false));
  return false;
}

void GameController::ShowCheck(const Rules::CheckResult& result) {
  for (auto& ref : gearList) {
    Gear* gear = ref.get();
    const Engine::Vec2i at = gear->CurTile->GridCoord();
    const Rules::PieceResult& r = result.At({at.x, at.y});
    gear->IsConnectedToSource(r.connected);
    for (Direction d : gear->connectDirections) {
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
