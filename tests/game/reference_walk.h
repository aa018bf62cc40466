// The rotation check's solving steps read plainly, kept as the reference the controller's walk
// is compared with: relink every gear, clear Normal then End gears, one breadth-first walk per
// Start gear in which a gear counts as visited only once it leaves the queue (so it is queued,
// driven and spreads once per shortest route to it), then the jam test in build order.
// Starts no playback and runs no level-end test.
#pragma once
#include <cstdint>
#include <deque>
#include <unordered_set>

#include "puzzle/game_controller.h"
#include "puzzle/game_extension.h"
#include "puzzle/gear.h"

class ReferenceWalk {
 public:
  // Index in gearList of the first stuck gear, or -1.
  int Check(GameController& gc) {
    for (auto& gear : gc.gearList) gear->UpdateConnection();
    for (auto& gear : gc.CategoryList(GearCategory::Normal)) gear->ResetRotate(false);
    for (auto& gear : gc.CategoryList(GearCategory::End)) gear->ResetRotate(false);
    for (auto& start : gc.CategoryList(GearCategory::Start)) Walk(start.get());
    for (std::size_t i = 0; i < gc.gearList.size(); ++i)
      if (gc.gearList[i]->CheckStuck()) return static_cast<int>(i);
    return -1;
  }

  // Gears taken from the queue since this walker was made, and how many of them had been taken
  // before in the same walk (reached again by another shortest route).
  std::uint64_t dequeues = 0;
  std::uint64_t repeats = 0;

 private:
  void Walk(Gear* startGear) {
    visited.clear();
    queue.clear();
    queue.push_back(startGear);
    while (!queue.empty()) {
      Gear* gear = queue.front();
      queue.pop_front();
      ++dequeues;
      if (!visited.insert(gear).second) ++repeats;
      gear->GetNextGearsDict(next);
      if (next.empty()) continue;
      for (const auto& [dir, ref] : next) {
        Gear* n = ref.get();
        if (visited.count(n) || n->gearType == GearType::Start) continue;
        n->IsConnectedToSource(true);
        n->SetRotate(GameExtension::GetOppositeDirection(dir), gear->rotateDir.At(dir), gear->GetInsideGearTrans(dir), gear->gearType);
        queue.push_back(n);
      }
    }
  }

  std::unordered_set<Gear*> visited;
  std::deque<Gear*> queue;
  DirectionDict<Engine::Ref<Gear>> next;
};
