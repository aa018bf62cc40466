// SPDX-License-Identifier: MIT
// The drop preview on screen: while a gear is held, a quiet mark on each empty tile says what a
// drop there would do. A soft gold ring: every goal would turn. Part of that ring, as much of it
// as the share of goals that would turn: some would. A bold red cross over the tile: the board
// would jam. Nothing: no goal would turn. The marks differ in shape as well as colour.
// Drawn under the held gear (above the tiles, below the pieces).
//
// The level controller computes the preview once per lift and hands the marks here in world
// coordinates; this object stands at the world origin, unturned and unscaled.
#pragma once
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "platform/render.h"
#include "puzzle/rules/drop_preview.h"

class DropPreviewMarks : public Engine::Renderer {
  ENGINE_COMPONENT(DropPreviewMarks)
 public:
  struct Mark {
    Engine::Vec2 at;  // the tile's centre, world units
    Rules::DropResult result = Rules::DropResult::None;
    float share = 0;  // of the goals that would turn, 0 to 1
  };

  DropPreviewMarks() { sortingOrder = 1; }

  // The side of a tile, world units: the marks scale with it.
  float cellSize = 1.0f;

  // Shows these marks (copied) until Hide.
  void Show(std::span<const Mark> marks);
  void Hide();
  bool Shown() const { return shown_; }
  std::span<const Mark> Marks() const { return marks_; }

  void Draw(Engine::Canvas& canvas) override;

 private:
  // One mark about the origin; `sweep` is the ring's share in degrees.
  void DrawMark(Engine::Canvas& canvas, Rules::DropResult result, float sweep, float alpha) const;
  std::vector<Mark> marks_;
  bool shown_ = false;
  // What a kept picture's recording draws (the recording callable holds only `this`).
  Rules::DropResult recordResult_ = Rules::DropResult::None;
  float recordSweep_ = 0;
};
