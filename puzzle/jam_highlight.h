// The jam explained on screen. For 1.5 s of game time after a check that found a jam plays,
// the two drives that disagree light up, each from its Start along the gears that carry it to
// the stuck gear, in patterns of their own (so they read apart without colour): the first as
// amber dashes, the other as a line of sky-blue beads, both over a dark underlay that keeps
// them readable on any gear. They meet at the wheel where they disagree; there a curved arrow
// of each drive's sense, in the drive's own pattern, goes round the wheel (the two point
// opposite ways). Where the two chains share gears they run side by side.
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
  static constexpr float kSeconds = 1.5f;
  // The last part of the time, in which the lines fade out.
  static constexpr float kFadeSeconds = 0.35f;

  struct Drawing {
    // Per drive: world points from its Start's wheel along the wheels that carry it to the
    // wheel where the two disagree (the last point of both).
    std::vector<Engine::Vec2> chains[2];
    float wheelRadius = 0.3f;
    // The sense each drive gives that wheel.
    RotateDirection senses[2] = {RotateDirection::None, RotateDirection::None};
  };

  JamHighlight() { sortingOrder = 8; }
  JamHighlight(const JamHighlight& o) = default;

  // Shows the drawing (copied) for kSeconds from now.
  void Play(const Drawing& drawing);
  void Stop() {
    if (left_ > 0) Changed();
    left_ = 0;
  }
  bool Shown() const { return left_ > 0; }
  float SecondsLeft() const { return left_; }
  const Drawing& Shows() const { return drawing_; }

  void Update() override;
  void Draw(Engine::Canvas& canvas) override;

 private:
  void DrawDrive(Engine::Canvas& canvas, int which, float alpha);
  Drawing drawing_;
  float left_ = 0;
  // Scratch of the drawing: the chain moved aside, an arrow's arc.
  std::vector<Engine::Vec2> path_;
  std::vector<Engine::Vec2> arc_;
};
