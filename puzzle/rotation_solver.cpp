// The rule of the puzzle: after every drop, link the gears, walk the links outward from every
// Start gear giving each driven wheel its sense and starting angle, then look for a jam.
//
// The walk. Read plainly, the walk from one source is a breadth-first search in which a gear
// counts as visited only once it leaves the queue, so a gear is queued, driven and spreads once
// for every shortest route to it; on a large open board that is exponential in the distance.
// What it leaves behind can be had in time linear in the links:
//  - The links form a grid graph, which is bipartite, so every drive goes from a gear at one
//    distance d from the source to a neighbour at d + 1: gears are visited when they leave the
//    queue, and all gears at distance d leave it before any at d + 1.
//  - A gear is driven only by gears one step nearer, so its state is final before it first
//    spreads, and its repeated queue entries all drive their neighbours identically.
//  - A drive overwrites the driven gear's senses (rotateDir) and wheel angles, and records the
//    driver's sense on one socket of nearbyRotateDir. A socket faces one neighbour, so every
//    drive through it records the same value. The end state of a gear is therefore: one
//    nearbyRotateDir entry per driver, and the senses and angles of the driver whose drive
//    comes last in queue order.
//  - The last drive of a gear comes from the driver whose last queue entry is latest (each
//    entry of a driver drives it once). So the walk needs, per distance, the gears in the order
//    of their last queue entries. For distance d + 1 that order is the order of each gear's last
//    sighting while the gears of distance d (in their order) list their neighbours in socket
//    order; scanning that backwards, first sightings are last sightings.
// So each layer is scanned once, backwards: the first sighting of a gear is its last drive,
// which is made in full (SetRotate) and lists the gear for the next layer; a later sighting is an
// earlier drive, whose only lasting effect is the sense it records on its own socket. The next
// layer is then reversed into queue order. Nothing is reset between the walks of two sources,
// so what they record adds up exactly as it does when the walk is read plainly.
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/log.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_extension.h"
#include "puzzle/gear.h"
#include "puzzle/tile.h"

void GameController::DoCheckRotateGear() {
  for (auto& gear : gearList) gear->UpdateConnection();
  const bool stuck = CheckRotateGear();
  // A board with a jam cannot end the level on this check.
  if (!stuck) CheckFinishLevel();
}

bool GameController::CheckRotateGear() {
  for (auto& gear : gearCategoryDict[static_cast<int>(GearCategory::Normal)]) gear->ResetRotate(false);
  for (auto& gear : gearCategoryDict[static_cast<int>(GearCategory::End)]) gear->ResetRotate(false);

  // One stamp per board cell; grows with the board, never shrinks.
  const std::size_t cells = static_cast<std::size_t>(gridSize_.x) * static_cast<std::size_t>(gridSize_.y);
  if (visitedGears.size() < cells) visitedGears.resize(cells, 0);
  for (auto& start : gearCategoryDict[static_cast<int>(GearCategory::Start)]) CheckRotateFromStart(start.get());

  for (auto& gear : gearList) {
    if (gear->CheckStuck()) {
      Engine::Log::Warning("Stuck");
      StartCoroutine(CoApplyRotate(true));
      return true;
    }
  }
  StartCoroutine(CoApplyRotate(false));
  return false;
}

void GameController::CheckRotateFromStart(Gear* startGear) {
  // A gear is known by its cell (column * rows + row): the source by its own tile, every other
  // gear by the cell next to the gear it is linked from, which is where the link found it.
  const Engine::Vec2i origin = startGear->CurTile->GridCoord();
  if (origin.x < 0 || origin.y < 0 || origin.x >= gridSize_.x || origin.y >= gridSize_.y)
    throw std::out_of_range("Start gear " + startGear->gameObject()->name() + " stands on a tile outside the board");
  const std::size_t rows = static_cast<std::size_t>(gridSize_.y);
  auto neighbour = [rows](std::size_t cell, Direction d) {
    switch (d) {
      case Direction::Up: return cell - 1;
      case Direction::Down: return cell + 1;
      case Direction::Right: return cell + rows;
      case Direction::Left: return cell - rows;
      default: return cell;
    }
  };

  // Every layer of a walk takes a new stamp; a cell whose stamp is below walkBase has not been
  // reached by this walk. Stamps only ever grow, so nothing needs clearing between walks until
  // the counter would run out.
  if (walkStamp > std::numeric_limits<std::uint32_t>::max() - visitedGears.size() - 2) {
    std::fill(visitedGears.begin(), visitedGears.end(), 0u);
    walkStamp = 0;
  }
  const std::uint32_t walkBase = ++walkStamp;
  const std::size_t startCell = static_cast<std::size_t>(origin.x) * rows + static_cast<std::size_t>(origin.y);
  curGears.clear();
  curGears.emplace_back(startGear, startCell);
  visitedGears[startCell] = walkBase;

  std::size_t layerBegin = 0;
  while (layerBegin < curGears.size()) {
    const std::size_t layerEnd = curGears.size();
    const std::uint32_t nextStamp = ++walkStamp;

    // Backwards over the layer and over each gear's sockets: first sightings are last drives.
    for (std::size_t i = layerEnd; i-- > layerBegin;) {
      const auto [gear, cell] = curGears[i];
      gear->GetNextGearsDict(nextGearDict);
      for (auto it = nextGearDict.end(); it != nextGearDict.begin();) {
        --it;
        const Direction dir = it->first;
        Gear* next = it->second.get();
        if (!next || next->gearType == GearType::Start) continue;
        const std::size_t nextCell = neighbour(cell, dir);
        std::uint32_t& stamp = visitedGears[nextCell];
        if (stamp == nextStamp) {
          // An earlier drive of a gear already driven for the last time.
          next->nearbyRotateDir.Set(GameExtension::GetOppositeDirection(dir), gear->rotateDir.At(dir));
          continue;
        }
        if (stamp >= walkBase) continue;
        stamp = nextStamp;
        curGears.emplace_back(next, nextCell);
        next->IsConnectedToSource(true);
        next->SetRotate(GameExtension::GetOppositeDirection(dir), gear->rotateDir.At(dir), gear->GetInsideGearTrans(dir),
                        gear->gearType);
      }
    }
    // Into the order of the gears' last queue entries, the order in which they spread.
    std::reverse(curGears.begin() + static_cast<std::ptrdiff_t>(layerEnd), curGears.end());
    layerBegin = layerEnd;
  }
}
