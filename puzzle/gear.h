// SPDX-License-Identifier: MIT
// One gear piece on screen: its sockets, wheels, links, colours and pick-up highlight, and the
// rotation check's result for it (IsConnectedToSource, rotateDir, nearbyRotateDir and the wheel
// angles), which the level controller copies here from the rule (puzzle/rules/check.h).
#pragma once
#include <vector>

#include "core/pool/ipoolable.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/shapes.h"
#include "puzzle/direction_dict.h"
#include "puzzle/rules/game_types.h"

class Tile;
class SpriteCollection;

class Gear final : public Engine::Component, public Korvane::Core::Runtime::Pool::IPoolable {
  ENGINE_COMPONENT(Gear)
 public:
  Gear() = default;
  Gear(const Gear& o);

  // What every rotation check writes, first and side by side: a check of a large board visits
  // as few cache lines per gear as it can.
  DirectionDict<Engine::Ref<Gear>> connectedGearDict;
  DirectionDict<RotateDirection> rotateDir;
  DirectionDict<RotateDirection> nearbyRotateDir;

 private:
  bool isConnectedToSource_ = false;

 public:
  // The wheels. A single-wheel piece has its wheel at 0; on a two-wheel piece gearTrans[i] is
  // the wheel at socket connectDirections[i].
  std::vector<Engine::Ref<Engine::Transform>> gearTrans;
  const std::vector<Engine::Ref<Engine::Transform>>& GearTrans() const { return gearTrans; }
  // The sockets; every per-socket loop runs in this order.
  std::vector<Direction> connectDirections;
  // meshRenderers[i] draws wheel i; its colour shows the gear state.
  std::vector<Engine::Ref<Engine::Renderer>> meshRenderers;
  // Shown while the gear is picked up (through PickUp only: Reset hides them when it has shown
  // them since the last Reset).
  std::vector<Engine::Ref<Engine::Renderer>> glows;
  // Badges drawn filled while the gear turns and as an outline otherwise (the End's heart).
  std::vector<Engine::Ref<Engine::SpriteRenderer>> turnBadges;

  Engine::Ref<Tile> CurTile;
  bool IsConnectedToSource() const { return isConnectedToSource_; }
  void IsConnectedToSource(bool value) { isConnectedToSource_ = value; }
  GearType gearType = GearType::None;

  GearState gearState() const { return gearState_; }
  float rotateSpeed() const { return rotateSpeed_; }

  // Board operations.
  void SetInfo(GearType _gearType, Tile* _cell);
  void UpdateConnection();
  void GetNextGearsDict(DirectionDict<Engine::Ref<Gear>>& gearDict) const;
  std::vector<Gear*> GetNextGears() const;
  bool CanMove() const;
  Engine::Transform* GetInsideGearTrans(Direction dir) const;
  // Lifted: the gear is drawn above everything on the screen (every label and panel of the
  // screens: a finger holds it) with its glows; put down: back among the pieces, glows hidden.
  void PickUp(bool isPickup);
  bool Raised() const { return raised_; }
  // What a lifted gear's renderers are raised by: past the UI's orders (Engine::kUISortingOrder
  // and the panels' layers above it).
  static constexpr int kHeldRaise = 4000;
  void ForceSetColor();
  void Reset() override;

  // Rotation check: the jam test on the senses the gear holds, and clearing them (with true, a
  // lifted gear also stops turning or shaking and fades to its idle colour).
  bool CheckStuck() const;
  void ResetRotate(bool forceStopRotate);

  // Playback.
  void ApplyRotate();
  void PlayStuck();
  // A small shake of the whole piece (about 0.3 s) that says it cannot be picked up; none with
  // reduced motion. It ends at rest, and a pool reset ends it.
  void Nudge();

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(gearTrans);
    ctx.Remap(meshRenderers);
    ctx.Remap(glows);
    ctx.Remap(turnBadges);
  }

  // The colours of the board (handed down to the level controller).
  static const SpriteCollection& Colors();

  // For tests and the dump: set the state directly.
  void SetStateForTest(GearState s) {
    gearState_ = s;
    ShowStateMarks();
  }

 private:
  int GetIndexInArray(Direction dir) const;
  // The state's second cue beside the colour, for players who cannot tell the colours apart:
  // turning wheels carry a tick on the rim (it turns with them), a jammed gear a hatched centre,
  // and the turn badges are filled while the gear turns. Set at every change of gearState_.
  void ShowStateMarks();

  GearState gearState_ = GearState::Idle;
  float rotateSpeed_ = 0.0f;
  // Whether PickUp may have shown the glows, and Nudge started a tween on the piece's own
  // transform, since the last Reset: a Reset of a gear that did neither (nearly every gear of a
  // restart) reads neither the glows' objects nor the tweens of its transform. True for a new
  // gear: its first Reset does both.
  bool glowsShown_ = true;
  // Whether PickUp raised the renderers (Reset lowers them too).
  bool raised_ = false;
  void Raise(bool up);
  bool nudged_ = true;
  // Whether a colour fade may run on the wheels' materials (started since the last Reset): a
  // gear back from its pool stops it, or an old fade would tint the new board's gear.
  bool faded_ = true;
  // Fades wheel i's colour to `colour` in 0.2 s (the state changes' fade).
  void FadeWheel(std::size_t i, const Engine::ColorRGBA& colour);
};
