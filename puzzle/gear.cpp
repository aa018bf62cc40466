// SPDX-License-Identifier: MIT
#include "puzzle/gear.h"

#include <algorithm>

#include "platform/tween.h"
#include "puzzle/game_controller.h"
#include "puzzle/puzzle_services.h"
#include "puzzle/rules/board.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/sprite_collection.h"
#include "puzzle/tile.h"

// Ties a piece to its tile and neighbours and keeps its look in step with its state. SetInfo
// places the gear and fills its per-socket tables, UpdateConnection then links it to the gears
// around it, and the GetNextGears pair reads those links. Reset undoes a board's traces before the
// piece is placed again. A copy takes over only the parts, sockets and kind: its tile, links,
// senses and state start at their defaults.
Gear::Gear(const Gear& o)
    : Component(o),
      IPoolable(o),
      gearTrans(o.gearTrans),
      connectDirections(o.connectDirections),
      meshRenderers(o.meshRenderers),
      glows(o.glows),
      turnBadges(o.turnBadges),
      gearType(o.gearType) {}

// Expects a new gear or one that has been Reset: the links are cleared here, but the two sense
// tables are only added to, and the source flag is set for a Start and never lowered for other
// kinds.
void Gear::SetInfo(GearType _gearType, Tile* _cell) {
  CurTile = _cell;
  gearType = _gearType;
  if (gearType == GearType::Start) isConnectedToSource_ = true;
  ForceSetColor();
  connectedGearDict.Clear();
  for (Direction d : connectDirections) {
    connectedGearDict.Add(d, nullptr);
    rotateDir.Add(d, RotateDirection::Clockwise);
    nearbyRotateDir.Add(d, RotateDirection::None);
  }
  // A kind that does not turn has speed 0 whatever the base speed is.
  const float factor = Traits(gearType).speedFactor;
  // ApplyRotate gives this to a speed-based tween, so a factor of 2 halves the time a full turn
  // takes.
  rotateSpeed_ = factor == 0.0f ? 0.0f : GameController::Instance()->RotateSpeed * factor;
}

void Gear::UpdateConnection() {
  GameController* gc = GameController::Instance();
  for (Direction d : connectDirections) {
    Tile* t = gc->GetNeighborTile(CurTile->GridCoord(), d);
    Gear* other = t ? t->curGear.get() : nullptr;
    const Direction facing = GameExtension::GetOppositeDirection(d);
    // A link needs sockets on both sides: a neighbour on the right counts only if it has one
    // facing left. Only this gear's side is written, so after a move the neighbours need their own
    // update.
    if (other && std::find(other->connectDirections.begin(), other->connectDirections.end(), facing) != other->connectDirections.end())
      connectedGearDict.Set(d, other);
    else
      connectedGearDict.Set(d, nullptr);
  }
}

void Gear::GetNextGearsDict(DirectionDict<Engine::Ref<Gear>>& gearDict) const {
  gearDict.Clear();
  for (const auto& [d, g] : connectedGearDict)
    if (g) gearDict.Add(d, g);
}

std::vector<Gear*> Gear::GetNextGears() const {
  std::vector<Gear*> out;
  out.reserve(3);
  for (const auto& [d, g] : connectedGearDict)
    if (g) out.push_back(g.get());
  return out;
}

bool Gear::CanMove() const { return Rules::Liftable(gearType, CurTile->tileType); }

int Gear::GetIndexInArray(Direction dir) const {
  for (std::size_t i = 0; i < connectDirections.size(); ++i)
    if (connectDirections[i] == dir) return static_cast<int>(i);
  return -1;
}

Engine::Transform* Gear::GetInsideGearTrans(Direction dir) const {
  // A single wheel answers for every direction, even one without a socket; a two-wheel piece gives
  // null there.
  if (IsSingleWheel(gearType)) return gearTrans.at(0).get();
  if (IsTwoWheel(gearType)) {
    int i = GetIndexInArray(dir);
    return i < 0 ? nullptr : gearTrans.at(static_cast<std::size_t>(i)).get();
  }
  return nullptr;
}

void Gear::PickUp(bool isPickup) {
  if (isPickup) glowsShown_ = true;
  for (auto& g : glows) g->gameObject()->SetActive(isPickup);
  Raise(isPickup);
}

void Gear::Raise(bool up) {
  // Keeps the shifts paired. Without it, lifting twice would take an order of 5 to 4005 and then
  // 8005, and one lowering would leave it at 4005.
  if (raised_ == up) return;
  raised_ = up;
  std::vector<Engine::Renderer*> renderers;
  gameObject()->GetComponentsInChildren(renderers, true);
  for (Engine::Renderer* r : renderers) {
    r->sortingOrder += up ? kHeldRaise : -kHeldRaise;
    r->Changed();
  }
}

const SpriteCollection& Gear::Colors() { return GameController::Instance()->Services().Colors(); }

void Gear::ForceSetColor() {
  const SpriteCollection& colors = Colors();
  // Fixed-colour kinds keep their present colour when idle or turning, but a jam tints them too.
  const bool fixedColour = Traits(gearType).fixedColour;
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    Engine::Renderer* r = meshRenderers.at(i).get();
    switch (gearState_) {
      case GearState::Idle:
        if (!fixedColour) r->material()->color = colors.idleGearColor;
        break;
      case GearState::Rotate:
        if (!fixedColour) r->material()->color = colors.rotateGearColor;
        break;
      case GearState::Stuck: r->material()->color = colors.stuckGearColor; break;
    }
  }
}

void Gear::ShowStateMarks() {
  const Engine::WheelMark mark = gearState_ == GearState::Rotate  ? Engine::WheelMark::RimTick
                                 : gearState_ == GearState::Stuck ? Engine::WheelMark::HatchedCentre
                                                                  : Engine::WheelMark::None;
  // Only wheel renderers can carry a mark; others are passed over. Changed() is called just where
  // the mark differs, so repeating a state costs no redraw notice.
  for (auto& r : meshRenderers)
    if (auto* wheel = dynamic_cast<Engine::WheelRenderer*>(r.get()); wheel && wheel->mark != mark) {
      wheel->mark = mark;
      wheel->Changed();
    }
  const bool filled = gearState_ == GearState::Rotate;
  for (auto& badge : turnBadges)
    if (badge && badge->filled != filled) {
      badge->filled = filled;
      badge->Changed();
    }
}

void Gear::FadeWheel(std::size_t i, const Engine::ColorRGBA& colour) {
  faded_ = true;
  Engine::Tweens::Color(meshRenderers.at(i).get(), colour, 0.2f);
}

void Gear::Reset() {
  nearbyRotateDir.Clear();
  rotateDir.Clear();
  isConnectedToSource_ = false;
  gearState_ = GearState::Idle;
  // Has to follow the change to Idle, since the marks are worked out from gearState_.
  ShowStateMarks();
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    Engine::Tweens::Kill(gearTrans[i].get());
    Engine::Material* m = meshRenderers.at(i)->material();
    if (faded_) Engine::Tweens::Kill(m);
    m->color = Engine::ColorRGBA::White();
  }
  faded_ = false;
  if (glowsShown_) {
    for (auto& g : glows) g->gameObject()->SetActive(false);
    glowsShown_ = false;
  }
  // Held when its board went away.
  Raise(false);
  // A nudge still running when the gear went back to its pool.
  if (nudged_) {
    Engine::Tweens::Kill(transform());
    nudged_ = false;
  }
  // Comes after the nudge is stopped, as its next step would tilt the piece again.
  transform()->localRotation({});
}
