// SPDX-License-Identifier: MIT
#include "puzzle/drop_preview_marks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr Engine::ColorRGBA kGold{0.96f, 0.68f, 0.16f, 1.0f};
constexpr Engine::ColorRGBA kGoldEdge{0.45f, 0.27f, 0.05f, 1.0f};
constexpr Engine::ColorRGBA kGoldHalo{1.0f, 0.86f, 0.42f, 1.0f};
constexpr Engine::ColorRGBA kRed{0.86f, 0.16f, 0.14f, 1.0f};
constexpr float kDeg = 3.14159265f / 180.0f;

Engine::ColorRGBA WithAlpha(Engine::ColorRGBA c, float a) { return {c.r, c.g, c.b, a}; }

// An open arc, counter-clockwise from `from` to `to` degrees.
void ArcPath(Engine::Canvas& canvas, float x, float y, float r, float from, float to) {
  canvas.BeginPath();
  canvas.MoveTo(x + r * std::cos(from * kDeg), y + r * std::sin(from * kDeg));
  canvas.Arc(x, y, r, from, to);
}
}  // namespace

void DropPreviewMarks::Show(std::span<const Mark> marks) {
  marks_.assign(marks.begin(), marks.end());
  shown_ = true;
  Changed();
}

void DropPreviewMarks::Hide() {
  if (shown_) Changed();
  marks_.clear();
  shown_ = false;
}

void DropPreviewMarks::Draw(Engine::Canvas& canvas) {
  if (!shown_) return;
  const float alpha = color().a;
  if (alpha <= 0) return;
  // Each mark is a kept picture put down at its tile: the marks lie under the held gear, and
  // strokes drawn from paths would have every move of it repaint all of them (a clip cuts a
  // stroke's outline a little differently). Faded, they are drawn from paths (a picture faded
  // as a whole would show its overlapping strokes differently).
  const float reach = 0.42f * cellSize;
  for (const Mark& m : marks_) {
    if (m.result == Rules::DropResult::None) continue;
    const float sweep = m.result == Rules::DropResult::Win       ? 360.0f
                        : m.result == Rules::DropResult::Partial ? 360.0f * std::clamp(m.share, 0.125f, 0.875f)
                                                                 : 0.0f;
    canvas.Save();
    canvas.Translate(m.at.x, m.at.y);
    bool kept = false;
    if (alpha >= 1) {
      const float key[3] = {static_cast<float>(m.result), sweep, cellSize};
      const Engine::Picture picture{Engine::PictureKey(20, key), {-reach, -reach, 2 * reach, 2 * reach}, 360.0f,
                                    Engine::PictureMode::Paint, Engine::ColorRGBA::White()};
      recordResult_ = m.result;
      recordSweep_ = sweep;
      kept = canvas.DrawPicture(picture, [this](Engine::Canvas& c) { DrawMark(c, recordResult_, recordSweep_, 1.0f); });
    }
    if (!kept) DrawMark(canvas, m.result, sweep, alpha);
    canvas.Restore();
  }
}

void DropPreviewMarks::DrawMark(Engine::Canvas& canvas, Rules::DropResult result, float sweep, float alpha) const {
  const float r = 0.30f * cellSize, line = 0.055f * cellSize;
  switch (result) {
    case Rules::DropResult::None: break;
    case Rules::DropResult::Win:
    case Rules::DropResult::Partial: {
      // The arc of the goals that would turn, clockwise from the top; a full ring for all.
      // Clockwise from the top is counter-clockwise from (90 - sweep) to 90. A faint wide halo
      // keeps it soft on the cream tile, a thin darker edge lets it read without its colour.
      ArcPath(canvas, 0, 0, r, 90.0f - sweep, 90.0f);
      canvas.Stroke(WithAlpha(kGoldHalo, 0.35f * alpha), line * 2.8f);
      ArcPath(canvas, 0, 0, r, 90.0f - sweep, 90.0f);
      canvas.Stroke(WithAlpha(kGoldEdge, 0.45f * alpha), line * 1.45f);
      ArcPath(canvas, 0, 0, r, 90.0f - sweep, 90.0f);
      canvas.Stroke(WithAlpha(kGold, 0.95f * alpha), line);
      if (result == Rules::DropResult::Partial) {
        // The rest of the ring, barely there: a part of a whole.
        ArcPath(canvas, 0, 0, r, 90.0f, 450.0f - sweep);
        canvas.Stroke(WithAlpha(kGoldEdge, 0.25f * alpha), line * 0.4f);
      }
      break;
    }
    case Rules::DropResult::Jam: {
      // A bold cross over the tile's middle, on a dark edge: a shape no ring has, readable on a
      // tile of 48 pixels (a cross of 20 with strokes of 4).
      const float arm = 0.21f * cellSize;
      for (const auto& [width, colour] : {std::pair{line * 2.6f, WithAlpha({0.3f, 0.04f, 0.04f, 1}, 0.75f * alpha)},
                                           std::pair{line * 1.6f, WithAlpha(kRed, 0.95f * alpha)}}) {
        canvas.BeginPath();
        canvas.MoveTo(-arm, -arm);
        canvas.LineTo(arm, arm);
        canvas.Stroke(colour, width);
        canvas.BeginPath();
        canvas.MoveTo(-arm, arm);
        canvas.LineTo(arm, -arm);
        canvas.Stroke(colour, width);
      }
      break;
    }
  }
}
