// SPDX-License-Identifier: MIT
#include "platform/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/log.h"

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg = kPi / 180.0f;

// The light comes from the top left of the screen; shadows are cast this far (world units).
constexpr Vec2 kLightDir{-0.6f, 0.8f};
constexpr Vec2 kShadowOffset{0.035f, -0.06f};

ColorRGBA Shade(const ColorRGBA& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
ColorRGBA Lighten(const ColorRGBA& c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
ColorRGBA WithAlpha(const ColorRGBA& c, float a) { return {c.r, c.g, c.b, a}; }
ColorRGBA Black(float a) { return {0, 0, 0, a}; }
ColorRGBA White(float a) { return {1, 1, 1, a}; }

// A world-space vector seen in the renderer's local space (undoing its world rotation and
// scale), so that light and shadows stay fixed on screen while the object turns.
// (At a world z turn and scale given.)
Vec2 WorldToLocalVector(Vec2 w, float worldDegrees, Vec2 sc) {
  const float a = -worldDegrees * kDeg;
  const float c = std::cos(a), s = std::sin(a);
  Vec2 r{w.x * c - w.y * s, w.x * s + w.y * c};
  if (std::fabs(sc.x) > 1e-6f) r.x /= sc.x;
  if (std::fabs(sc.y) > 1e-6f) r.y /= sc.y;
  return r;
}
Vec2 WorldToLocalVector(const Component& self, Vec2 w) {
  Transform* t = self.transform();
  if (!t) return w;
  const Vec3 sc = t->lossyScale();
  return WorldToLocalVector(w, t->rotation().EulerAngles().z, {sc.x, sc.y});
}

Vec2 Normalize(Vec2 v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 1e-9f ? Vec2{v.x / l, v.y / l} : Vec2{0, 1};
}

void Emit(Canvas& canvas, const std::vector<Vec2>& pts, const std::vector<int>& ends) {
  canvas.BeginPath();
  int begin = 0;
  for (int end : ends) {
    if (end - begin >= 3) {
      canvas.MoveTo(pts[static_cast<std::size_t>(begin)].x, pts[static_cast<std::size_t>(begin)].y);
      for (int i = begin + 1; i < end; ++i) canvas.LineTo(pts[static_cast<std::size_t>(i)].x, pts[static_cast<std::size_t>(i)].y);
      canvas.ClosePath();
    }
    begin = end;
  }
}

// ---- Outlines built in a "strip" frame: x runs along a circle of radius baseR (arc length,
// counter-clockwise), y outward from it. Mapping to the wheel's plane bends straight strip
// edges into arcs and radial lines.
struct Strip {
  float angle0;  // radians, where x = 0
  float baseR;
  Vec2 Map(Vec2 p) const {
    const float a = angle0 + p.x / baseR;
    const float r = baseR + p.y;
    return {r * std::cos(a), r * std::sin(a)};
  }
};

// Appends the strip segment a -> b (excluding a, including b), subdivided every `step`.
void Segment(const Strip& s, Vec2 a, Vec2 b, float step, std::vector<Vec2>& out) {
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    out.push_back(s.Map({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
  }
}

// The fillet of corner p (between the edges to prev and next) with radius rad: its tangent
// points and centre. Returns false when the corner is (nearly) straight or rad is 0.
struct Fillet {
  Vec2 t1, t2, centre;
  float a1, sweep;
};
bool MakeFillet(Vec2 prev, Vec2 p, Vec2 next, float rad, Fillet& f) {
  if (rad <= 0) return false;
  const Vec2 u = Normalize(prev - p), v = Normalize(next - p);
  const float cosA = std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f);
  const float alpha = std::acos(cosA);
  if (alpha > kPi - 1e-3f || alpha < 1e-3f) return false;
  float d = rad / std::tan(alpha / 2);
  const float maxD = 0.49f * std::min(std::hypot(prev.x - p.x, prev.y - p.y), std::hypot(next.x - p.x, next.y - p.y));
  if (d > maxD) {
    d = maxD;
    rad = d * std::tan(alpha / 2);
  }
  f.t1 = p + u * d;
  f.t2 = p + v * d;
  const Vec2 w = Normalize(u + v);
  f.centre = p + w * (rad / std::sin(alpha / 2));
  f.a1 = std::atan2(f.t1.y - f.centre.y, f.t1.x - f.centre.x);
  float a2 = std::atan2(f.t2.y - f.centre.y, f.t2.x - f.centre.x);
  float sw = a2 - f.a1;
  while (sw > kPi) sw -= 2 * kPi;
  while (sw < -kPi) sw += 2 * kPi;
  f.sweep = sw;
  return true;
}

void FilletArc(const Strip& s, const Fillet& f, std::vector<Vec2>& out) {
  const float rad = std::hypot(f.t1.x - f.centre.x, f.t1.y - f.centre.y);
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(f.sweep) / (kPi / 12))));
  for (int i = 1; i <= n; ++i) {
    const float a = f.a1 + f.sweep * static_cast<float>(i) / static_cast<float>(n);
    out.push_back(s.Map({f.centre.x + rad * std::cos(a), f.centre.y + rad * std::sin(a)}));
  }
}

// An open chain of strip points whose inner corners are rounded (radii[i] for corner i; the
// two ends stay sharp). Appends everything after c[0].
void RoundedChain(const Strip& s, const Vec2* c, const float* radii, int n, float step, std::vector<Vec2>& out) {
  Vec2 from = c[0];
  for (int i = 1; i < n - 1; ++i) {
    Fillet f;
    if (MakeFillet(c[i - 1], c[i], c[i + 1], radii[i], f)) {
      Segment(s, from, f.t1, step, out);
      FilletArc(s, f, out);
      from = f.t2;
    } else {
      Segment(s, from, c[i], step, out);
      from = c[i];
    }
  }
  Segment(s, from, c[n - 1], step, out);
}

// A closed strip polygon with every corner rounded by rad.
void RoundedLoop(const Strip& s, const Vec2* c, int n, float rad, float step, std::vector<Vec2>& out) {
  Fillet first;
  const bool ok0 = MakeFillet(c[n - 1], c[0], c[1], rad, first);
  out.push_back(s.Map(ok0 ? first.t1 : c[0]));
  if (ok0) FilletArc(s, first, out);
  Vec2 from = ok0 ? first.t2 : c[0];
  for (int i = 1; i <= n; ++i) {
    const int k = i % n;
    Fillet f;
    const bool ok = MakeFillet(c[(k + n - 1) % n], c[k], c[(k + 1) % n], rad, f);
    if (k == 0) {
      Segment(s, from, ok0 ? first.t1 : c[0], step, out);
      out.pop_back();  // the loop closes on its first point
      break;
    }
    if (ok) {
      Segment(s, from, f.t1, step, out);
      FilletArc(s, f, out);
      from = f.t2;
    } else {
      Segment(s, from, c[k], step, out);
      from = c[k];
    }
  }
}

// A circle as a polygon; clockwise ones cut holes out of a counter-clockwise contour.
void CirclePoly(Vec2 centre, float r, bool clockwise, std::vector<Vec2>& out) {
  constexpr int kSegments = 56;
  for (int i = 0; i < kSegments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / kSegments;
    if (clockwise) a = -a;
    out.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
}

void EndContour(std::vector<Vec2>& pts, std::vector<int>& ends) { ends.push_back(static_cast<int>(pts.size())); }

std::uint64_t HashKey(std::uint64_t tag, const float* values, int n) {
  return PictureKey(tag, std::span<const float>(values, static_cast<std::size_t>(n)));
}

// A disc of radius r about the origin, for a coverage picture.
void Disc(Canvas& canvas, float r) {
  canvas.BeginPath();
  canvas.Circle(0, 0, r);
  canvas.Fill(ColorRGBA::White());
}

// A disc filled with `color`, kept as a coverage picture (one for every angle: it looks the
// same turned), drawn from its path where the canvas keeps none.
void KeptDisc(Canvas& canvas, float r, const ColorRGBA& color) {
  const Picture disc{HashKey(10, &r, 1), {-r, -r, 2 * r, 2 * r}, 1.0f, PictureMode::Coverage, color};
  if (canvas.DrawPicture(disc, [r](Canvas& c) { Disc(c, r); })) return;
  canvas.BeginPath();
  canvas.Circle(0, 0, r);
  canvas.Fill(color);
}

// The rim tick's width and its dark edge: wide enough to read at a glance on the smallest
// wheels, never wider than a tooth's root.
struct TickSize {
  float width, edge;
};
TickSize TickSizeOf(float radius) {
  const float w = std::clamp(0.11f * radius, 0.028f, 0.06f);
  return {w, std::max(0.3f * w, 0.008f)};
}

}  // namespace

// ---------------------------------------------------------------- wheel

float WheelToothAngle(int teeth, float phaseDegrees, int index) {
  if (teeth < 1) throw std::invalid_argument("WheelToothAngle: a wheel needs at least one tooth");
  if (index < 0 || index >= teeth) throw std::out_of_range("WheelToothAngle: tooth index out of range");
  // In double, so that large phases and many teeth stay exact to well below a degree.
  double a = std::fmod(static_cast<double>(phaseDegrees) + 360.0 * index / teeth, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return static_cast<float>(a);
}

void WheelToothAngles(int teeth, float phaseDegrees, std::vector<float>& out) {
  out.clear();
  if (teeth < 1) throw std::invalid_argument("WheelToothAngles: a wheel needs at least one tooth");
  out.reserve(static_cast<std::size_t>(teeth));
  for (int i = 0; i < teeth; ++i) out.push_back(WheelToothAngle(teeth, phaseDegrees, i));
}

namespace {

// Whether a wheel has see-through windows between hub and rim, and where they lie: shared by
// the outline and by the symmetry its pictures are kept with (known without the outline).
struct Windows {
  bool any = false;
  float ri = 0, ro = 0, rm = 0, sector = 0, hw = 0;
};

Windows WindowsOf(const WheelShape& p) {
  Windows w;
  const float r = p.radius;
  const float depth = std::clamp(p.toothDepth, 0.0f, r * 0.8f);
  const float rr = r - depth * 0.5f;
  const float rim = std::max(0.15f * r, 0.7f * depth);
  w.ri = std::max(p.hubRadius, 0.0f) + 0.09f * r;
  w.ro = rr - rim;
  if (p.spokes < 2 || !(w.ro - w.ri > 0.1f * r)) return w;
  w.rm = 0.5f * (w.ri + w.ro);
  w.sector = 2 * kPi / static_cast<float>(p.spokes);
  if (p.roundHoles) {
    w.any = true;
    return w;
  }
  const float spoke = std::max(0.11f * r, 0.3f * (w.ro - w.ri));
  w.hw = w.sector * 0.5f * w.rm - spoke * 0.5f;
  w.any = w.hw > 0.03f * r;
  return w;
}

void BuildOutline(const WheelShape& p, WheelOutline& o) {
  const float radius = p.radius, toothDepth = p.toothDepth, hubRadius = p.hubRadius;
  const int teeth = p.teeth, spokes = p.spokes;
  const bool roundHoles = p.roundHoles;
  std::vector<Vec2>& body_ = o.body;
  std::vector<int>& bodyEnds_ = o.bodyEnds;
  std::vector<Vec2>& hub_ = o.hub;
  std::vector<int>& hubEnds_ = o.hubEnds;
  const float r = radius;
  const float depth = std::clamp(toothDepth, 0.0f, r * 0.8f);
  const float rr = r - depth * 0.5f;
  const float step = std::max(r * 0.025f, 1e-4f);
  const float axle = std::clamp(hubRadius, 0.0f, rr * 0.6f) * 0.38f;

  // Outer contour, counter-clockwise.
  if (teeth >= 3 && depth > 0) {
    const int n = std::min(teeth, 720);
    const float pitch = 2 * kPi / static_cast<float>(n);
    const float half = pitch * 0.5f * rr;  // half a pitch as arc length on the root circle
    const float base = 0.60f * half;        // half-width of a tooth at its root
    const float tip = 0.32f * half;         // ... and at its tip
    const float h = depth;
    const Vec2 c[6] = {{-half, 0}, {-base, 0}, {-tip, h}, {tip, h}, {base, 0}, {half, 0}};
    const float rootR = std::min(0.22f * h, 0.5f * (half - base));
    const float tipR = std::min(0.55f * tip, 0.45f * h);
    const float radii[6] = {0, rootR, tipR, tipR, rootR, 0};
    for (int i = 0; i < n; ++i) {
      const Strip s{pitch * static_cast<float>(i), rr};
      if (i == 0) body_.push_back(s.Map(c[0]));
      RoundedChain(s, c, radii, 6, step, body_);
    }
    body_.pop_back();  // the last tooth ends where the first began
  } else {
    CirclePoly({0, 0}, r, false, body_);
  }
  EndContour(body_, bodyEnds_);

  // See-through windows between spokes (or round holes), clockwise.
  const Windows win = WindowsOf(p);
  if (win.any) {
    const float ri = win.ri, ro = win.ro, rm = win.rm, sector = win.sector;
    if (roundHoles) {
      const float hr = std::min(0.42f * (ro - ri), 0.62f * rm * std::sin(sector / 2));
      for (int k = 0; k < spokes; ++k) {
        const float a = sector * (static_cast<float>(k) + 0.5f);
        CirclePoly({rm * std::cos(a), rm * std::sin(a)}, hr, true, body_);
        EndContour(body_, bodyEnds_);
      }
    } else {
      const float hw = win.hw;
      {
        const float y0 = ri - rm, y1 = ro - rm;
        const Vec2 c[4] = {{-hw, y0}, {hw, y0}, {hw, y1}, {-hw, y1}};
        const float corner = std::min(0.32f * (y1 - y0), 0.5f * hw);
        for (int k = 0; k < spokes; ++k) {
          const Strip s{sector * (static_cast<float>(k) + 0.5f), rm};
          RoundedLoop(s, c, 4, corner, step, body_);
          EndContour(body_, bodyEnds_);
        }
      }
    }
  }
  if (axle > 0) {
    CirclePoly({0, 0}, axle, true, body_);
    EndContour(body_, bodyEnds_);
  }

  // The raised hub: a ring around the axle hole.
  if (hubRadius > 0) {
    CirclePoly({0, 0}, std::min(hubRadius, rr * 0.6f), false, hub_);
    EndContour(hub_, hubEnds_);
    if (axle > 0) {
      CirclePoly({0, 0}, axle, true, hub_);
      EndContour(hub_, hubEnds_);
    }
  }
}

}  // namespace

const WheelOutline& WheelRenderer::Outline() const {
  // Identical wheels (a board has thousands) share one outline, made the first time one of
  // them has to be drawn from paths; the cache forgets everything when it grows large.
  static std::unordered_map<std::uint64_t, std::unique_ptr<WheelOutline>> cache;
  const WheelShape shape = Shape();
  auto it = cache.find(shapeKey_);
  if (it != cache.end() && it->second->shape == shape) return *it->second;
  if (cache.size() >= 256) cache.clear();
  auto outline = std::make_unique<WheelOutline>();
  outline->shape = shape;
  BuildOutline(shape, *outline);
  // Two shapes with one key (never seen): the newer one takes the place.
  auto& slot = cache[shapeKey_];
  slot = std::move(outline);
  return *slot;
}

WheelShape WheelRenderer::Shape() const { return {radius, teeth, toothDepth, hubRadius, spokes, roundHoles}; }

void WheelRenderer::Draw(Canvas& canvas) {
  const Transform* t = transform();
  if (!t) return DrawAt(canvas, 0, {1, 1});
  const Vec3 sc = t->lossyScale();
  DrawAt(canvas, t->rotation().EulerAngles().z, {sc.x, sc.y});
}

void WheelRenderer::DrawAt(Canvas& canvas, float worldDegrees, Vec2 worldScale) {
  if (!(radius > 0)) return;
  const float key[7] = {radius, static_cast<float>(teeth), toothDepth, hubRadius, static_cast<float>(spokes),
                        roundHoles ? 1.0f : 0.0f, outline ? 1.0f : 0.0f};
  if (!std::equal(std::begin(key), std::end(key), std::begin(key_))) {
    std::copy(std::begin(key), std::end(key), std::begin(key_));
    shapeKey_ = HashKey(1, key, 6);
    shadeKey_ = HashKey(2, key, 7);
    // The outline repeats every tooth and every spoke window: pictures are shared across
    // that many degrees of turn.
    const int toothCount = (teeth >= 3 && toothDepth > 0) ? teeth : 0;
    const int windowCount = WindowsOf(Shape()).any ? spokes : 0;
    const int order = std::gcd(toothCount, windowCount);
    symmetry_ = order > 0 ? 360.0f / static_cast<float>(order) : 1.0f;
  }
  const ColorRGBA tint = Tint(baseColor, Renderer::color());
  const float alpha = tint.a;
  if (alpha <= 0) return;
  const float tipR = TipRadius();
  const float lift = std::max(elevation, 0.0f);
  const Vec2 shadow = WorldToLocalVector(kShadowOffset, worldDegrees, worldScale);
  const float reach = BodyReach();
  const Rect bounds{-reach, -reach, 2 * reach, 2 * reach};

  // Shadow: the wheel's own outline, and when lifted a soft round blob further away.
  if (lift > 1.0f) {
    canvas.Save();
    canvas.Translate(shadow.x * lift, shadow.y * lift);
    const float blobR = tipR * 1.15f;
    const Picture blob{HashKey(3, &tipR, 1), {-blobR, -blobR, 2 * blobR, 2 * blobR}, 1.0f, PictureMode::Coverage,
                       Black(0.30f * alpha)};
    if (!canvas.DrawPicture(blob, [this](Canvas& c) { DrawBlob(c); })) {
      canvas.BeginPath();
      canvas.Circle(0, 0, blobR);
      canvas.FillRadial(0, 0, tipR * 0.55f, Black(0.30f * alpha), blobR, Black(0));
    }
    canvas.Restore();
  }
  canvas.Save();
  canvas.Translate(shadow.x, shadow.y);
  canvas.Rotate(phaseDegrees);
  const Picture cast{shapeKey_, bounds, symmetry_, PictureMode::Coverage, Black((lift > 1.0f ? 0.12f : 0.24f) * alpha)};
  if (!canvas.DrawPicture(cast, [this](Canvas& c) { DrawShape(c, ColorRGBA::White()); })) DrawShape(canvas, cast.color);
  canvas.Restore();

  // The metal: a flat tint, then shading that suits any tint.
  canvas.Save();
  canvas.Rotate(phaseDegrees);
  const Picture body{shapeKey_, bounds, symmetry_, PictureMode::Coverage, tint};
  if (!canvas.DrawPicture(body, [this](Canvas& c) { DrawShape(c, ColorRGBA::White()); })) DrawShape(canvas, tint);
  const Picture shade{shadeKey_, bounds, symmetry_, PictureMode::Paint, WithAlpha(ColorRGBA::White(), alpha)};
  if (!canvas.DrawPicture(shade, [this](Canvas& c) { DrawShading(c, 1.0f); })) DrawShading(canvas, alpha);
  if (mark == WheelMark::HatchedCentre) DrawHatch(canvas, tint, worldDegrees);
  if (mark == WheelMark::RimTick) {
    // Kept per degree of turn like the metal under it (it turns with the wheel): a turning
    // board draws no paths.
    const float r0 = TickInnerRadius(), r1 = TickOuterRadius();
    const TickSize t = TickSizeOf(radius);
    if (r1 > r0) {
      const float tickKey[4] = {r0, r1, t.width, t.edge};
      const Picture tick{HashKey(9, tickKey, 4), {r0 - t.edge, -t.width / 2 - t.edge, r1 - r0 + 2 * t.edge, t.width + 2 * t.edge},
                         360.0f, PictureMode::Paint, WithAlpha(ColorRGBA::White(), alpha)};
      if (!canvas.DrawPicture(tick, [this](Canvas& c) { DrawTick(c, 1.0f); })) DrawTick(canvas, alpha);
    }
  }
  canvas.Restore();
}

// The marks' sizes follow the wheel's own: the rim is the band between the spoke windows and
// the tooth roots (as Rebuild makes it).
float WheelRenderer::TickInnerRadius() const {
  const float rim = std::max(0.15f * radius, 0.7f * std::clamp(toothDepth, 0.0f, radius * 0.8f));
  return std::max(RootRadius() - rim * 1.15f, 0.0f);
}
float WheelRenderer::TickOuterRadius() const { return RootRadius() + 0.35f * std::clamp(toothDepth, 0.0f, radius * 0.8f); }
float WheelRenderer::HatchRadius() const { return std::max(0.6f * RootRadius(), hubRadius * 1.4f); }

void WheelRenderer::DrawTick(Canvas& canvas, float alpha) const {
  const float r0 = TickInnerRadius(), r1 = TickOuterRadius();
  if (!(r1 > r0)) return;
  const TickSize t = TickSizeOf(radius);
  const float w = t.width, edge = t.edge;
  canvas.BeginPath();
  canvas.RoundedRect(r0 - edge, -w / 2 - edge, r1 - r0 + 2 * edge, w + 2 * edge, w / 2 + edge);
  canvas.Fill(Black(0.78f * alpha));
  canvas.BeginPath();
  canvas.RoundedRect(r0, -w / 2, r1 - r0, w, w / 2);
  canvas.Fill(White(0.97f * alpha));
}

// Diagonal bands inside the hatch disc, every other one of them: each band between the lines
// n . p = k1 and n . p = k2 (n the unit vector at -45 degrees) is the part of the disc between
// two chords, traced as two arcs joined by the chords.
void WheelRenderer::HatchStripes(Canvas& canvas) const {
  const float R = HatchRadius();
  const float period = std::max(0.26f * R, 0.045f);
  constexpr float kNormal = -45.0f;
  canvas.BeginPath();
  for (float k1 = -R + 0.25f * period; k1 < R; k1 += period) {
    const float k2 = std::min(k1 + 0.5f * period, R);
    const float a1 = std::acos(std::clamp(k1 / R, -1.0f, 1.0f)) / kDeg;
    const float a2 = std::acos(std::clamp(k2 / R, -1.0f, 1.0f)) / kDeg;
    const float start = (kNormal + a2) * kDeg;
    canvas.MoveTo(R * std::cos(start), R * std::sin(start));
    canvas.Arc(0, 0, R, kNormal + a2, kNormal + a1);
    canvas.Arc(0, 0, R, kNormal - a1, kNormal - a2);
    canvas.ClosePath();
  }
}

void WheelRenderer::DrawHatch(Canvas& canvas, const ColorRGBA& tint, float worldDegrees) const {
  const float R = HatchRadius();
  if (!(R > 0)) return;
  const float alpha = tint.a;
  const float key[2] = {R, 0};
  const Rect bounds{-R * 1.1f, -R * 1.1f, 2.2f * R, 2.2f * R};
  // A dark plate with a light rim, then light stripes: dark and light alternate whatever the tint.
  KeptDisc(canvas, R * 1.06f, Black(0.55f * alpha));
  KeptDisc(canvas, R, WithAlpha(Shade(tint, 0.32f), alpha));
  // The stripes keep to the screen's diagonal however the wheel stands (a jammed wheel jolts
  // under them).
  canvas.Save();
  canvas.Rotate(-(phaseDegrees + worldDegrees));
  const Picture stripes{HashKey(11, key, 2), bounds, 360.0f, PictureMode::Coverage, WithAlpha(Lighten(tint, 0.55f), 0.95f * alpha)};
  if (!canvas.DrawPicture(stripes, [this](Canvas& c) {
        HatchStripes(c);
        c.Fill(ColorRGBA::White());
      })) {
    HatchStripes(canvas);
    canvas.Fill(stripes.color);
  }
  canvas.Restore();
}

float WheelRenderer::BodyReach() const {
  // The outline never reaches past the tips (nor past the pitch circle when the teeth have no
  // depth); the rim line and anti-aliasing take a little more.
  return std::max(radius, TipRadius()) + std::max(radius * 0.06f, 0.01f);
}

bool WheelRenderer::LocalBounds(Rect& out) const {
  const Transform* t = transform();
  if (!t) return LocalBoundsAt(out, 0, {1, 1});
  const Vec3 sc = t->lossyScale();
  return LocalBoundsAt(out, t->rotation().EulerAngles().z, {sc.x, sc.y});
}

bool WheelRenderer::LocalBoundsAt(Rect& out, float worldDegrees, Vec2 worldScale) const {
  const float reach = BodyReach();
  const Vec2 shadow = WorldToLocalVector(kShadowOffset, worldDegrees, worldScale);
  float x0 = -reach + std::min(0.0f, shadow.x), x1 = reach + std::max(0.0f, shadow.x);
  float y0 = -reach + std::min(0.0f, shadow.y), y1 = reach + std::max(0.0f, shadow.y);
  const float lift = std::max(elevation, 0.0f);
  if (lift > 1.0f) {
    const float blob = TipRadius() * 1.15f + 0.01f;
    x0 = std::min(x0, shadow.x * lift - blob);
    x1 = std::max(x1, shadow.x * lift + blob);
    y0 = std::min(y0, shadow.y * lift - blob);
    y1 = std::max(y1, shadow.y * lift + blob);
  }
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void WheelRenderer::DrawShape(Canvas& canvas, const ColorRGBA& color) const {
  const WheelOutline& o = Outline();
  Emit(canvas, o.body, o.bodyEnds);
  canvas.Fill(color);
}

void WheelRenderer::DrawBlob(Canvas& canvas) const {
  const float tipR = TipRadius(), blobR = tipR * 1.15f;
  canvas.BeginPath();
  canvas.Circle(0, 0, blobR);
  canvas.FillRadial(0, 0, tipR * 0.55f, White(1), blobR, White(0));
}

void WheelRenderer::DrawShading(Canvas& canvas, float alpha) const {
  const WheelOutline& o = Outline();
  const std::vector<Vec2>& body_ = o.body;
  const std::vector<int>& bodyEnds_ = o.bodyEnds;
  const std::vector<Vec2>& hub_ = o.hub;
  const std::vector<int>& hubEnds_ = o.hubEnds;
  const float tipR = TipRadius(), rootR = RootRadius();
  const float lw = std::max(radius * 0.028f, 0.006f);
  // Turned metal: bright towards the middle, darker towards the teeth.
  Emit(canvas, body_, bodyEnds_);
  canvas.FillRadial(0, 0, 0, White(0.30f * alpha), rootR, White(0));
  Emit(canvas, body_, bodyEnds_);
  canvas.FillRadial(0, 0, rootR * 0.55f, Black(0), tipR, Black(0.30f * alpha));

  // A groove inside the rim with a bright edge beside it.
  const float rim = std::max(0.15f * radius, 0.7f * std::clamp(toothDepth, 0.0f, radius * 0.8f));
  const float groove = rootR - rim;
  if (groove > hubRadius + 0.05f * radius) {
    canvas.BeginPath();
    canvas.Circle(0, 0, groove);
    canvas.Stroke(Black(0.32f * alpha), lw * 0.8f);
    canvas.BeginPath();
    canvas.Circle(0, 0, groove + lw * 0.9f);
    canvas.Stroke(White(0.30f * alpha), lw * 0.6f);
  }
  if (outline) {
    Emit(canvas, body_, bodyEnds_);
    canvas.Stroke(Black(0.55f * alpha), lw);
  }

  // The raised hub: a shadow ring round it, a brighter face, a rim line.
  if (!hub_.empty()) {
    const float hr = std::min(hubRadius, rootR * 0.6f);
    canvas.BeginPath();
    canvas.Circle(0, 0, hr + lw * 0.7f);
    canvas.Stroke(Black(0.22f * alpha), lw * 1.4f);
    Emit(canvas, hub_, hubEnds_);
    canvas.FillRadial(0, 0, 0, White(0.45f * alpha), hr, White(0.12f * alpha));
    Emit(canvas, hub_, hubEnds_);
    canvas.Stroke(Black(0.45f * alpha), lw * 0.8f);
  }
}

// ---------------------------------------------------------------- tile

namespace {

// The part of the line x - y = k inside the rectangle [x0, x1] x [y0, y1], if any.
bool DiagonalInRect(float k, float x0, float y0, float x1, float y1, Vec2& a, Vec2& b) {
  // Points (x, x - k): y in range means x in [y0 + k, y1 + k].
  const float lo = std::max(x0, y0 + k), hi = std::min(x1, y1 + k);
  if (hi - lo <= 1e-6f) return false;
  a = {lo, lo - k};
  b = {hi, hi - k};
  return true;
}

void Padlock(Canvas& canvas, float cx, float cy, float s, const ColorRGBA& body, float alpha) {
  const float w = s, h = s * 0.78f;
  const float x = cx - w / 2, y = cy - s * 0.55f;
  // Shackle.
  canvas.BeginPath();
  canvas.MoveTo(cx - w * 0.3f, y + h * 0.9f);
  canvas.LineTo(cx - w * 0.3f, y + h + s * 0.12f);
  canvas.Arc(cx, y + h + s * 0.12f, w * 0.3f, 180, 360);
  canvas.LineTo(cx + w * 0.3f, y + h * 0.9f);
  canvas.Stroke(WithAlpha(Shade(body, 0.55f), alpha), s * 0.16f);
  // Body.
  canvas.BeginPath();
  canvas.RoundedRect(x, y, w, h, s * 0.16f);
  canvas.FillPreserve(body);
  canvas.Stroke(WithAlpha(Shade(body, 0.5f), alpha), s * 0.07f);
  // Keyhole.
  canvas.BeginPath();
  canvas.Circle(cx, y + h * 0.58f, s * 0.11f);
  canvas.Fill(Black(0.6f * alpha));
  canvas.BeginPath();
  canvas.MoveTo(cx - s * 0.05f, y + h * 0.55f);
  canvas.LineTo(cx + s * 0.05f, y + h * 0.55f);
  canvas.LineTo(cx + s * 0.035f, y + h * 0.22f);
  canvas.LineTo(cx - s * 0.035f, y + h * 0.22f);
  canvas.ClosePath();
  canvas.Fill(Black(0.6f * alpha));
}

}  // namespace

namespace {

// A rounded rectangle traced clockwise (as a polygon), to cut a hole out of a counter-clockwise
// shape.
void RoundedRectClockwise(Canvas& canvas, float x, float y, float w, float h, float r) {
  r = std::clamp(r, 0.0f, std::min(w, h) / 2);
  const Vec2 centres[4] = {{x + r, y + h - r}, {x + w - r, y + h - r}, {x + w - r, y + r}, {x + r, y + r}};
  const float startDeg[4] = {180, 90, 0, 270};
  constexpr int kSteps = 8;
  bool first = true;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= kSteps; ++i) {
      const float a = (startDeg[k] - 90.0f * static_cast<float>(i) / kSteps) * kDeg;
      const float px = centres[k].x + r * std::cos(a), py = centres[k].y + r * std::sin(a);
      if (first) canvas.MoveTo(px, py);
      else canvas.LineTo(px, py);
      first = false;
    }
  canvas.ClosePath();
}

}  // namespace

TileRenderer::Geometry TileRenderer::Measure() const {
  Geometry g;
  g.w = size.x - 2 * gap;
  g.h = size.y - 2 * gap;
  g.x0 = -g.w / 2;
  g.y0 = -g.h / 2;
  g.m = std::min(g.w, g.h);
  g.r = std::clamp(cornerRadius, 0.0f, g.m / 2);
  g.bevel = 0.045f * g.m;
  g.tx = g.x0;
  g.ty = g.y0 + g.bevel;
  g.tw = g.w - g.bevel * 0.7f;
  g.th = g.h - g.bevel;
  return g;
}

void TileRenderer::Draw(Canvas& canvas) {
  const Geometry g = Measure();
  if (!(g.w > 0) || !(g.h > 0)) return;
  ColorRGBA face = Tint(baseColor, Renderer::color());
  const float alpha = face.a;
  if (alpha <= 0) return;
  if (style == TileStyle::Locked) face = ColorRGBA::Lerp(face, {0.36f, 0.30f, 0.30f, alpha}, 0.5f);
  const float geo[5] = {size.x, size.y, gap, cornerRadius, 0};
  const float look[5] = {size.x, size.y, gap, cornerRadius, static_cast<float>(style) * 8 + static_cast<float>(marker)};
  const Rect bounds = Reach(g);

  const Picture shadow{HashKey(4, geo, 4), bounds, 360, PictureMode::Paint, WithAlpha(ColorRGBA::White(), alpha)};
  if (!canvas.DrawPicture(shadow, [this](Canvas& c) { DrawShadow(c, 1.0f); })) DrawShadow(canvas, alpha);
  const Picture body{HashKey(5, geo, 4), bounds, 360, PictureMode::Coverage, face};
  if (!canvas.DrawPicture(body, [this](Canvas& c) { DrawFace(c, ColorRGBA::White()); })) DrawFace(canvas, face);
  const Picture shade{HashKey(6, look, 5), bounds, 360, PictureMode::Paint, WithAlpha(ColorRGBA::White(), alpha)};
  if (!canvas.DrawPicture(shade, [this](Canvas& c) { DrawShading(c, 1.0f); })) DrawShading(canvas, alpha);
}

Rect TileRenderer::Reach(const Geometry& g) const {
  // Room for the shadow, which falls a fixed distance in the world (more in local units when
  // the tile is scaled down).
  const Vec2 off = WorldToLocalVector(*this, kShadowOffset);
  const float reach = std::max(0.12f, 1.4f * std::max(std::fabs(off.x), std::fabs(off.y)) + 0.03f);
  return {g.x0 - reach, g.y0 - reach, g.w + 2 * reach, g.h + 2 * reach};
}

bool TileRenderer::LocalBounds(Rect& out) const {
  const Geometry g = Measure();
  out = Reach(g);
  return true;
}

void TileRenderer::DrawShadow(Canvas& canvas, float alpha) const {
  const Geometry g = Measure();
  const Vec2 off = WorldToLocalVector(*this, kShadowOffset);
  canvas.BeginPath();
  canvas.RoundedRect(g.x0 + off.x * 1.4f - 0.01f, g.y0 + off.y * 1.4f - 0.01f, g.w + 0.02f, g.h + 0.02f, g.r + 0.01f);
  canvas.Fill(Black(0.10f * alpha));
  canvas.BeginPath();
  canvas.RoundedRect(g.x0 + off.x * 0.8f, g.y0 + off.y * 0.8f, g.w, g.h, g.r);
  canvas.Fill(Black(0.20f * alpha));
}

void TileRenderer::DrawFace(Canvas& canvas, const ColorRGBA& color) const {
  const Geometry g = Measure();
  canvas.BeginPath();
  canvas.RoundedRect(g.x0, g.y0, g.w, g.h, g.r);
  canvas.Fill(color);
}

void TileRenderer::DrawShading(Canvas& canvas, float alpha) const {
  const Geometry g = Measure();
  const float m = g.m;
  const float topR = std::max(0.0f, g.r - g.bevel * 0.3f);
  // The lip: the tile's darker side, seen below and right of the top face.
  canvas.BeginPath();
  canvas.RoundedRect(g.x0, g.y0, g.w, g.h, g.r);
  RoundedRectClockwise(canvas, g.tx, g.ty, g.tw, g.th, topR);
  canvas.Fill(Black(0.30f * alpha));
  // The top face, lit from above, with a soft light along its edge.
  canvas.BeginPath();
  canvas.RoundedRect(g.tx, g.ty, g.tw, g.th, topR);
  canvas.FillLinear(0, g.ty + g.th, White(0.22f * alpha), 0, g.ty, Black(0.06f * alpha));
  canvas.BeginPath();
  canvas.RoundedRect(g.tx + 0.012f * m, g.ty + 0.012f * m, g.tw - 0.024f * m, g.th - 0.024f * m,
                     std::max(0.0f, g.r - 0.02f * m));
  canvas.Stroke(White(0.30f * alpha), 0.014f * m);

  if (style == TileStyle::Locked) {
    // Diagonal hatching inside the face, kept clear of the rounded corners.
    const float in = std::max(0.32f * g.r, 0.07f * m);
    const float hx0 = g.tx + in, hy0 = g.ty + in, hx1 = g.tx + g.tw - in, hy1 = g.ty + g.th - in;
    const float spacing = 0.11f * m;
    canvas.BeginPath();
    for (float k = (hx0 - hy1) + spacing * 0.5f; k < hx1 - hy0; k += spacing) {
      Vec2 a, b;
      if (DiagonalInRect(k, hx0, hy0, hx1, hy1, a, b)) {
        canvas.MoveTo(a.x, a.y);
        canvas.LineTo(b.x, b.y);
      }
    }
    canvas.Stroke(Black(0.20f * alpha), 0.028f * m);
    Padlock(canvas, g.tx + g.tw - 0.15f * m, g.ty + g.th - 0.16f * m, 0.16f * m, ColorRGBA{0.93f, 0.74f, 0.33f, alpha},
            alpha);
  }
  if (marker == TileMarker::None) return;

  // A coloured inner border, which stays visible around a piece standing on the tile, and a
  // badge in the top-left corner: a green "go" disc for a source, a red pennant for a goal.
  const bool start = marker == TileMarker::Start;
  const ColorRGBA ring = start ? ColorRGBA{0.30f, 0.72f, 0.45f, alpha} : ColorRGBA{0.96f, 0.70f, 0.22f, alpha};
  const float in = 0.05f * m;
  canvas.BeginPath();
  canvas.RoundedRect(g.tx + in, g.ty + in, g.tw - 2 * in, g.th - 2 * in, std::max(0.0f, g.r - in * 0.8f));
  canvas.StrokePreserve(WithAlpha(Shade(ring, 0.6f), 0.35f * alpha), 0.075f * m);
  canvas.Stroke(ring, 0.04f * m);
  const float bx = g.tx + 0.17f * m, by = g.ty + g.th - 0.17f * m, br = 0.095f * m;
  canvas.BeginPath();
  canvas.Circle(bx + 0.006f * m, by - 0.01f * m, br);
  canvas.Fill(Black(0.25f * alpha));
  canvas.BeginPath();
  canvas.Circle(bx, by, br);
  canvas.FillPreserve(ring);
  canvas.Stroke(WithAlpha(Shade(ring, 0.55f), alpha), 0.014f * m);
  if (start) {
    canvas.BeginPath();
    canvas.MoveTo(bx - br * 0.32f, by + br * 0.48f);
    canvas.LineTo(bx + br * 0.55f, by);
    canvas.LineTo(bx - br * 0.32f, by - br * 0.48f);
    canvas.ClosePath();
    canvas.Fill(White(0.95f * alpha));
  } else {
    const float px = bx - br * 0.38f, top = by + br * 0.62f, bottom = by - br * 0.62f;
    canvas.BeginPath();
    canvas.MoveTo(px, bottom);
    canvas.LineTo(px, top);
    canvas.Stroke(ColorRGBA{0.35f, 0.22f, 0.14f, alpha}, 0.018f * m);
    canvas.BeginPath();
    canvas.MoveTo(px + 0.004f * m, top);
    canvas.LineTo(px + br * 1.0f, top - br * 0.36f);
    canvas.LineTo(px + 0.004f * m, top - br * 0.72f);
    canvas.ClosePath();
    canvas.Fill(ColorRGBA{0.86f, 0.24f, 0.22f, alpha});
  }
}

// ---------------------------------------------------------------- sprite

namespace {

enum class SpriteShape { Square, Rounded, Circle, Heart, Star, Diamond, Ring, Triangle, Frame, Unknown };

SpriteShape ParseShape(const std::string& s) {
  if (s == "square") return SpriteShape::Square;
  if (s == "rounded") return SpriteShape::Rounded;
  if (s == "circle") return SpriteShape::Circle;
  if (s == "heart") return SpriteShape::Heart;
  if (s == "star") return SpriteShape::Star;
  if (s == "diamond") return SpriteShape::Diamond;
  if (s == "ring") return SpriteShape::Ring;
  if (s == "triangle") return SpriteShape::Triangle;
  if (s == "frame") return SpriteShape::Frame;
  return SpriteShape::Unknown;
}

// The shape's path in a unit box centred on the origin.
void UnitShape(Canvas& canvas, SpriteShape shape) {
  switch (shape) {
    case SpriteShape::Rounded:
      canvas.RoundedRect(-0.5f, -0.5f, 1, 1, 0.22f);
      break;
    case SpriteShape::Circle:
      canvas.Circle(0, 0, 0.5f);
      break;
    case SpriteShape::Ring: {
      canvas.Circle(0, 0, 0.5f);
      // The inner edge runs clockwise, cutting the hole.
      constexpr int kSeg = 48;
      canvas.MoveTo(0.32f, 0);
      for (int i = 1; i < kSeg; ++i) {
        const float a = -2 * kPi * static_cast<float>(i) / kSeg;
        canvas.LineTo(0.32f * std::cos(a), 0.32f * std::sin(a));
      }
      canvas.ClosePath();
      break;
    }
    case SpriteShape::Heart: {
      // Two lobes and the lines tangent to them from the bottom point.
      const float lr = 0.25f, ly = 0.18f, by = -0.5f;
      const float dx = lr, dy = ly - by;
      const float back = std::atan2(-dy, -dx);  // from the right lobe's centre towards the point
      const float tangent = back + std::acos(lr / std::hypot(dx, dy));
      const float deg = tangent / kDeg;
      canvas.MoveTo(0, by);
      canvas.Arc(lr, ly, lr, deg, 180);
      canvas.Arc(-lr, ly, lr, 0, 180 - deg);
      canvas.ClosePath();
      break;
    }
    case SpriteShape::Star:
      for (int i = 0; i < 10; ++i) {
        const float a = (90 + 36 * static_cast<float>(i)) * kDeg;
        const float rr = (i % 2 == 0) ? 0.5f : 0.21f;
        if (i == 0) canvas.MoveTo(rr * std::cos(a), rr * std::sin(a));
        else canvas.LineTo(rr * std::cos(a), rr * std::sin(a));
      }
      canvas.ClosePath();
      break;
    case SpriteShape::Diamond:
      canvas.MoveTo(0, 0.5f);
      canvas.LineTo(-0.5f, 0);
      canvas.LineTo(0, -0.5f);
      canvas.LineTo(0.5f, 0);
      canvas.ClosePath();
      break;
    case SpriteShape::Triangle:
      canvas.MoveTo(0, 0.5f);
      canvas.LineTo(-0.5f, -0.5f);
      canvas.LineTo(0.5f, -0.5f);
      canvas.ClosePath();
      break;
    case SpriteShape::Frame:
      // A rounded square with a square hole: the inner edge runs clockwise.
      canvas.RoundedRect(-0.5f, -0.5f, 1, 1, 0.18f);
      canvas.MoveTo(-0.41f, -0.41f);
      canvas.LineTo(-0.41f, 0.41f);
      canvas.LineTo(0.41f, 0.41f);
      canvas.LineTo(0.41f, -0.41f);
      canvas.ClosePath();
      break;
    case SpriteShape::Square:
    case SpriteShape::Unknown:
      canvas.RoundedRect(-0.5f, -0.5f, 1, 1, 0);
      break;
  }
}

}  // namespace

void SpriteRenderer::Draw(Canvas& canvas) {
  const ColorRGBA c = Tint(color_, Renderer::color());
  if (c.a <= 0 || !(std::fabs(size.x) > 0) || !(std::fabs(size.y) > 0)) return;
  SpriteShape s = ParseShape(shape);
  if (s == SpriteShape::Unknown && !warned_) {
    warned_ = true;
    Log::Warning("Unknown sprite shape '" + shape + "', drawn as a square");
  }
  // Kept as a picture of the opaque colour, faded by the colour's alpha as it is put down: a
  // gradient fill costs far more than a blit, and the music box's figures move every frame.
  const ColorRGBA opaque = WithAlpha(c, 1.0f);
  // An outline's width is part of the picture; a filled sprite has none.
  const float line = filled ? -1.0f : outlineWidth;
  const float key[7] = {size.x, size.y, static_cast<float>(s), opaque.r, opaque.g, opaque.b, line};
  const float w = std::fabs(size.x), h = std::fabs(size.y);
  const Picture pic{HashKey(8, key, 7), {-w / 2 - 0.01f, -h / 2 - 0.01f, w + 0.02f, h + 0.02f}, 360,
                    PictureMode::Paint, WithAlpha(ColorRGBA::White(), c.a)};
  // The recording reads shape and colour from here: a lambda holding only `this` fits in the
  // std::function without allocating.
  shapeIndex_ = static_cast<int>(s);
  recordColor_ = opaque;
  if (!canvas.DrawPicture(pic, [this](Canvas& cv) { DrawShape(cv, shapeIndex_, recordColor_); }))
    DrawShape(canvas, shapeIndex_, c);
}

void SpriteRenderer::DrawShape(Canvas& canvas, int shapeIndex, const ColorRGBA& c) const {
  canvas.BeginPath();
  canvas.Save();
  const auto s = static_cast<SpriteShape>(shapeIndex);
  if (filled) {
    canvas.Scale(size.x, size.y);
    UnitShape(canvas, s);
    canvas.Restore();
    // A gentle top light keeps flat sprites from looking dull.
    const float hy = size.y * 0.5f;
    canvas.FillLinear(0, hy, Lighten(c, 0.18f), 0, -hy, c);
    return;
  }
  // The line's outer edge on the shape's edge.
  const float w = std::clamp(outlineWidth, 0.0f, 0.5f * std::min(std::fabs(size.x), std::fabs(size.y)));
  canvas.Scale(size.x - std::copysign(w, size.x), size.y - std::copysign(w, size.y));
  UnitShape(canvas, s);
  canvas.Restore();
  canvas.Stroke(c, w);
}

bool SpriteRenderer::LocalBounds(Rect& out) const {
  const float w = std::fabs(size.x), h = std::fabs(size.y);
  out = {-w / 2, -h / 2, w, h};
  return true;
}

// ---------------------------------------------------------------- glow

bool GlowRenderer::LocalBounds(Rect& out) const {
  const float r = std::max(radius, 0.0f);
  out = {-r, -r, 2 * r, 2 * r};
  return true;
}

void GlowRenderer::Draw(Canvas& canvas) {
  const ColorRGBA c = Tint(color_, Renderer::color());
  if (c.a <= 0 || !(radius > 0)) return;
  const float key[2] = {radius, innerRadius};
  const Picture halo{HashKey(7, key, 2), {-radius, -radius, 2 * radius, 2 * radius}, 1.0f, PictureMode::Coverage, c};
  if (!canvas.DrawPicture(halo, [this](Canvas& cv) { DrawHalo(cv, ColorRGBA::White()); })) DrawHalo(canvas, c);
}

void GlowRenderer::DrawHalo(Canvas& canvas, const ColorRGBA& c) const {
  const float inner = std::clamp(innerRadius, 0.0f, radius * 0.95f);
  // Three stacked falloffs approximate a soft, bell-shaped halo.
  canvas.BeginPath();
  canvas.Circle(0, 0, radius);
  canvas.FillRadial(0, 0, inner, WithAlpha(c, c.a * 0.6f), radius, WithAlpha(c, 0));
  const float mid = inner + (radius - inner) * 0.55f;
  canvas.BeginPath();
  canvas.Circle(0, 0, mid);
  canvas.FillRadial(0, 0, inner, WithAlpha(c, c.a * 0.5f), mid, WithAlpha(c, 0));
  const float core = inner + (radius - inner) * 0.25f;
  canvas.BeginPath();
  canvas.Circle(0, 0, core);
  canvas.FillRadial(0, 0, inner, WithAlpha(c, c.a * 0.45f), core, WithAlpha(c, 0));
}

// ---------------------------------------------------------------- text

void KeptText(Canvas& canvas, std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) {
  const float height = style.height;
  if (text.empty() || !(height > 0) || color.a <= 0) return;
  const TextExtent e = canvas.MeasureText(text, style);
  float left = 0;
  if (style.align == TextAlign::Center) left = -e.width * 0.5f;
  if (style.align == TextAlign::Right) left = -e.width;
  // The words and how they are set name the picture; where it is put down does not.
  const float key[6] = {height, static_cast<float>(style.align), style.bold ? 1.0f : 0.0f, style.width,
                        static_cast<float>(style.maxLines), style.ellipsize ? 1.0f : 0.0f};
  const std::uint64_t k = HashText(HashKey(12, key, 6), text);
  // Ink may reach a little past the advance and the line box (accents, descenders).
  const float top = e.ascent + 0.2f * height;
  const float bottom = e.ascent - e.height - 0.2f * height;
  const Picture words{k, {left - 0.2f * height, bottom, e.width + 0.4f * height, top - bottom}, 360.0f,
                      PictureMode::Coverage, color};
  // The recording reaches what it draws through one pointer: a lambda that small is kept
  // inside the std::function, so a drawn frame allocates nothing.
  struct Words {
    std::string_view text;
    const TextStyle* style;
  } const set{text, &style};
  canvas.Save();
  canvas.Translate(x, y);
  const Words* args = &set;
  const bool kept =
      canvas.DrawPicture(words, [args](Canvas& c) { c.DrawText(args->text, 0, 0, *args->style, ColorRGBA::White()); });
  if (!kept) canvas.DrawText(text, 0, 0, style, color);
  canvas.Restore();
}

float CentredBaseline(const TextFit& fit) {
  // Capitals of DejaVu Sans are about 0.73 em tall: a line's capitals centred on the origin, and
  // the lines of a wrapped block spread evenly above and below it.
  const int lines = std::max(fit.extent.lines, 1);
  return 0.5f * static_cast<float>(lines - 1) * fit.extent.lineHeight - 0.365f * fit.style.height;
}

Rect TextBlock(const TextFit& fit) {
  const TextExtent& e = fit.extent;
  float left = 0;
  if (fit.style.align == TextAlign::Center) left = -e.width * 0.5f;
  if (fit.style.align == TextAlign::Right) left = -e.width;
  const float top = CentredBaseline(fit) + e.ascent;
  return {left, top - e.height, e.width, e.height};
}

const TextFit& TextRenderer::Fit(Canvas& canvas) {
  TextStyle style;
  style.height = height;
  style.bold = bold;
  style.align = alignment;
  return fit_.Get(canvas, text, style, frame);
}

void TextRenderer::Draw(Canvas& canvas) {
  const ColorRGBA c = Tint(color_, Renderer::color());
  if (text.empty() || c.a <= 0 || !(height > 0)) return;
  const TextFit& fit = Fit(canvas);
  const float baseline = CentredBaseline(fit);
  const float h = fit.style.height;
  if (shadow) {
    const Vec2 off = WorldToLocalVector(*this, {0.045f * h, -0.07f * h});
    KeptText(canvas, text, off.x, baseline + off.y, fit.style, Black(0.38f * c.a));
  }
  KeptText(canvas, text, 0, baseline, fit.style, c);
}

}  // namespace Engine
