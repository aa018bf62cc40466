// The draw pass: paints the scene through the main camera on any Canvas, whole or only where it
// changed.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/flat_map.h"
#include "platform/math.h"
#include "platform/pixel_region.h"
#include "platform/probe_canvas.h"

namespace Engine {

class Canvas;
class Camera;
class Renderer;

// Places the main camera from the enabled virtual camera with the highest priority (ties: the
// one created last): its world x, y and its orthographicSize; z stays. Without an enabled
// virtual camera the main camera keeps its pose. Returns the main camera, or nullptr.
Camera* PlaceMainCamera();

// Draws one whole picture of width x height pixels: places the main camera (PlaceMainCamera),
// sets the canvas's view to it and clears to its backgroundColor, then draws every active,
// enabled Renderer ordered by sortingOrder (ascending), world z (descending: farther first) and
// creation order, each inside Save/Restore with the canvas placed at the renderer's world
// position, z rotation and scale. Renderers whose declared bounds (Renderer::LocalBounds) lie
// outside the view are skipped. Without a main camera the picture is black. Allocates nothing
// once its buffers have grown to the scene's size.
void DrawScene(Canvas& canvas, int width, int height);

// Draws only what changed. Each call first measures every renderer in view on a probe canvas
// (what it draws and which pixels it can touch), compares that with the previous call, and
// repaints only the region where something appeared, vanished or changed: the background and
// every renderer reaching into the region, in drawing order, clipped to it. The canvas must
// still hold the picture of the previous call; the result is then the same picture, pixel for
// pixel, as DrawScene would paint. Nothing changed: nothing is painted.
//
// A different view (camera pose or size, screen size, background colour) or Invalidate()
// repaints everything. A renderer drawn with a stand-in picture (Canvas::TakeStandIn) is
// painted again at the next call. A renderer that strokes paths itself is repainted whole or
// not at all: Cairo outlines a stroke a little differently where a clip cuts it (fills, text
// and pictures are exact at any clip). Allocates nothing once its buffers have grown.
class SceneRedraw {
 public:
  // Paints what changed on `canvas` (width x height pixels); returns the region painted.
  //
  // With `base` (a second canvas of the same size, kept for this object) the renderers that
  // have not changed for a while and come first in the drawing order (the background, the
  // tiles, the plates under the wheels) are kept painted there as a still layer; a changed
  // region of the picture is then a copy of that layer plus the renderers above it.
  const DirtyRegion& Draw(Canvas& canvas, int width, int height, Canvas* base = nullptr);
  // The next Draw paints everything (the canvas lost its picture, or pixels are drawn another
  // way from now on).
  void Invalidate() { valid_ = false; }
  // Repaints everything at every call (the debug switch that compares with a full redraw).
  void alwaysWhole(bool on) { alwaysWhole_ = on; }
  bool alwaysWhole() const { return alwaysWhole_; }
  const DirtyRegion& lastRegion() const { return region_; }
  // Renderers measured by the last Draw (in view and active).
  int measured() const { return measured_; }

 private:
  // A renderer is part of the still layer once it has not changed for this many frames.
  static constexpr std::uint64_t kSettleFrames = 30;
  struct Seen {
    std::uint64_t hash = 0;
    PixelRect bounds;              // what it paints (the region of a change)
    PixelRect reach;               // what it may paint drawn from paths or with a stand-in
    std::uint64_t frame = 0;       // last measured
    std::uint64_t lastChange = 0;  // last frame its drawing changed
    bool provisional = false;      // painted with a stand-in: paint again
    bool pathStroked = false;      // strokes paths itself (see Draw)
    // Some of its pixels on the picture were drawn from paths in place of a kept picture (the
    // canvas had none to give then): until it is painted whole again from pictures it is
    // treated as a renderer that strokes.
    bool drewPaths = false;
    bool inBase = false;           // painted into the still layer
    bool exact = false;            // measured by the exact transform (drewPaths)
    bool stroked() const { return pathStroked || drewPaths; }
  };
  // One frame's measure of a renderer, beside the draw list.
  struct Measure {
    PixelRect oldBounds;
    bool live = false;
    bool isNew = false;
    bool changed = false;
    bool wasInBase = false;
  };
  // Paints items [from, to) of the draw list into the region of `canvas`, over the pixels of
  // `under` (or the background).
  void Paint(Canvas& canvas, const DirtyRegion& region, std::size_t from, std::size_t to, Canvas* under);

  FlatMap<int, Seen> seen_;  // by renderer instance id
  std::vector<int> gone_;
  std::vector<Measure> measures_;
  ProbeCanvas probe_;
  DirtyRegion region_;
  DirtyRegion baseRegion_;
  const Canvas* lastBase_ = nullptr;
  std::uint64_t viewKey_ = 0;
  std::uint64_t frame_ = 0;
  int measured_ = 0;
  bool valid_ = false;
  bool alwaysWhole_ = false;
};

}  // namespace Engine
