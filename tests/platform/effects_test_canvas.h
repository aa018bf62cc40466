// SPDX-License-Identifier: MIT
// A canvas that records what renderers paint, for the tests of particles and trails.
#pragma once
#include <vector>

#include "platform/canvas.h"

namespace EffectsTest {

// Stands in for a real canvas and keeps what is filled, so a test can look at shapes and colours
// afterwards. Path calls gather circles and points in one pending path; a fill puts its colours on
// a copy of that path, appends it to a public list in paint order and starts a new path.
// Transforms are ignored, so coordinates are kept exactly as passed in. A second canvas keeps no
// shapes and just counts calls of two kinds of fill.
struct Circle {
  float x, y, r;
};

// One fill together with the path it filled. The kind has no default of its own: the empty braces
// used for a pending path make it Solid until the fill writes the real one.
struct Paint {
  enum Kind { Solid, Radial } kind;
  Engine::ColorRGBA color;   // solid colour, or the inner colour of a radial fill
  Engine::ColorRGBA outer;   // radial fills only
  float r0 = 0, r1 = 0;      // radial fills only
  std::vector<Circle> circles;                 // circles of the filled path
  std::vector<Engine::Vec2> points;            // MoveTo/LineTo points of the filled path
};

class RecordingCanvas : public Engine::Canvas {
 public:
  std::vector<Paint> paints;

  void Save() override {}
  void Restore() override {}
  void Translate(float, float) override {}
  void Rotate(float) override {}
  void Scale(float, float) override {}
  void BeginPath() override { path_ = {}; }
  void MoveTo(float x, float y) override { path_.points.push_back({x, y}); }
  void LineTo(float x, float y) override { path_.points.push_back({x, y}); }
  // The angles are dropped, so a partial arc is kept as if it were the whole circle.
  void Arc(float cx, float cy, float r, float, float) override { path_.circles.push_back({cx, cy, r}); }
  void ClosePath() override {}
  void Fill(const Engine::ColorRGBA& c) override { Push(Paint::Solid, c, {}, 0, 0); }
  void FillPreserve(const Engine::ColorRGBA& c) override { Push(Paint::Solid, c, {}, 0, 0); }
  // Adds no paint, but empties the path so that stroked points do not turn up in the next fill.
  void Stroke(const Engine::ColorRGBA&, float) override { path_ = {}; }
  void StrokePreserve(const Engine::ColorRGBA&, float) override {}
  // Kept as a Solid paint in the start colour; the end colour and both end points are lost, and
  // Solids() returns it too.
  void FillLinear(float, float, const Engine::ColorRGBA& c0, float, float, const Engine::ColorRGBA&) override {
    Push(Paint::Solid, c0, {}, 0, 0);
  }
  void FillRadial(float, float, float r0, const Engine::ColorRGBA& c0, float r1, const Engine::ColorRGBA& c1) override {
    Push(Paint::Radial, c0, c1, r0, r1);
  }
  void DrawText(std::string_view, float, float, const Engine::TextStyle&, const Engine::ColorRGBA&) override {}
  Engine::TextExtent MeasureText(std::string_view, const Engine::TextStyle&) override { return {}; }

  std::vector<Paint> Solids() const {
    std::vector<Paint> out;
    for (const Paint& p : paints)
      if (p.kind == Paint::Solid) out.push_back(p);
    return out;
  }

 private:
  // After Arc(5, 6, 2, ...), a radial fill with radii 0 and 2 appends a Radial paint with r0 = 0,
  // r1 = 2 and the single circle {5, 6, 2}.
  void Push(Paint::Kind kind, const Engine::ColorRGBA& c, const Engine::ColorRGBA& outer, float r0, float r1) {
    Paint p = path_;
    p.kind = kind;
    p.color = c;
    p.outer = outer;
    p.r0 = r0;
    p.r1 = r1;
    paints.push_back(std::move(p));
    path_ = {};
  }
  Paint path_{};
};

// Paints nothing and records nothing (allocation checks).
class NullCanvas : public Engine::Canvas {
 public:
  // Goes up for Fill and FillRadial only, and is never set back by the canvas.
  int calls = 0;
  void Save() override {}
  void Restore() override {}
  void Translate(float, float) override {}
  void Rotate(float) override {}
  void Scale(float, float) override {}
  void BeginPath() override {}
  void MoveTo(float, float) override {}
  void LineTo(float, float) override {}
  void Arc(float, float, float, float, float) override {}
  void ClosePath() override {}
  void Fill(const Engine::ColorRGBA&) override { ++calls; }
  void FillPreserve(const Engine::ColorRGBA&) override {}
  void Stroke(const Engine::ColorRGBA&, float) override {}
  void StrokePreserve(const Engine::ColorRGBA&, float) override {}
  void FillLinear(float, float, const Engine::ColorRGBA&, float, float, const Engine::ColorRGBA&) override {}
  void FillRadial(float, float, float, const Engine::ColorRGBA&, float, const Engine::ColorRGBA&) override { ++calls; }
  void DrawText(std::string_view, float, float, const Engine::TextStyle&, const Engine::ColorRGBA&) override {}
  Engine::TextExtent MeasureText(std::string_view, const Engine::TextStyle&) override { return {}; }
};

}  // namespace EffectsTest
