// SPDX-License-Identifier: MIT
#include "platform/picture_pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kAngleStep = 1.0;  // degrees
const double kScaleStepLog = std::log(1.01);

// Below these distances from a rounding edge (in the rounded quantity's own units) another
// computation of the same transform may land on the other side: the transforms of one drawing
// computed two ways differ by far less.
constexpr double kEdge = 1e-6;

// Whether v lies within kEdge of a half-way point (where rounding to the nearest whole flips).
bool NearHalf(double v) {
  if (!(std::fabs(v) < 1e12)) return true;
  const double f = v - std::floor(v);
  return std::fabs(f - 0.5) < kEdge;
}
bool NearThreshold(double v, double threshold) { return std::fabs(v - threshold) < kEdge * std::max(threshold, 1e-6); }
}  // namespace

namespace {
// The whole-pixel place of the local origin.
void Place(const DeviceTransform& m, PicturePose& p) {
  if (NearHalf(m.x0) || NearHalf(m.y0)) p.nearEdge = true;
  p.pixelX = std::round(m.x0);
  p.pixelY = std::round(m.y0);
  p.pixelMargin = 0.5 - std::max(std::fabs(m.x0 - p.pixelX), std::fabs(m.y0 - p.pixelY));
}
}  // namespace

namespace {
std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
std::uint64_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
std::size_t Slot(std::uint64_t h, std::size_t slots) { return static_cast<std::size_t>((h ^ (h >> 29)) * 0x9E3779B97F4A7C15ull >> 40) % slots; }
}  // namespace

PicturePose PicturePoser::Pose(const DeviceTransform& m, float symmetry, float radius) {
  const double linear[4] = {m.xx, m.yx, m.xy, m.yy};
  std::uint64_t h = Bits(symmetry) ^ Bits(radius) << 32;
  for (double v : linear) h = (h ^ Bits(v)) * 0x100000001B3ull;
  PoseSlot& slot = poses_[Slot(h, kSlots)];
  if (!std::equal(linear, linear + 4, slot.linear) || symmetry != slot.symmetry || radius != slot.radius) {
    std::copy(linear, linear + 4, slot.linear);
    slot.symmetry = symmetry;
    slot.radius = radius;
    slot.pose = PoseOf({m.xx, m.yx, m.xy, m.yy, 0, 0}, symmetry, radius);
  }
  PicturePose p = slot.pose;
  if (p.kind == PicturePose::Kind::Picture) Place(m, p);
  return p;
}

PictureExtent PicturePoser::Extent(const Rect& bounds, const PicturePose& pose) {
  std::uint64_t h = Bits(pose.bucketDegrees);
  for (float v : {bounds.x, bounds.y, bounds.width, bounds.height}) h = (h ^ Bits(v)) * 0x100000001B3ull;
  for (int v : {pose.bucket, pose.buckets, pose.stepX, pose.stepY, pose.mirrored ? 1 : 0})
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
  ExtentSlot& slot = extents_[Slot(h, kSlots)];
  const PicturePose& q = slot.pose;
  if (!(bounds == slot.bounds) || pose.bucket != q.bucket || pose.buckets != q.buckets ||
      pose.bucketDegrees != q.bucketDegrees || pose.stepX != q.stepX || pose.stepY != q.stepY ||
      pose.mirrored != q.mirrored) {
    slot.bounds = bounds;
    slot.pose = pose;
    slot.extent = ExtentOf(bounds, pose);
  }
  return slot.extent;
}

float PictureRadius(const Rect& b) {
  const float x = std::max(std::fabs(b.x), std::fabs(b.x + b.width)), y = std::max(std::fabs(b.y), std::fabs(b.y + b.height));
  return std::sqrt(x * x + y * y);
}

PicturePose PoseOf(const DeviceTransform& m, float symmetry, float radius) {
  PicturePose p;
  // The transform as rotation x scale: x' = R(theta) diag(sx, sy) x (+ shear, which pictures
  // cannot follow).
  const double sx = std::hypot(m.xx, m.yx);
  if (NearThreshold(sx, 1e-6)) p.nearEdge = true;
  if (sx < 1e-6) return p;
  const double theta = std::atan2(m.yx, m.xx);
  const double c = std::cos(theta), s = std::sin(theta);
  const double sy = -s * m.xy + c * m.yy;
  const double shear = c * m.xy + s * m.yy;
  if (NearThreshold(std::fabs(sy), 1e-6)) p.nearEdge = true;
  if (std::fabs(sy) < 1e-6) return p;
  const double shearLimit = 0.01 * std::max(sx, std::fabs(sy));
  if (NearThreshold(std::fabs(shear), shearLimit)) p.nearEdge = true;
  if (std::fabs(shear) > shearLimit) {
    p.kind = PicturePose::Kind::Paths;
    return p;
  }
  p.kind = PicturePose::Kind::Picture;

  const double logX = std::log(std::fabs(sx)) / kScaleStepLog, logY = std::log(std::fabs(sy)) / kScaleStepLog;
  if (NearHalf(logX) || NearHalf(logY)) p.nearEdge = true;
  p.stepX = static_cast<int>(std::lround(logX));
  p.stepY = static_cast<int>(std::lround(logY));
  p.mirrored = sy < 0;
  // A turn by the symmetry angle maps the drawing onto itself only when the scale is the same
  // on both axes.
  double period = 360.0;
  if (p.stepX == p.stepY && symmetry > 0 && symmetry < 360) period = symmetry;
  // The step: 1 degree, or as much as moves the farthest point kTurnStepPixels.
  double step = kAngleStep;
  // (Of the stepped scale: within a scale step the turn steps stay.)
  const double reach = radius * std::pow(1.01, std::max(p.stepX, p.stepY));
  if (reach > 0 && kTurnStepPixels / reach / kDegToRad > step)
    step = std::min(kMaxTurnStepDegrees, kTurnStepPixels / reach / kDegToRad);
  p.buckets = std::max(1, static_cast<int>(std::lround(period / step)));
  p.bucketDegrees = period / p.buckets;
  double deg = std::fmod(theta / kDegToRad, period);
  if (deg < 0) deg += period;
  if (NearHalf(deg / p.bucketDegrees)) p.nearEdge = true;
  p.bucket = static_cast<int>(std::lround(deg / p.bucketDegrees)) % p.buckets;
  p.turnDegrees = deg;

  Place(m, p);
  return p;
}

void PicturePose::RecordingLinear(double out[4]) const {
  const double qa = bucket * bucketDegrees * kDegToRad;
  const double qx = std::pow(1.01, stepX);
  const double qy = std::pow(1.01, stepY) * (mirrored ? -1 : 1);
  const double qc = std::cos(qa), qs = std::sin(qa);
  out[0] = qc * qx;   // xx
  out[1] = qs * qx;   // yx
  out[2] = -qs * qy;  // xy
  out[3] = qc * qy;   // yy
}

PictureExtent ExtentOf(const Rect& b, const PicturePose& pose) {
  double l[4];
  pose.RecordingLinear(l);
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (double px : {static_cast<double>(b.x), static_cast<double>(b.x + b.width)})
    for (double py : {static_cast<double>(b.y), static_cast<double>(b.y + b.height)}) {
      const double dx = l[0] * px + l[2] * py, dy = l[1] * px + l[3] * py;
      minX = std::min(minX, dx);
      maxX = std::max(maxX, dx);
      minY = std::min(minY, dy);
      maxY = std::max(maxY, dy);
    }
  // A pixel of room on every side for the anti-aliased edge.
  PictureExtent e;
  if (!(std::max({-minX, -minY, maxX, maxY}) < 1e7)) return e;  // far too large (or not finite)
  e.originX = 1 - static_cast<int>(std::floor(minX));
  e.originY = 1 - static_cast<int>(std::floor(minY));
  e.width = static_cast<int>(std::ceil(maxX)) + e.originX + 1;
  e.height = static_cast<int>(std::ceil(maxY)) + e.originY + 1;
  e.fits = e.width > 0 && e.height > 0 && e.width <= kMaxPictureSide && e.height <= kMaxPictureSide;
  return e;
}

}  // namespace Engine
