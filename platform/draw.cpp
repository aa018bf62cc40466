#include "platform/draw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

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

// A parent's world pose, worked out once per pass for all its children, and whether anything
// below it can be seen: it and every object above it are active, and none of them is hidden
// by one of its components (a panel faded out).
struct ParentPose {
  std::uint64_t pass = 0;
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  bool shown = true;
};

// What the cameras and renderers of the scene are now. Kept between frames so the pass reuses
// its memory.
struct PassState {
  std::vector<DrawItem> items;
  // The renderers found shown (enabled, on active objects nothing hides) at shownVersion, each
  // with its transform (a component reaches it through its object: a read saved per renderer
  // and frame): the pass looks at only these until the scene's ShownVersion moves (most of a
  // game's renderers sit on panels it is not showing).
  std::vector<std::pair<Renderer*, const Transform*>> shown;
  std::uint64_t shownVersion = 0;
#ifndef NDEBUG
  std::vector<std::pair<Renderer*, const Transform*>> check;
#endif
  FlatMap<const Transform*, ParentPose> parents;
  std::uint64_t pass = 0;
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

// Whether the object is switched on itself and none of its components hides it.
bool ShownItself(const GameObject* go) {
  if (!go->activeSelf()) return false;
  if (!(go->componentTags() & Component::kMayHideTag)) return true;
  for (const auto& c : go->components())
    if (c->hidesObject()) return false;
  return true;
}

// Transform::WorldPose from the parent's pose kept for the pass (the parts of a figure share
// their chain of parents; nullptr for a root): each level is the parent's pose applied to the
// local one, in the same order, so the values are those of WorldPose to the last bit.
void PlacedUnder(const ParentPose* p, const Transform* t, Vec3& position, Quat& rotation, Vec3& scale) {
  if (!p) {
    position = t->localPosition();
    rotation = t->localRotation();
    scale = t->localScale();
    return;
  }
  position = p->position + p->rotation * Vec3::Scale(p->scale, t->localPosition());
  rotation = p->rotation * t->localRotation();
  scale = Vec3::Scale(p->scale, t->localScale());
}

// The kept pose of t's parent for this pass, worked out when missing; nullptr for a root.
const ParentPose* ParentOf(PassState& s, const Transform* t) {
  const Transform* parent = t->parent();
  if (!parent) return nullptr;
  const ParentPose* p = s.parents.Find(parent);
  if (p && p->pass == s.pass) return p;
  const ParentPose* above = ParentOf(s, parent);
  ParentPose made;
  made.pass = s.pass;
  PlacedUnder(above, parent, made.position, made.rotation, made.scale);
  made.shown = (!above || above->shown) && ShownItself(parent->gameObject());
  ParentPose& slot = s.parents[parent];  // (after the walk above, which may have grown the map)
  slot = made;
  return &slot;
}

// The renderers that draw: active and enabled, read through the parents kept for the pass; a
// renderer under a hidden panel draws nothing and is passed over.
void FindShown(PassState& s, std::span<Component* const> renderers,
               std::vector<std::pair<Renderer*, const Transform*>>& out) {
  out.clear();
  for (Component* c : renderers) {
    auto* r = static_cast<Renderer*>(c);
    if (!r || !r->enabledInScene() || !ShownItself(r->gameObject())) continue;
    const Transform* t = r->transform();
    const ParentPose* parent = ParentOf(s, t);
    if (parent && !parent->shown) continue;
    out.emplace_back(r, t);
  }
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
  // Poses kept from earlier passes are stale (and their transforms may be gone): a new pass
  // number tells them apart; the map is emptied once it outgrows the scene.
  ++s.pass;
  const std::span<Component* const> renderers = Scene::Registered(Registry::Renderer);
  if (s.parents.size() > 2 * renderers.size() + 1024) s.parents.Clear();
  if (s.shownVersion != Scene::ShownVersion()) {
    FindShown(s, renderers, s.shown);
    s.shownVersion = Scene::ShownVersion();
  } else {
#ifndef NDEBUG
    // Whatever changes what is shown moves the version: a change that did not would leave a
    // renderer drawn or missing until the next one.
    FindShown(s, renderers, s.check);
    assert(s.check == s.shown && "a change of what is shown did not move Scene::ShownVersion");
#endif
  }
  for (const auto& [r, t] : s.shown) {
    const ParentPose* parent = ParentOf(s, t);
    Vec3 pos, scale;
    Quat rotation;
    PlacedUnder(parent, t, pos, rotation, scale);
    DrawItem item{r, r->creationSequence(), r->GetInstanceID(), r->sortingOrder, pos, rotation.EulerZ(), {scale.x, scale.y}};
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

void SceneRedraw::Paint(Canvas& canvas, const DirtyRegion& region, std::size_t from, std::size_t to, Canvas* under) {
  PassState& s = State();
  canvas.SetView(s.cx, s.cy, s.halfH);
  canvas.TakeStandIn();
  canvas.TakeDirectDrawing();
  // One rectangle at a time: a clip of one box keeps Cairo on its fast paths (with several it
  // composites through a mask of their bounding box). The rectangles do not overlap, so each
  // pixel is painted once, as a whole repaint paints it.
  for (const PixelRect& rect : region.rects()) {
    if (!region.full()) canvas.SetClip(std::span<const PixelRect>(&rect, 1));
    if (!under || !canvas.CopyPixelsFrom(*under, rect)) canvas.Clear(s.mainCamera->backgroundColor);
    for (std::size_t i = from; i < to; ++i) {
      const DrawItem& item = s.items[i];
      if (!Object::IsAlive(item.id, item.renderer)) continue;
      Seen* seen = seen_.Find(item.id);
      if (!seen || !seen->bounds.Intersects(rect)) continue;
      Engine::Draw(canvas, item);
      const bool whole = region.full() || rect.Contains(seen->bounds);
      if (canvas.TakeStandIn()) {
        // Not the picture a later frame shows, and maybe a little larger: painted again next
        // time, over all it may have reached.
        seen->provisional = true;
        seen->bounds = seen->bounds.Union(seen->reach);
      }
      if (canvas.TakeDirectDrawing()) {
        // Its paths may hold strokes, which a clip may have cut: whole next time.
        seen->drewPaths = true;
        seen->bounds = seen->bounds.Union(seen->reach);
        if (!whole) seen->provisional = true;
      } else if (whole) {
        seen->drewPaths = false;  // all of it from pictures now, exact under any clip
      }
    }
  }
  canvas.ResetClip();
}

const DirtyRegion& SceneRedraw::Draw(Canvas& canvas, int width, int height, Canvas* base) {
  PassState& s = State();
  ++frame_;
  region_.Reset(width, height);
  baseRegion_.Reset(width, height);
  if (base && !canvas.CopyPixelsFrom(*base, PixelRect{})) base = nullptr;  // not a layer this canvas can use
  const bool haveCamera = Collect(s, width, height);

  // The view: everything else is measured against it.
  std::uint64_t view = Mix(0, static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
  if (haveCamera) {
    const ColorRGBA bg = s.mainCamera->backgroundColor;
    for (float v : {s.cx, s.cy, s.halfH, bg.r, bg.g, bg.b, bg.a}) view = Mix(view, FloatBits(v));
  } else {
    view = Mix(view, 1);
  }
  const bool whole = alwaysWhole_ || !valid_ || view != viewKey_ || base != lastBase_;
  viewKey_ = view;
  valid_ = true;
  lastBase_ = base;

  // Measure every renderer in view against what it drew last time.
  const PixelRect screen{0, 0, width, height};
  probe_.metrics(&canvas);
  probe_.screen(width, height);
  probe_.SetView(s.cx, s.cy, s.halfH);
  measured_ = 0;
  measures_.clear();
  std::size_t split = s.items.size();  // the first renderer that changed lately: the layer starts there
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const DrawItem& item = s.items[i];
    Measure m;
    if (!Object::IsAlive(item.id, item.renderer)) {
      measures_.push_back(m);
      continue;
    }
    probe_.Begin();
    Engine::Draw(probe_, item);
    probe_.Mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.order)) << 32 | FloatBits(item.position.z));
    Seen& was = seen_[item.id];
    // Kept pictures are compared by the pose they are put down at; a renderer whose pixels on
    // the picture were (partly) drawn from paths in their place by the exact transform.
    const bool exact = was.drewPaths;
    const std::uint64_t hash = exact ? probe_.exactHash() : probe_.hash();
    const PixelRect reach = probe_.reach().Intersection(screen);
    const PixelRect bounds = exact ? reach : probe_.bounds().Intersection(screen);
    ++measured_;
    m.live = true;
    m.isNew = was.frame == 0;
    m.oldBounds = was.bounds;
    m.wasInBase = !m.isNew && was.inBase;
    m.changed = m.isNew || was.hash != hash || was.bounds != bounds || was.provisional || was.exact != exact;
    was.hash = hash;
    was.bounds = bounds;
    was.reach = reach;
    was.exact = exact;
    was.frame = frame_;
    was.provisional = false;
    was.pathStroked = probe_.stroked();
    if (m.changed) was.lastChange = frame_;
    if (split == s.items.size() && !bounds.empty() && frame_ - was.lastChange < kSettleFrames) split = i;
    measures_.push_back(m);
  }
  if (!base) split = 0;

  // Where the picture changes, and where the still layer below `split` does.
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const Measure& m = measures_[i];
    if (!m.live) continue;
    Seen* seen = seen_.Find(s.items[i].id);
    const bool inBase = i < split;
    if (m.changed) {
      if (!m.isNew) region_.Add(m.oldBounds);
      region_.Add(seen->bounds);
      if (m.wasInBase) baseRegion_.Add(m.oldBounds);
      if (inBase) baseRegion_.Add(seen->bounds);
    } else if (m.wasInBase != inBase) {
      baseRegion_.Add(seen->bounds);  // joins or leaves the layer: the picture stays
    }
    seen->inBase = inBase;
  }
  // Renderers that were drawn last time and are not now (destroyed, hidden, out of view).
  gone_.clear();
  seen_.ForEach([this](int id, Seen& v) {
    if (v.frame != frame_) {
      region_.Add(v.bounds);
      if (v.inBase) baseRegion_.Add(v.bounds);
      gone_.push_back(id);
    }
  });
  for (int id : gone_) seen_.Erase(id);
  if (whole) {
    region_.AddAll();
    baseRegion_.AddAll();
  }
  // What the layer repaints shows through; a stroking renderer the region only reaches into is
  // repainted whole (in its own layer), which may reach further ones: until none is cut.
  for (bool grew = true; grew;) {
    grew = false;
    for (const PixelRect& r : baseRegion_.rects()) region_.Add(r);
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      if (!measures_[i].live) continue;
      const Seen* seen = seen_.Find(s.items[i].id);
      if (!seen || !seen->stroked()) continue;
      DirtyRegion& layer = i < split ? baseRegion_ : region_;
      if (layer.full() || !layer.Intersects(seen->bounds) || layer.Contains(seen->bounds)) continue;
      layer.Add(seen->bounds);
      grew = true;
    }
  }
  if (region_.empty()) return region_;

  if (!haveCamera) {
    canvas.SetView(0, 0, 5);
    canvas.Clear({0, 0, 0, 1});
    return region_;
  }
  if (base && !baseRegion_.empty()) Paint(*base, baseRegion_, 0, split, nullptr);
  Paint(canvas, region_, split, s.items.size(), base);
  return region_;
}

}  // namespace Engine
