// SPDX-License-Identifier: MIT
// What the level controller shows of the rule beyond the gears' own state: the drop preview of
// a held gear and the explanation of a jam. The rule decides both (Rules::PreviewDrops,
// Rules::JamExplanation); the controller keeps them as board cells for the dump and hands them
// to their views in world coordinates.
#include "platform/shapes.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/tile.h"

namespace {
Engine::Vec2 Flat(const Engine::Vec3& v) { return {v.x, v.y}; }

// The side of `from` that faces the neighbouring cell `to` (None when they are not neighbours).
Direction Toward(Rules::Cell from, Rules::Cell to) {
  for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left})
    if (Rules::Neighbour(from, d) == to) return d;
  return Direction::None;
}
}  // namespace

void GameController::GearLifted(Rules::Cell from, bool showPreview) {
  // The jam's chains give way to the preview; the stuck gear stays ringed until the drop's check.
  if (jamHighlight) jamHighlight->HideChains();
  preview_.clear();
  previewShown_ = false;
  if (showPreview) {
    Rules::PreviewDrops(board_, from, Services().RotationOffsets(), previewWorkspace_, preview_);
    previewShown_ = true;
  }
  if (!dropPreview) return;
  if (!previewShown_) {
    dropPreview->Hide();
    return;
  }
  previewMarks_.clear();
  for (const Rules::DropMark& m : preview_) {
    const float share = m.ends > 0 ? static_cast<float>(m.endsTurning) / static_cast<float>(m.ends) : 1.0f;
    previewMarks_.push_back({Flat(CellPosition(m.cell.x, m.cell.y)), m.result, share});
  }
  dropPreview->cellSize = cellSize.x;
  dropPreview->Show(previewMarks_);  // (which tells the drawing pass)
}

void GameController::GearDropped() {
  preview_.clear();
  previewShown_ = false;
  if (dropPreview) dropPreview->Hide();
}

void GameController::KeepJam(const Rules::CheckResult& result) {
  const Rules::JamExplanation* jam = result.Jam();
  hasJam_ = jam != nullptr;
  if (!jam) return;
  jam_.gear = jam->gear;
  jam_.firstSocket = jam->firstSocket;
  jam_.socket = jam->otherSocket;
  jam_.senses[0] = jam->firstSense;
  jam_.senses[1] = jam->otherSense;
  // The rule's chains run from the stuck gear's neighbour back to the Start.
  const std::span<const Rules::Cell> chains[2] = {jam->firstChain, jam->otherChain};
  for (int k = 0; k < 2; ++k) {
    std::vector<Rules::Cell>& out = jam_.chains[k];
    out.assign(chains[k].rbegin(), chains[k].rend());
    out.push_back(jam->gear);
  }
}

Engine::Vec2 GameController::WheelPoint(Rules::Cell c, Direction socket) const {
  const Tile* tile = board_.Contains(c) ? Grid(c.x, c.y).get() : nullptr;
  const Gear* gear = tile ? tile->curGear.get() : nullptr;
  const Engine::Transform* wheel = gear ? gear->GetInsideGearTrans(socket) : nullptr;
  return wheel ? Flat(wheel->position()) : Flat(CellPosition(c.x, c.y));
}

const JamHighlight::Drawing& GameController::JamDrawing() {
  // Each chain goes from wheel to wheel as the drive does: into a piece at the wheel facing the
  // gear before it, out at the wheel facing the gear after it, and into the stuck gear, to its
  // wheel where the two drives disagree.
  for (int k = 0; k < 2; ++k) {
    const std::vector<Rules::Cell>& cells = jam_.chains[k];
    std::vector<Engine::Vec2>& points = jamDrawing_.chains[k];
    points.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Direction in = i > 0 ? Toward(cells[i], cells[i - 1]) : Direction::None;
      const Direction out = i + 1 < cells.size() ? Toward(cells[i], cells[i + 1]) : jam_.socket;
      for (Direction side : {in, out}) {
        if (side == Direction::None && i > 0) continue;
        const Engine::Vec2 p = WheelPoint(cells[i], side);
        if (points.empty() || !(points.back() == p)) points.push_back(p);
      }
    }
  }
  jamDrawing_.senses[0] = jam_.senses[0];
  jamDrawing_.senses[1] = jam_.senses[1];
  // The size of the wheel the arrows go round; the ring round the whole piece.
  jamDrawing_.wheelRadius = 0.3f * cellSize.x;
  jamDrawing_.stuck = Flat(CellPosition(jam_.gear.x, jam_.gear.y));
  jamDrawing_.stuckRadius = 0.56f * cellSize.x;
  const Tile* tile = board_.Contains(jam_.gear) ? Grid(jam_.gear.x, jam_.gear.y).get() : nullptr;
  if (const Gear* gear = tile ? tile->curGear.get() : nullptr) {
    for (std::size_t i = 0; i < gear->meshRenderers.size(); ++i) {
      const bool atSocket = i < gear->connectDirections.size() && gear->connectDirections[i] == jam_.socket;
      if (!(gear->meshRenderers.size() == 1 || atSocket)) continue;
      if (const auto* wheel = dynamic_cast<const Engine::WheelRenderer*>(gear->meshRenderers[i].get())) jamDrawing_.wheelRadius = wheel->radius;
      break;
    }
  }
  return jamDrawing_;
}
