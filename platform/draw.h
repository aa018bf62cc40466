// SPDX-License-Identifier: MIT
// The draw pass: paints the scene through the main camera on any Canvas, whole or only where it
// changed.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/draw_marks.h"
#include "platform/flat_map.h"
#include "platform/math.h"
#include "platform/pixel_region.h"
#include "platform/probe_canvas.h"

namespace Engine {

class Canvas;
class Camera;
class Renderer;
class Transform;
struct PassState;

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

// Draws only what changed, visiting only what changed. Renderers and transforms say when they
// change (Renderer::Changed, Transform's setters: platform/draw_marks.h); each call measures on a
// probe canvas only the renderers that changed, moved, appeared or were painted with a stand-in
// (what each draws and which pixels it can touch), compares that with what it drew before, and
// repaints only the region where something appeared, vanished or changed: the background and
// every renderer reaching into the region, in drawing order, clipped to it. The drawing order is
// kept between calls and patched where renderers came, went or changed their place in it; the
// renderers reaching into a rectangle are found through a grid of the screen. The canvas must
// still hold the picture of the previous call; the result is then the same picture, pixel for
// pixel, as DrawScene would paint. Nothing changed: nothing is measured and nothing is painted.
// A debug build measures every other renderer too, every call, and fails when one of them draws
// otherwise than it was measured (a change nobody announced), or the kept order or the renderers
// found shown are not what a full search finds.
//
// A different view (camera pose or size, screen size, background colour), marks lost (see
// DrawMarks::Reader) or Invalidate() measure and repaint everything. A renderer drawn with a
// stand-in picture (Canvas::TakeStandIn) is painted again at the next call. A renderer that
// strokes paths itself is repainted whole or not at all: Cairo outlines a stroke a little
// differently where a clip cuts it (fills, text and pictures are exact at any clip). Allocates
// nothing once its buffers have grown.
class SceneRedraw {
 public:
  SceneRedraw() = default;
  SceneRedraw(const SceneRedraw&) = delete;
  SceneRedraw& operator=(const SceneRedraw&) = delete;

  // Paints what changed on `canvas` (width x height pixels); returns the region painted.
  //
  // With `base` (a second canvas of the same size, kept for this object) the renderers that
  // have not changed for a while and come first in the drawing order (the background, the
  // tiles, the plates under the wheels) are kept painted there as a still layer; a changed
  // region of the picture is then a copy of that layer plus the renderers above it.
  const DirtyRegion& Draw(Canvas& canvas, int width, int height, Canvas* base = nullptr);
  // The next Draw paints everything (the canvas lost its picture, or pixels are drawn another
  // way from now on).
  // (Until then it stops reading the marks: a target that does not draw costs nothing.)
  void Invalidate() {
    valid_ = false;
    reader_.Stop();
  }
  // Repaints everything at every call (the debug switch that compares with a full redraw).
  void alwaysWhole(bool on) { alwaysWhole_ = on; }
  bool alwaysWhole() const { return alwaysWhole_; }
  const DirtyRegion& lastRegion() const { return region_; }
  // Renderers measured by the last Draw (in view, and visited: changed, moved or new).
  int measured() const { return measured_; }
  // Renderers in the kept drawing order (shown, in view or not).
  int kept() const { return static_cast<int>(order_.size()); }

 private:
  // A renderer is part of the still layer once it has not changed for this many frames.
  static constexpr std::uint64_t kSettleFrames = 30;
  // Renderers that changed lately may stay in the still layer while their pixels together are
  // at most the screen's area over kStillChangeShare, where each renderer more kept in the layer
  // is worth this many of their pixels (Split).
  static constexpr std::int64_t kStillChangeShare = 16;
  static constexpr double kStillPixelsPerRenderer = 64;
  // At most this many of them stay in the layer.
  static constexpr std::size_t kStillChangingMost = 64;
  // The side of a cell of the grid that finds the renderers in a rectangle, pixels.
  static constexpr int kCell = 32;
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  // One shown renderer: its place in the drawing order, its placement, and what it drew.
  struct Entry {
    Renderer* renderer = nullptr;
    const Transform* transform = nullptr;
    int id = 0;  // 0: a free slot
    int order = 0;
    std::uint64_t seq = 0;
    Vec3 position;  // world; z orders renderers of equal sortingOrder
    float angle = 0;
    Vec2 scale{1, 1};
    std::uint32_t index = 0;  // in order_
    std::uint32_t nextOnTransform = kNoSlot;  // another renderer of the same object
    std::uint64_t hash = 0;
    PixelRect bounds;  // what it paints (the region of a change)
    PixelRect reach;   // what it may paint drawn from paths or with a stand-in
    PixelRect cells;   // the grid cells it is listed in (cell units)
    // Where it was measured, and how far it may turn (degrees) or its pictures move (pixels)
    // from there with every kept picture at its pose (rigid: it drew only such pictures).
    Vec3 measuredAt;
    Vec2 measuredScale;
    float measuredAngle = 0;
    std::array<ProbeCanvas::Turn, ProbeCanvas::kMaxTurns> turns{};
    int turnCount = 0;
    float pixelMargin = 0;
    bool rigid = false;
    bool skipped = false;  // visited this frame without a measure (it moved within its margins)
    // Its parent's world pose, kept while nothing above its own transform moves (a wheel turns
    // under a gear that stays); `keptParent` is the parent it was worked out for.
    const Transform* keptParent = nullptr;
    Vec3 parentPosition;
    Quat parentRotation;
    Vec3 parentScale;
    bool parentKeptNow = false;  // this frame's placement used the kept pose
    std::uint64_t lastChange = 0;  // last frame its drawing changed
    std::uint64_t visited = 0;     // last frame it was visited
    std::uint64_t shown = 0;       // last search that found it shown
    std::uint64_t query = 0;       // last grid query that met it
    bool inView = false;
    bool measured = false;     // bounds and hash hold its measure (in view since)
    bool provisional = false;  // painted with a stand-in: paint again
    bool pathStroked = false;  // strokes paths itself (see Draw)
    // Some of its pixels on the picture were drawn from paths in place of a kept picture (the
    // canvas had none to give then): until it is painted whole again from pictures it is
    // treated as a renderer that strokes.
    bool drewPaths = false;
    bool exact = false;       // measured by the exact transform (drewPaths)
    bool inBase = false;      // painted into the still layer
    bool recent = false;      // listed in recent_
    bool listedStroked = false;  // listed in stroked_
    bool reorder = false;     // its place in the order is to be found again
    bool Stroked() const { return pathStroked || drewPaths; }
    bool Painted() const { return inView && measured; }
  };
  struct SlotRef {
    std::uint32_t slot;
    int id;
  };
  void SyncShown(PassState& s);
  // `marked`: it may draw otherwise (not only moved); `above`: a transform above its own moved.
  void Visit(PassState& s, std::uint32_t slot, bool marked, bool above = true);
  void VisitId(PassState& s, int id, bool marked);
  void Gone(std::uint32_t slot);
  void Reorder();
  std::uint32_t Split(bool haveBase, std::uint32_t oldSplit);
  void Regrid(std::uint32_t slot);
  void CompactCell(std::vector<std::uint32_t>& cell, int cx, int cy);
  void RebuildGrid(int width, int height);
  void Revisit(std::uint32_t slot);
  // The places in the order, in [from, to), of the renderers painted into `rect`, ascending.
  void Find(const PixelRect& rect, std::uint32_t from, std::uint32_t to, bool wholeScreen);
  // Paints items [from, to) of the draw order into the region of `canvas`, over the pixels of
  // `under` (or the background).
  void Paint(PassState& s, Canvas& canvas, const DirtyRegion& region, std::uint32_t from, std::uint32_t to, Canvas* under);
#ifndef NDEBUG
  void Check(PassState& s);
#endif

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> order_;     // slots in drawing order
  FlatMap<int, std::uint32_t> byId_;     // renderer instance id -> slot
  FlatMap<const Transform*, std::uint32_t> byTransform_;  // -> the first of its renderers
  std::vector<SlotRef> toVisit_;         // this call's: new, revisited
  std::vector<SlotRef> revisit_;         // the next call's
  std::vector<SlotRef> recent_;          // changed within kSettleFrames
  std::vector<SlotRef> stroked_;         // stroke paths themselves (or drew paths)
  std::vector<std::uint32_t> reordered_;  // slots to put in place again
  std::vector<std::uint32_t> merged_;     // Reorder's scratch
  std::vector<std::uint32_t> recentPlaces_;  // Split's: the places of those that changed lately
  std::vector<DrawMarks::Mark> marks_;
  std::vector<const Transform*> walk_;
  std::vector<std::pair<Renderer*, const Transform*>> found_;
  std::vector<std::uint32_t> candidates_;
  std::vector<std::vector<std::uint32_t>> grid_;
  int gridW_ = 0, gridH_ = 0;  // cells
  int width_ = 0, height_ = 0;
  std::size_t gridListed_ = 0, gridGarbage_ = 0;
  std::uint64_t queries_ = 0;
  std::uint64_t searches_ = 0;
  std::uint64_t shownVersion_ = 0;
  std::uint32_t split_ = 0;
  bool orderDirty_ = false;  // Reorder has work
  bool reindexed_ = false;   // the order was patched this call (Split looks at every renderer)
  DrawMarks::Reader reader_;
  ProbeCanvas probe_;
  DirtyRegion region_;      // what the picture repaints
  DirtyRegion baseRegion_;  // what the still layer repaints: its changes, then those that joined or left it
  DirtyRegion layerRegion_;
  const Canvas* lastBase_ = nullptr;
  std::uint64_t viewKey_ = 0;
  std::uint64_t frame_ = 0;
  int measured_ = 0;
  bool valid_ = false;
  bool alwaysWhole_ = false;
};

}  // namespace Engine
