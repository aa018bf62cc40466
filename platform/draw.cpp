#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace Engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// One renderer to draw, with its place in the drawing order and its placement (48 bytes: a
// board of thousands of renderers keeps a list of them).
struct DrawItem {
  Renderer* renderer;
  std::uint64_t seq;
  int id;
  int order;
  Vec3 position;  // world; z orders renderers of equal sortingOrder
  float angle;    // world z rotation, degrees
  Vec2 scale;
};

// What the cameras and renderers of the scene are now. Kept between frames so the pass reuses
// its memory.
struct PassState {
  std::vector<DrawItem> items;
  Camera* mainCamera = nullptr;
  VirtualCamera* vcam = nullptr;
  // The view: world point at the centre, half height, half width (world units).
  float cx = 0, cy = 0, halfH = 5, halfW = 5;
};

PassState& State() {
  static PassState s;
  return s;
}

void FindCameras(PassState& s) {
  s.mainCamera = nullptr;
  s.vcam = nullptr;
  for (Component* c : Scene::Registered(Registry::Camera)) {
    auto* cam = static_cast<Camera*>(c);
    if (cam && cam->isMain && cam->isActiveAndEnabled()) {
      s.mainCamera = cam;
      break;
    }
  }
  for (Component* c : Scene::Registered(Registry::VirtualCamera)) {
    auto* v = static_cast<VirtualCamera*>(c);
    // Listed in creation order: >= lets the later of equal priorities win.
    if (v && v->isActiveAndEnabled() && (!s.vcam || v->priority >= s.vcam->priority)) s.vcam = v;
  }
}

void Place(PassState& s) {
  if (!s.mainCamera || !s.vcam) return;
  Transform* ct = s.mainCamera->transform();
  Vec3 target = s.vcam->transform()->position();
  target.z = ct->position().z;
  ct->position(target);
  s.mainCamera->orthographicSize = s.vcam->orthographicSize;
}

// Whether a renderer's declared bounds, placed like the canvas will place it, reach into the
// view. Renderers that declare none are always in view.
bool InView(const PassState& s, const DrawItem& item) {
  Rect b;
  if (!item.renderer->LocalBounds(b)) return true;
  const float c = std::cos(item.angle * kDegToRad), sn = std::sin(item.angle * kDegToRad);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (float lx : {b.x, b.x + b.width})
    for (float ly : {b.y, b.y + b.height}) {
      const float x = lx * item.scale.x, y = ly * item.scale.y;
      const float wx = item.position.x + c * x - sn * y, wy = item.position.y + sn * x + c * y;
      minX = std::min(minX, wx);
      maxX = std::max(maxX, wx);
      minY = std::min(minY, wy);
      maxY = std::max(maxY, wy);
    }
  // A pixel's worth of slack for anti-aliased edges.
  const float slack = s.halfH * 0.02f;
  return maxX >= s.cx - s.halfW - slack && minX <= s.cx + s.halfW + slack && maxY >= s.cy - s.halfH - slack &&
         minY <= s.cy + s.halfH + slack;
}

// Cameras, the view and the renderers to draw, sorted. Returns false without a main camera.
bool Collect(PassState& s, int width, int height) {
  s.items.clear();
  FindCameras(s);
  Place(s);
  if (!s.mainCamera) return false;
  const Vec3 cp = s.mainCamera->transform()->position();
  s.cx = cp.x;
  s.cy = cp.y;
  s.halfH = s.mainCamera->orthographicSize;
  s.halfW = height > 0 ? s.halfH * static_cast<float>(width) / static_cast<float>(height) : s.halfH;
  for (Component* c : Scene::Registered(Registry::Renderer)) {
    auto* r = static_cast<Renderer*>(c);
    if (!r || !r->isActiveAndEnabled()) continue;
    Transform* t = r->transform();
    const Vec3 pos = t->position();
    const Vec3 scale = t->lossyScale();
    DrawItem item{r, r->creationSequence(), r->GetInstanceID(), r->sortingOrder, pos, t->rotation().EulerAngles().z,
                  {scale.x, scale.y}};
    if (InView(s, item)) s.items.push_back(item);
  }
  std::sort(s.items.begin(), s.items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.position.z != b.position.z) return a.position.z > b.position.z;
    return a.seq < b.seq;
  });
  return true;
}

void Draw(Canvas& canvas, const DrawItem& item) {
  canvas.Save();
  canvas.Translate(item.position.x, item.position.y);
  if (item.angle != 0) canvas.Rotate(item.angle);
  if (item.scale.x != 1 || item.scale.y != 1) canvas.Scale(item.scale.x, item.scale.y);
  item.renderer->Draw(canvas);
  canvas.Restore();
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t FloatBits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

Camera* PlaceMainCamera() {
  PassState& s = State();
  FindCameras(s);
  Place(s);
  return s.mainCamera;
}

void DrawScene(Canvas& canvas, int width, int height) {
  PassState& s = State();
  if (!Collect(s, width, height)) {
    canvas.SetView(0, 0, 5);
    canvas.Clear({0, 0, 0, 1});
    return;
  }
  canvas.SetView(s.cx, s.cy, s.halfH);
  canvas.Clear(s.mainCamera->backgroundColor);
  for (const DrawItem& item : s.items) {
    // A renderer drawn earlier in this pass may have destroyed another one at once.
    if (!Object::IsAlive(item.id, item.renderer)) continue;
    Draw(canvas, item);
  }
}

const DirtyRegion& SceneRedraw::Draw(Canvas& canvas, int width, int height) {
  PassState& s = State();
  ++frame_;
  region_.Reset(width, height);
  const bool haveCamera = Collect(s, width, height);

  // The view: everything else is measured against it.
  std::uint64_t view = Mix(0, static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
  if (haveCamera) {
    const ColorRGBA bg = s.mainCamera->backgroundColor;
    for (float v : {s.cx, s.cy, s.halfH, bg.r, bg.g, bg.b, bg.a}) view = Mix(view, FloatBits(v));
  } else {
    view = Mix(view, 1);
  }
  const bool whole = alwaysWhole_ || !valid_ || view != viewKey_;
  viewKey_ = view;
  valid_ = true;

  // Measure every renderer in view; what differs from last time marks its old and new pixels.
  const PixelRect screen{0, 0, width, height};
  probe_.metrics(&canvas);
  probe_.screen(width, height);
  probe_.SetView(s.cx, s.cy, s.halfH);
  measured_ = 0;
  for (const DrawItem& item : s.items) {
    if (!Object::IsAlive(item.id, item.renderer)) continue;
    probe_.Begin();
    Engine::Draw(probe_, item);
    probe_.Mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.order)) << 32 | FloatBits(item.position.z));
    const std::uint64_t hash = probe_.hash();
    const PixelRect bounds = probe_.bounds().Intersection(screen);
    ++measured_;
    Seen& was = seen_[item.id];
    const bool isNew = was.frame == 0;
    if (isNew || was.hash != hash || was.bounds != bounds || was.provisional) {
      if (!isNew) region_.Add(was.bounds);
      region_.Add(bounds);
    }
    // Once drawn from paths in place of a picture it is treated as stroking until it changes.
    const bool direct = !isNew && was.hash == hash && was.stroked;
    was = Seen{hash, bounds, frame_, false, probe_.stroked() || direct};
  }
  // Renderers that were drawn last time and are not now (destroyed, hidden, out of view).
  gone_.clear();
  seen_.ForEach([this](int id, Seen& v) {
    if (v.frame != frame_) {
      region_.Add(v.bounds);
      gone_.push_back(id);
    }
  });
  for (int id : gone_) seen_.Erase(id);
  if (whole) region_.AddAll();
  if (region_.empty()) return region_;
  // A stroking renderer the region only reaches into is repainted whole; that may reach
  // further ones, so until none is left cut.
  for (bool grew = !region_.full(); grew && !region_.full();) {
    grew = false;
    for (const DrawItem& item : s.items) {
      const Seen* seen = seen_.Find(item.id);
      if (!seen || !seen->stroked || !region_.Intersects(seen->bounds) || region_.Contains(seen->bounds)) continue;
      region_.Add(seen->bounds);
      grew = true;
    }
  }

  if (!haveCamera) {
    canvas.SetView(0, 0, 5);
    canvas.Clear({0, 0, 0, 1});
    return region_;
  }
  canvas.SetView(s.cx, s.cy, s.halfH);
  canvas.TakeStandIn();
  canvas.TakeDirectDrawing();
  // One rectangle at a time: a clip of one box keeps Cairo on its fast paths (with several it
  // composites through a mask of their bounding box). The rectangles do not overlap, so each
  // pixel is painted once, as a whole repaint paints it.
  for (const PixelRect& rect : region_.rects()) {
    if (!region_.full()) canvas.SetClip(std::span<const PixelRect>(&rect, 1));
    canvas.Clear(s.mainCamera->backgroundColor);
    for (const DrawItem& item : s.items) {
      if (!Object::IsAlive(item.id, item.renderer)) continue;
      Seen* seen = seen_.Find(item.id);
      if (!seen || !seen->bounds.Intersects(rect)) continue;
      Engine::Draw(canvas, item);
      if (canvas.TakeStandIn()) seen->provisional = true;
      if (canvas.TakeDirectDrawing()) {
        // Its paths may hold strokes, which a clip may have cut: whole next time.
        seen->stroked = true;
        if (!region_.Contains(seen->bounds)) seen->provisional = true;
      }
    }
  }
  canvas.ResetClip();
  return region_;
}

}  // namespace Engine
