// SPDX-License-Identifier: MIT
// Where and how a kept picture is put down (Canvas::DrawPicture on a canvas that keeps them):
// the device transform reduced to a rotation in steps of 1 degree, or more for a small drawing
// (a step moves its farthest point kTurnStepPixels at most: a wheel a few pixels wide turns in
// steps of several degrees, which look the same and change its picture less often), folded by
// the drawing's symmetry, a scale in 1 % steps per axis and a whole-pixel place for the local
// origin. The
// canvas records and composites by this pose, and the draw pass's probe compares poses: two
// equal poses of one picture put down the same pixels, however the exact transforms differ.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/math.h"

namespace Engine {

// A user-to-device transform: device x = xx * x + xy * y + x0, device y = yx * x + yy * y + y0.
struct DeviceTransform {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
};

struct PicturePose {
  enum class Kind : std::uint8_t {
    Nothing,  // the transform collapses the drawing: nothing is painted
    Paths,    // a shear a picture cannot follow: the drawing is made from paths instead
    Picture,
  };
  Kind kind = Kind::Nothing;
  int bucket = 0;    // rotation step within the period
  int buckets = 1;   // steps in the period
  double bucketDegrees = 1;
  int stepX = 0;     // scale steps of 1 %
  int stepY = 0;
  bool mirrored = false;  // the y axis is flipped (a negative y scale)
  double pixelX = 0;      // the device pixel the local origin is put on
  double pixelY = 0;
  // Some value lay so close to a rounding edge that another computation of the same transform
  // (the probe's, say) might round it the other way: compare exact transforms then.
  bool nearEdge = false;
  // The turn within the period (degrees), and how far the origin may move (device pixels)
  // before the whole pixel changes.
  double turnDegrees = 0;
  double pixelMargin = 0;

  // The linear part the picture is recorded with: rotation by the bucket's angle times the
  // stepped scales (xx, yx, xy, yy).
  void RecordingLinear(double out[4]) const;
};

// The pose of a drawing with this symmetry (Picture::symmetry) and local radius (the distance
// of its bounds' farthest corner from the origin: PictureRadius; 0 for 1 degree steps) under `m`.
PicturePose PoseOf(const DeviceTransform& m, float symmetry, float radius = 0);
float PictureRadius(const Rect& bounds);
// How far a turn step may move a drawing's farthest point, pixels, and the largest step.
inline constexpr double kTurnStepPixels = 1.0;
inline constexpr double kMaxTurnStepDegrees = 10;

// The pixels of a picture of local `bounds` recorded at `pose`: its size and the pixel of it
// where the local origin lies. `fits` is false when it is too large to keep.
struct PictureExtent {
  int originX = 0;
  int originY = 0;
  int width = 0;
  int height = 0;
  bool fits = false;
};
PictureExtent ExtentOf(const Rect& bounds, const PicturePose& pose);

// PoseOf and ExtentOf with recent answers kept: the pictures of one renderer (and the tiles
// of a board, the parts of a figure) share the linear part of their transform, most renderers
// keep theirs from frame to frame, and the rotation and scale steps cost a few logarithms and
// angles. A small table of each, a slot per hash of the question (a later question with the
// same hash takes the slot).
class PicturePoser {
 public:
  PicturePose Pose(const DeviceTransform& m, float symmetry, float radius = 0);
  PictureExtent Extent(const Rect& bounds, const PicturePose& pose);

 private:
  static constexpr std::size_t kSlots = 32;
  struct PoseSlot {
    double linear[4] = {0, 0, 0, 0};
    float symmetry = -1;
    float radius = -1;
    PicturePose pose;
  };
  struct ExtentSlot {
    Rect bounds{0, 0, -1, -1};
    PicturePose pose;
    PictureExtent extent;
  };
  PoseSlot poses_[kSlots];
  ExtentSlot extents_[kSlots];
};

// The largest side of a kept picture, in pixels.
inline constexpr int kMaxPictureSide = 2048;
// A picture missing at one rotation step may be stood in for by one at most this many steps
// away (while a canvas's recording budget is spent).
inline constexpr int kStandInReach = 4;

}  // namespace Engine
