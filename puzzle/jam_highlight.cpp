// SPDX-License-Identifier: MIT
#include "puzzle/jam_highlight.h"

#include <algorithm>
#include <cmath>

namespace {
using Engine::ColorRGBA;
using Engine::Vec2;

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;
constexpr float kLine = 0.07f;       // the width of a chain's line, world units
constexpr float kAside = 0.055f;     // how far each chain runs beside the middle of the gears
constexpr ColorRGBA kUnderlay{0.08f, 0.05f, 0.09f, 0.7f};
constexpr ColorRGBA kDrive[2] = {{1.0f, 0.63f, 0.13f, 1.0f}, {0.40f, 0.82f, 1.0f, 1.0f}};
constexpr ColorRGBA kStuckRing{1.0f, 0.3f, 0.26f, 1.0f};

ColorRGBA WithAlpha(ColorRGBA c, float a) { return {c.r, c.g, c.b, c.a * a}; }

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 Unit(Vec2 v) {
  const float l = Length(v);
  return l > 1e-6f ? Vec2{v.x / l, v.y / l} : Vec2{0, 0};
}

// The polyline moved `d` to the left of its direction of travel, corners mitred.
void Offset(const std::vector<Vec2>& in, float d, std::vector<Vec2>& out) {
  out.clear();
  const std::size_t n = in.size();
  auto normal = [](Vec2 u) { return Vec2{-u.y, u.x}; };
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 n1 = i > 0 ? normal(Unit(in[i] - in[i - 1])) : Vec2{0, 0};
    const Vec2 n2 = i + 1 < n ? normal(Unit(in[i + 1] - in[i])) : Vec2{0, 0};
    const Vec2 first = Length(n1) > 0 ? n1 : n2;
    Vec2 m = Unit(n1 + n2);
    if (Length(m) == 0) m = first;
    // On the bisector, where the two moved segments meet.
    const float c = std::max(m.x * first.x + m.y * first.y, 0.5f);
    out.push_back(in[i] + m * (d / c));
  }
}

void Polyline(Engine::Canvas& canvas, const std::vector<Vec2>& p) {
  canvas.BeginPath();
  canvas.MoveTo(p[0].x, p[0].y);
  for (std::size_t i = 1; i < p.size(); ++i) canvas.LineTo(p[i].x, p[i].y);
}

// Calls fn(a, b) for each dash of length `on` (then a gap of `off`) along the polyline, and
// fn(p, p) for each bead `on + off` apart when `beads` (the first at the start).
template <class Fn>
void Pattern(const std::vector<Vec2>& p, float on, float off, bool beads, Fn fn) {
  float phase = 0;  // distance into the current on + off period
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Vec2 a = p[i - 1], b = p[i];
    const float len = Length(b - a);
    if (len <= 0) continue;
    const Vec2 u = (b - a) * (1.0f / len);
    float s = 0;
    while (s < len) {
      if (beads) {
        if (phase == 0) fn(a + u * s, a + u * s);
        const float step = std::min(on + off - phase, len - s);
        s += step;
        phase += step;
        if (phase >= on + off - 1e-6f) phase = 0;
        continue;
      }
      if (phase < on) {
        const float step = std::min(on - phase, len - s);
        fn(a + u * s, a + u * (s + step));
        s += step;
        phase += step;
      } else {
        const float step = std::min(on + off - phase, len - s);
        s += step;
        phase += step;
        if (phase >= on + off - 1e-6f) phase = 0;
      }
    }
  }
}

void Arrowhead(Engine::Canvas& canvas, Vec2 tip, Vec2 dir, float size, const ColorRGBA& fill, const ColorRGBA& edge) {
  const Vec2 n{-dir.y, dir.x};
  const Vec2 back = tip - dir * size;
  canvas.BeginPath();
  canvas.MoveTo(tip.x, tip.y);
  canvas.LineTo(back.x + n.x * size * 0.62f, back.y + n.y * size * 0.62f);
  canvas.LineTo(back.x - n.x * size * 0.62f, back.y - n.y * size * 0.62f);
  canvas.ClosePath();
  canvas.FillPreserve(fill);
  canvas.Stroke(edge, 0.018f);
}
}  // namespace

void JamHighlight::Play(const Drawing& drawing) {
  for (int k = 0; k < 2; ++k) drawing_.chains[k].assign(drawing.chains[k].begin(), drawing.chains[k].end());
  drawing_.wheelRadius = drawing.wheelRadius;
  drawing_.senses[0] = drawing.senses[0];
  drawing_.senses[1] = drawing.senses[1];
  drawing_.stuck = drawing.stuck;
  drawing_.stuckRadius = drawing.stuckRadius;
  chains_ = ring_ = true;
  Changed();
}

void JamHighlight::Draw(Engine::Canvas& canvas) {
  const float alpha = color().a;
  if (alpha <= 0) return;
  if (ring_) DrawRing(canvas, alpha);
  if (chains_)
    for (int k = 0; k < 2; ++k) DrawDrive(canvas, k, alpha);
}

void JamHighlight::DrawRing(Engine::Canvas& canvas, float alpha) {
  // Round the whole piece, clear of its teeth: the culprit, whatever else is red.
  const float r = drawing_.stuckRadius;
  canvas.BeginPath();
  canvas.Circle(drawing_.stuck.x, drawing_.stuck.y, r);
  canvas.Stroke(WithAlpha(kUnderlay, alpha), kLine * 1.9f);
  canvas.BeginPath();
  canvas.Circle(drawing_.stuck.x, drawing_.stuck.y, r);
  canvas.Stroke(WithAlpha(kStuckRing, alpha), kLine * 1.05f);
}

void JamHighlight::DrawDrive(Engine::Canvas& canvas, int which, float alpha) {
  const std::vector<Vec2>& chain = drawing_.chains[which];
  if (chain.empty()) return;
  const ColorRGBA colour = WithAlpha(kDrive[which], alpha), under = WithAlpha(kUnderlay, alpha);
  const bool beads = which == 1;
  auto drawPattern = [&](const std::vector<Vec2>& p) {
    if (p.size() < 2) return;
    Polyline(canvas, p);
    canvas.Stroke(under, kLine * 2.1f);
    if (beads) {
      Pattern(p, 0.0f, 0.15f, true, [&](Vec2 c, Vec2) {
        canvas.BeginPath();
        canvas.Circle(c.x, c.y, kLine * 0.7f);
        canvas.Fill(colour);
      });
    } else {
      Pattern(p, 0.17f, 0.09f, false, [&](Vec2 a, Vec2 b) {
        canvas.BeginPath();
        canvas.MoveTo(a.x, a.y);
        canvas.LineTo(b.x, b.y);
        canvas.Stroke(colour, kLine);
      });
    }
  };

  // The chain, beside the middle of the gears (to the left of its way for the first drive, to
  // the right for the other), so that a stretch both share shows both.
  Offset(chain, which == 0 ? kAside : -kAside, path_);
  drawPattern(path_);
  // Where it begins: its Start.
  canvas.BeginPath();
  canvas.Circle(path_[0].x, path_[0].y, kLine * 1.25f);
  canvas.FillPreserve(colour);
  canvas.Stroke(under, kLine * 0.45f);

  // The arrow of its sense round the wheel where the drives disagree: the first over the top
  // half, the other under the bottom half; clockwise is a decrease of the angle.
  const RotateDirection sense = drawing_.senses[which];
  if (sense == RotateDirection::None) return;
  const Vec2 centre = chain.back();
  const float r = drawing_.wheelRadius * 0.8f;
  const float lo = which == 0 ? 28.0f : 208.0f, hi = lo + 124.0f;
  const bool clockwise = sense == RotateDirection::Clockwise;
  const float from = clockwise ? hi : lo, to = clockwise ? lo : hi;
  arc_.clear();
  constexpr int kSteps = 16;
  for (int i = 0; i <= kSteps; ++i) {
    const float a = (from + (to - from) * static_cast<float>(i) / kSteps) * kDeg;
    arc_.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  // The line stops short of the tip so that the head ends the arrow.
  const Vec2 tip = arc_.back();
  const Vec2 dir = Unit(arc_.back() - arc_[arc_.size() - 2]);
  const float head = std::max(0.12f, 0.38f * r);
  arc_.pop_back();
  arc_.push_back(tip - dir * head * 0.7f);
  drawPattern(arc_);
  Arrowhead(canvas, tip + dir * head * 0.15f, dir, head, colour, under);
}
