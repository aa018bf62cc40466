// SPDX-License-Identifier: MIT
#include "platform/probe_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace Engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Anti-aliasing reaches into the pixel next to an edge.
constexpr double kEdgePad = 1.5;
// A stroke's mitred corner reaches up to half the miter limit (Cairo's default, 10) times its
// width beyond the path.
constexpr double kMiterReach = 5.0;

bool Finite(float v) { return std::isfinite(v); }

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

void ProbeCanvas::MixInto(std::uint64_t& hash, std::uint64_t v) {
  std::uint64_t h = hash ^ (v + 0x9E3779B97F4A7C15ull);
  h = (h << 27) | (h >> 37);
  hash = h * 0xBF58476D1CE4E5B9ull;
}

bool ProbeCanvas::Turn::Keeps(float by) const {
  double d = std::fmod(static_cast<double>(degrees) + by, static_cast<double>(period));
  if (d < 0) d += period;
  const double x = d / step;
  const int buckets = std::max(1, static_cast<int>(std::lround(period / step)));
  // (1e-3 degrees of room: far more than two computations of one transform differ by.)
  return static_cast<int>(std::lround(x)) % buckets == bucket && std::fabs(x - std::round(x)) < 0.5 - 1e-3 / step;
}

void ProbeCanvas::Mix(std::uint64_t v) {
  MixInto(hash_, v);
  MixInto(exactHash_, v);
}

void ProbeCanvas::MixFloat(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  Mix(b);
}

void ProbeCanvas::MixColor(const ColorRGBA& c) {
  MixFloat(c.r);
  MixFloat(c.g);
  MixFloat(c.b);
  MixFloat(c.a);
}

void ProbeCanvas::MixMatrix() {
  for (double v : {m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0}) Mix(Bits(v));
}

void ProbeCanvas::MixExactMatrix() {
  for (double v : {m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0}) MixInto(exactHash_, Bits(v));
}

void ProbeCanvas::SetView(float centerX, float centerY, float halfHeight) {
  viewBad_ = !(halfHeight > 0) || !Finite(halfHeight) || !Finite(centerX) || !Finite(centerY);
  view_ = Affine{};
  if (!viewBad_) {
    const double ppu = height_ / (2.0 * halfHeight);
    view_ = {ppu, 0, 0, -ppu, width_ * 0.5 - centerX * ppu, height_ * 0.5 + centerY * ppu};
  }
  Begin();
}

void ProbeCanvas::Begin() {
  m_ = view_;
  depth_ = 0;
  degenerateDepth_ = viewBad_ ? 0 : -1;
  lost_ = false;
  path_ = Box{};
  painted_ = Box{};
  reach_ = Box{};
  hash_ = exactHash_ = 0x84222325CBF29CE4ull;
  stroked_ = false;
  onlyPictures_ = true;
  turnCount_ = 0;
  pixelMargin_ = 1e9;
}

PixelRect ProbeCanvas::Pixels(const Box& box) const {
  if (lost_) return {0, 0, width_, height_};
  if (box.empty()) return {};
  // Far outside the screen every value is as good as the screen's edge.
  auto clampD = [](double v) { return v < -1e8 ? -1e8 : (v > 1e8 ? 1e8 : v); };
  return {static_cast<int>(std::floor(clampD(box.minX))), static_cast<int>(std::floor(clampD(box.minY))),
          static_cast<int>(std::ceil(clampD(box.maxX))) + 1, static_cast<int>(std::ceil(clampD(box.maxY))) + 1};
}

void ProbeCanvas::MarkDegenerate() {
  if (degenerateDepth_ < 0) degenerateDepth_ = depth_;
}

void ProbeCanvas::Save() {
  if (depth_ < kMaxDepth) stack_[static_cast<std::size_t>(depth_)] = m_;
  else lost_ = true;  // the transform cannot be followed any more
  ++depth_;
}

void ProbeCanvas::Restore() {
  if (depth_ == 0) return;  // the real canvas ignores an unbalanced restore too
  --depth_;
  if (depth_ < kMaxDepth) m_ = stack_[static_cast<std::size_t>(depth_)];
  if (degenerateDepth_ > depth_) degenerateDepth_ = -1;
}

void ProbeCanvas::Translate(float x, float y) {
  if (skipping()) return;
  if (!Finite(x) || !Finite(y)) return MarkDegenerate();
  m_.x0 += m_.xx * x + m_.xy * y;
  m_.y0 += m_.yx * x + m_.yy * y;
}

void ProbeCanvas::Rotate(float degrees) {
  if (skipping()) return;
  if (!Finite(degrees)) return MarkDegenerate();
  // The parts of a figure share their angle: its cosine and sine are kept from the last turn.
  if (degrees != lastDegrees_) {
    const double a = degrees * kDegToRad;
    lastDegrees_ = degrees;
    lastCos_ = std::cos(a);
    lastSin_ = std::sin(a);
  }
  const double c = lastCos_, s = lastSin_;
  const Affine o = m_;
  m_.xx = o.xx * c + o.xy * s;
  m_.yx = o.yx * c + o.yy * s;
  m_.xy = -o.xx * s + o.xy * c;
  m_.yy = -o.yx * s + o.yy * c;
}

void ProbeCanvas::Scale(float sx, float sy) {
  if (skipping()) return;
  if (!Finite(sx) || !Finite(sy) || std::fabs(sx) < 1e-6f || std::fabs(sy) < 1e-6f) return MarkDegenerate();
  m_.xx *= sx;
  m_.yx *= sx;
  m_.xy *= sy;
  m_.yy *= sy;
}

void ProbeCanvas::AddPoint(double x, double y) { path_.Add(m_.xx * x + m_.xy * y + m_.x0, m_.yx * x + m_.yy * y + m_.y0); }

ProbeCanvas::Box ProbeCanvas::LocalRect(double x0, double y0, double x1, double y1) const {
  Box b;
  for (double px : {x0, x1})
    for (double py : {y0, y1}) b.Add(m_.xx * px + m_.xy * py + m_.x0, m_.yx * px + m_.yy * py + m_.y0);
  return b;
}

void ProbeCanvas::AddLocalRect(double x0, double y0, double x1, double y1, double pad) {
  const Box b = LocalRect(x0, y0, x1, y1);
  painted_.Add(b, pad);
  reach_.Add(b, pad);
}

double ProbeCanvas::DeviceScale() const {
  // (A bound for padding, not a measure that must match another to the bit.)
  return std::sqrt(std::max(m_.xx * m_.xx + m_.yx * m_.yx, m_.xy * m_.xy + m_.yy * m_.yy));
}

void ProbeCanvas::BeginPath() {
  path_ = Box{};
  Mix(1);
}

void ProbeCanvas::MoveTo(float x, float y) {
  if (skipping()) return;
  onlyPictures_ = false;
  Mix(2);
  MixFloat(x);
  MixFloat(y);
  MixMatrix();
  AddPoint(x, y);
}

void ProbeCanvas::LineTo(float x, float y) {
  if (skipping()) return;
  onlyPictures_ = false;
  Mix(3);
  MixFloat(x);
  MixFloat(y);
  MixMatrix();
  AddPoint(x, y);
}

void ProbeCanvas::Arc(float cx, float cy, float r, float startDeg, float endDeg) {
  if (skipping() || !(r > 0)) return;
  onlyPictures_ = false;
  Mix(4);
  for (float v : {cx, cy, r, startDeg, endDeg}) MixFloat(v);
  MixMatrix();
  // The whole circle: a little more than the arc, never less.
  for (double px : {cx - r, cx + r})
    for (double py : {cy - r, cy + r}) AddPoint(px, py);
}

void ProbeCanvas::ClosePath() {
  if (skipping()) return;
  Mix(5);
}

void ProbeCanvas::Paint(double pad) {
  onlyPictures_ = false;
  painted_.Add(path_, pad);
  reach_.Add(path_, pad);
}

void ProbeCanvas::Fill(const ColorRGBA& color) {
  if (!skipping()) {
    Mix(6);
    MixColor(color);
    Paint(kEdgePad);
  }
  BeginPath();
}

void ProbeCanvas::FillPreserve(const ColorRGBA& color) {
  if (skipping()) return;
  Mix(7);
  MixColor(color);
  Paint(kEdgePad);
}

void ProbeCanvas::Stroke(const ColorRGBA& color, float width) {
  if (!skipping() && width > 0) {
    Mix(8);
    MixColor(color);
    MixFloat(width);
    Paint(kMiterReach * width * DeviceScale() + kEdgePad);
    stroked_ = true;
  }
  BeginPath();
}

void ProbeCanvas::StrokePreserve(const ColorRGBA& color, float width) {
  if (skipping() || !(width > 0)) return;
  Mix(9);
  MixColor(color);
  MixFloat(width);
  Paint(kMiterReach * width * DeviceScale() + kEdgePad);
  stroked_ = true;
}

void ProbeCanvas::FillLinear(float x0, float y0, const ColorRGBA& c0, float x1, float y1, const ColorRGBA& c1) {
  if (!skipping()) {
    Mix(10);
    for (float v : {x0, y0, x1, y1}) MixFloat(v);
    MixColor(c0);
    MixColor(c1);
    MixMatrix();  // a gradient is placed in user space
    Paint(kEdgePad);
  }
  BeginPath();
}

void ProbeCanvas::FillRadial(float cx, float cy, float r0, const ColorRGBA& c0, float r1, const ColorRGBA& c1) {
  if (!skipping()) {
    Mix(11);
    for (float v : {cx, cy, r0, r1}) MixFloat(v);
    MixColor(c0);
    MixColor(c1);
    MixMatrix();
    Paint(kEdgePad);
  }
  BeginPath();
}

TextExtent ProbeCanvas::MeasureText(std::string_view text, const TextStyle& style) {
  // A canvas that cannot measure now answers an empty extent: then an estimate wider than the
  // widest DejaVu Sans glyph, on one line.
  TextExtent e = metrics_ ? metrics_->MeasureText(text, style) : TextExtent{};
  if (e.lines > 0 || text.empty()) return e;
  e.width = static_cast<float>(text.size()) * style.height * 1.1f;
  if (style.ellipsize && style.width > 0) e.width = std::min(e.width, style.width);
  e.lineHeight = e.height = 1.2f * style.height;
  e.ascent = 0.95f * style.height;
  e.lines = 1;
  e.estimate = true;
  return e;
}

void ProbeCanvas::DrawText(std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) {
  const float height = style.height;
  if (skipping() || text.empty() || !(height > 0) || !Finite(height)) return;
  onlyPictures_ = false;
  Mix(12);
  for (unsigned char ch : text) Mix(ch);
  for (float v : {x, y, height, style.width}) MixFloat(v);
  MixColor(color);
  Mix(static_cast<std::uint64_t>(style.align) * 2 + (style.bold ? 1 : 0));
  Mix(static_cast<std::uint64_t>(style.maxLines) * 2 + (style.ellipsize ? 1 : 0));
  MixMatrix();
  const TextExtent e = MeasureText(text, style);
  double left = x;
  if (style.align == TextAlign::Center) left = x - e.width * 0.5;
  if (style.align == TextAlign::Right) left = x - e.width;
  // The first baseline is at y and the world is y up: the block's top is its ascent above it;
  // ink may stand a little beyond the advance and the line box (accents, descenders).
  const double top = y + e.ascent + 0.2 * height;
  const double bottom = y + e.ascent - e.height - 0.2 * height;
  AddLocalRect(left - 0.2 * height, bottom, left + e.width + 0.2 * height, top, kEdgePad);
}

bool ProbeCanvas::DrawPicture(const Picture& picture, const std::function<void(Canvas&)>&) {
  if (skipping()) return true;
  if (!(picture.bounds.width > 0) || !(picture.bounds.height > 0)) return true;
  Mix(13);
  Mix(picture.key);
  for (float v : {picture.bounds.x, picture.bounds.y, picture.bounds.width, picture.bounds.height, picture.symmetry})
    MixFloat(v);
  Mix(static_cast<std::uint64_t>(picture.mode));
  MixColor(picture.color);
  // Drawn from paths (no picture to be had), the drawing follows the exact transform; a
  // recorded one is put down at its pose, which holds every pixel it paints.
  MixExactMatrix();
  const Rect& b = picture.bounds;
  const double extent = std::max(b.width, b.height) * DeviceScale();
  const Box local = LocalRect(b.x, b.y, b.x + b.width, b.y + b.height);
  // A picture recorded at a pose rounded to its turn step and 1 % of scale, padded by a pixel and
  // put down at a whole pixel, or a neighbouring angle standing in for it (a few degrees off),
  // or the paths themselves, stay inside this.
  // (A small drawing turns in larger steps, each moving it kTurnStepPixels at most.)
  reach_.Add(local, 3.0 + (0.02 + 0.02 * kStandInReach) * extent + (1 + kStandInReach) * kTurnStepPixels);

  const PicturePose pose =
      poser_.Pose({m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0}, picture.symmetry, PictureRadius(picture.bounds));
  if (pose.kind == PicturePose::Kind::Nothing) {
    onlyPictures_ = false;
    MixInto(hash_, 1);
    return true;
  }
  const PictureExtent e = pose.kind == PicturePose::Kind::Picture ? poser_.Extent(b, pose) : PictureExtent{};
  if (!e.fits || pose.nearEdge || turnCount_ == kMaxTurns) onlyPictures_ = false;
  if (turnCount_ < kMaxTurns)
    turns_[static_cast<std::size_t>(turnCount_++)] = {static_cast<float>(pose.turnDegrees),
                                                       static_cast<float>(pose.bucketDegrees * pose.buckets),
                                                       static_cast<float>(pose.bucketDegrees), pose.bucket};
  pixelMargin_ = std::min(pixelMargin_, pose.pixelMargin);
  if (!e.fits) {
    // Drawn from paths on every canvas.
    for (double v : {m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0}) MixInto(hash_, Bits(v));
    painted_.Add(local, 3.0 + 0.02 * extent);
    return true;
  }
  MixInto(hash_, 2);
  for (int v : {pose.bucket, pose.stepX, pose.stepY * 2 + (pose.mirrored ? 1 : 0)}) MixInto(hash_, static_cast<std::uint32_t>(v));
  MixInto(hash_, Bits(pose.pixelX));
  MixInto(hash_, Bits(pose.pixelY));
  // Close to a rounding edge another computation of the transform might round otherwise.
  if (pose.nearEdge)
    for (double v : {m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0}) MixInto(hash_, Bits(v));
  Box put;
  put.Add(pose.pixelX - e.originX, pose.pixelY - e.originY);
  put.Add(pose.pixelX - e.originX + e.width - 1, pose.pixelY - e.originY + e.height - 1);
  painted_.Add(put, 0);
  return true;
}

}  // namespace Engine
