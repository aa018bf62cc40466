// SPDX-License-Identifier: MIT
// The jam explained on screen. Once a check that found a jam plays, the stuck gear is ringed (a
// red ring on a dark edge round its wheels, over its hatched centre) until the next check, and
// the two drives that disagree light up until the next lift, each from its Start along the gears
// that carry it to the stuck gear, in patterns of their own (so they read apart without colour):
// the first as amber dashes, the other as a line of sky-blue beads, both over a dark underlay
// that keeps them readable on any gear. They meet at the wheel where they disagree; there a
// curved arrow of each drive's sense, in the drive's own pattern, goes round the wheel (the two
// point opposite ways). Where the two chains share gears they run side by side.
//
// The level controller hands the drawing over in world coordinates; this object stands at the
// world origin, unturned and unscaled. Drawn over the pieces.
#pragma once
#include <vector>

#include "platform/render.h"
#include "puzzle/rules/game_types.h"

class JamHighlight : public Engine::Renderer {
  ENGINE_COMPONENT(JamHighlight)
 public:
  struct Drawing {
    // Per drive: world points from its Start's wheel along the wheels that carry it to the
    // wheel where the two disagree (the last point of both).
    std::vector<Engine::Vec2> chains[2];
    float wheelRadius = 0.3f;
    // The sense each drive gives that wheel.
    RotateDirection senses[2] = {RotateDirection::None, RotateDirection::None};
    // The stuck gear's middle and the radius its ring goes round at.
    Engine::Vec2 stuck;
    float stuckRadius = 0.5f;
  };

  JamHighlight() { sortingOrder = 8; }
  JamHighlight(const JamHighlight& o) = default;

  // Shows the drawing (copied): the chains and the stuck gear's ring.
  void Play(const Drawing& drawing);
  // A gear is lifted: the chains give way to the drop preview; the ring stays.
  void HideChains() {
    if (chains_) Changed();
    chains_ = false;
  }
  // The board changed (a check ran): nothing shows until the next jam plays.
  void Stop() {
    if (chains_ || ring_) Changed();
    chains_ = ring_ = false;
  }
  bool Shown() const { return chains_; }
  bool RingShown() const { return ring_; }
  const Drawing& Shows() const { return drawing_; }

  void Draw(Engine::Canvas& canvas) override;

 private:
  void DrawDrive(Engine::Canvas& canvas, int which, float alpha);
  void DrawRing(Engine::Canvas& canvas, float alpha);
  Drawing drawing_;
  bool chains_ = false;
  bool ring_ = false;
  // Scratch of the drawing: the chain moved aside, an arrow's arc.
  std::vector<Engine::Vec2> path_;
  std::vector<Engine::Vec2> arc_;
};
