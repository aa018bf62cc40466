// SPDX-License-Identifier: MIT
#include "platform/draw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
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
}  // namespace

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

namespace {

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
  if (!item.renderer->LocalBoundsAt(b, item.angle, item.scale)) return true;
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
  item.renderer->DrawAt(canvas, item.angle, item.scale);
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

// ---------------------------------------------------------------- SceneRedraw

namespace {

// Drawn before: a lower sortingOrder, then a larger world z (farther), then created earlier.
template <class E>
bool DrawsBefore(const E& a, const E& b) {
  if (a.order != b.order) return a.order < b.order;
  if (a.position.z != b.position.z) return a.position.z > b.position.z;
  return a.seq < b.seq;
}

template <class E>
DrawItem ItemOf(const E& e) {
  return DrawItem{e.renderer, e.seq, e.id, e.order, e.position, e.angle, e.scale};
}

// The cells of a grid of `cell`-pixel squares that a rectangle of the screen touches.
PixelRect CellsOf(const PixelRect& r, const PixelRect& screen, int cell) {
  const PixelRect c = r.Intersection(screen);
  if (c.empty()) return {};
  return {c.x0 / cell, c.y0 / cell, (c.x1 - 1) / cell + 1, (c.y1 - 1) / cell + 1};
}

}  // namespace

void SceneRedraw::Revisit(std::uint32_t slot) {
  Entry& e = entries_[slot];
  revisit_.push_back({slot, e.id});
}

void SceneRedraw::RebuildGrid(int width, int height) {
  width_ = width;
  height_ = height;
  gridW_ = (width + kCell - 1) / kCell;
  gridH_ = (height + kCell - 1) / kCell;
  const std::size_t cells = static_cast<std::size_t>(std::max(0, gridW_)) * static_cast<std::size_t>(std::max(0, gridH_));
  if (grid_.size() < cells) grid_.resize(cells);
  for (auto& c : grid_) c.clear();
  gridListed_ = gridGarbage_ = 0;
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    entries_[slot].cells = {};
    if (entries_[slot].id != 0) Regrid(slot);
  }
}

// Drops from a cell the renderers that left it (and second listings of one): a cell full to
// its capacity is squeezed before it grows, so that it grows only with what it holds.
void SceneRedraw::CompactCell(std::vector<std::uint32_t>& cell, int cx, int cy) {
  const std::uint64_t q = ++queries_;
  const PixelRect at{cx, cy, cx + 1, cy + 1};
  std::size_t kept = 0;
  for (std::uint32_t slot : cell) {
    Entry& e = entries_[slot];
    if (e.id == 0 || e.query == q || e.cells.empty() || !e.cells.Contains(at)) continue;
    e.query = q;
    cell[kept++] = slot;
  }
  gridGarbage_ -= std::min(gridGarbage_, cell.size() - kept);
  cell.resize(kept);
}

// Lists the renderer in the cells its bounds touch now. The cells it left keep it until they
// are squeezed or the grid is built again (a query checks the bounds anyway, and meets each
// renderer once).
void SceneRedraw::Regrid(std::uint32_t slot) {
  Entry& e = entries_[slot];
  const PixelRect want = e.id != 0 && e.Painted() ? CellsOf(e.bounds, {0, 0, width_, height_}, kCell) : PixelRect{};
  if (want == e.cells) return;
  const PixelRect had = e.cells;
  e.cells = want;  // (before squeezing: the cells it joins keep it)
  for (int cy = want.y0; cy < want.y1; ++cy)
    for (int cx = want.x0; cx < want.x1; ++cx) {
      if (!had.empty() && had.Contains({cx, cy, cx + 1, cy + 1})) continue;
      auto& cell = grid_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(cx)];
      if (cell.size() == cell.capacity()) CompactCell(cell, cx, cy);
      cell.push_back(slot);
      ++gridListed_;
    }
  gridGarbage_ += static_cast<std::size_t>(had.area() - had.Intersection(want).area());
  if (gridGarbage_ > gridListed_ / 2 + 4096) RebuildGrid(width_, height_);
}

void SceneRedraw::Find(const PixelRect& rect, std::uint32_t from, std::uint32_t to, bool wholeScreen) {
  candidates_.clear();
  const PixelRect r = rect.Intersection({0, 0, width_, height_});
  if (r.empty() || from >= to) return;
  // A large rectangle meets most renderers: the order itself is the shorter walk.
  if (wholeScreen || r.area() * 4 > static_cast<std::int64_t>(width_) * height_) {
    for (std::uint32_t i = from; i < to; ++i) {
      const Entry& e = entries_[order_[i]];
      if (e.Painted() && e.bounds.Intersects(r)) candidates_.push_back(i);
    }
    return;
  }
  const std::uint64_t q = ++queries_;
  const PixelRect cells = CellsOf(r, {0, 0, width_, height_}, kCell);
  for (int cy = cells.y0; cy < cells.y1; ++cy)
    for (int cx = cells.x0; cx < cells.x1; ++cx)
      for (std::uint32_t slot : grid_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(cx)]) {
        Entry& e = entries_[slot];
        if (e.id == 0 || e.query == q) continue;
        e.query = q;
        if (e.Painted() && e.index >= from && e.index < to && e.bounds.Intersects(r)) candidates_.push_back(e.index);
      }
  std::sort(candidates_.begin(), candidates_.end());
}

// Which renderers are shown now: new ones get an entry (measured this call), those no longer
// shown go.
void SceneRedraw::SyncShown(PassState& s) {
  FindShown(s, Scene::Registered(Registry::Renderer), found_);
  const std::uint64_t search = ++searches_;
  for (const auto& [r, t] : found_) {
    const int id = r->GetInstanceID();
    std::uint32_t* at = byId_.Find(id);
    if (!at) {
      std::uint32_t slot;
      if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
      } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
      }
      Entry& e = entries_[slot];
      e = Entry{};
      e.renderer = r;
      e.transform = t;
      e.id = id;
      e.seq = r->creationSequence();
      e.reorder = true;
      reordered_.push_back(slot);
      orderDirty_ = true;
      e.shown = search;
      byId_[id] = slot;
      const std::uint32_t* first = byTransform_.Find(t);
      e.nextOnTransform = first ? *first : kNoSlot;
      byTransform_[t] = slot;
      toVisit_.push_back({slot, id});
      continue;
    }
    entries_[*at].shown = search;
  }
  for (std::uint32_t slot : order_) {
    const Entry& e = entries_[slot];
    if (e.id != 0 && e.shown != search) Gone(slot);
  }
}

void SceneRedraw::Gone(std::uint32_t slot) {
  Entry& e = entries_[slot];
  if (e.Painted()) {
    region_.Add(e.bounds);
    if (e.inBase) baseRegion_.Add(e.bounds);
  }
  byId_.Erase(e.id);
  if (std::uint32_t* first = byTransform_.Find(e.transform)) {
    if (*first == slot) {
      if (e.nextOnTransform == kNoSlot)
        byTransform_.Erase(e.transform);
      else
        *first = e.nextOnTransform;
    } else {
      for (std::uint32_t at = *first; at != kNoSlot; at = entries_[at].nextOnTransform)
        if (entries_[at].nextOnTransform == slot) {
          entries_[at].nextOnTransform = e.nextOnTransform;
          break;
        }
    }
  }
  gridGarbage_ += static_cast<std::size_t>(e.cells.area());
  e = Entry{};
  free_.push_back(slot);
  orderDirty_ = true;
}

void SceneRedraw::VisitId(PassState& s, int id, bool changed) {
  if (const std::uint32_t* slot = byId_.Find(id)) Visit(s, *slot, changed);
}

// Places and measures one renderer against what it drew before.
void SceneRedraw::Visit(PassState& s, std::uint32_t slot, bool marked, bool above) {
  Entry& e = entries_[slot];
  // (Visited already, unless only moved then and changed now, or placed under a kept parent
  // pose then and a transform above it moved too.)
  if (e.id == 0 || (e.visited == frame_ && !(marked && e.skipped) && !(above && e.parentKeptNow))) return;
  e.visited = frame_;
  e.skipped = false;
  // (A renderer destroyed since has moved the shown version: SyncShown let it go.)
  if (!Object::IsAlive(e.id, e.renderer)) return;
  const Transform* parentTransform = e.transform->parent();
  e.parentKeptNow = !above && parentTransform && parentTransform == e.keptParent;
  if (parentTransform && !e.parentKeptNow) {
    const ParentPose* p = ParentOf(s, e.transform);
    e.keptParent = parentTransform;
    e.parentPosition = p->position;
    e.parentRotation = p->rotation;
    e.parentScale = p->scale;
  }
  ParentPose kept;
  kept.position = e.parentPosition;
  kept.rotation = e.parentRotation;
  kept.scale = e.parentScale;
  Vec3 pos, scale;
  Quat rotation;
  PlacedUnder(parentTransform ? &kept : nullptr, e.transform, pos, rotation, scale);
  const int order = e.renderer->sortingOrder;
  if ((order != e.order || FloatBits(pos.z) != FloatBits(e.position.z)) && !e.reorder) {
    e.reorder = true;
    reordered_.push_back(slot);
    orderDirty_ = true;
  }
  e.order = order;
  e.position = pos;
  e.angle = rotation.EulerZ();
  e.scale = {scale.x, scale.y};
  const DrawItem item = ItemOf(e);
  const bool wasPainted = e.Painted();
  const PixelRect oldBounds = e.bounds;
  const bool wasInBase = wasPainted && e.inBase;
  const bool inView = InView(s, item);
  // Only moved, by less than takes any of its kept pictures to another pose: its pixels stay.
  if (!marked && inView && wasPainted && e.rigid && !e.provisional && !e.exact && !e.reorder &&
      FloatBits(scale.x) == FloatBits(e.measuredScale.x) && FloatBits(scale.y) == FloatBits(e.measuredScale.y) &&
      e.renderer->DrawsRigidly()) {
    float turn = std::fmod(e.angle - e.measuredAngle, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    const double ppu = probe_.pixelsPerUnit();
    // (Its pictures lie on its origin or at offsets fixed in the world: a turn about the
    // origin leaves their places as they were, only their rotation steps may change.)
    const double moved = ppu * std::hypot(static_cast<double>(pos.x) - e.measuredAt.x, static_cast<double>(pos.y) - e.measuredAt.y);
    bool keeps = moved + 1e-3 < e.pixelMargin;
    const float deviceTurn = probe_.DeviceTurn(turn);
    for (int i = 0; keeps && i < e.turnCount; ++i) keeps = e.turns[static_cast<std::size_t>(i)].Keeps(deviceTurn);
    if (keeps) {
      e.skipped = true;
      return;
    }
  }
  if (!inView) {
    if (wasPainted) {
      region_.Add(oldBounds);
      if (wasInBase) baseRegion_.Add(oldBounds);
    }
    e.inView = e.measured = e.provisional = e.inBase = false;
    e.bounds = e.reach = {};
    Regrid(slot);
    return;
  }
  e.inView = true;
  probe_.Begin();
  Engine::Draw(probe_, item);
  probe_.Mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.order)) << 32 | FloatBits(item.position.z));
  // Kept pictures are compared by the pose they are put down at; a renderer whose pixels on
  // the picture were (partly) drawn from paths in their place by the exact transform.
  const PixelRect screen{0, 0, width_, height_};
  const bool exact = e.drewPaths;
  const std::uint64_t hash = exact ? probe_.exactHash() : probe_.hash();
  const PixelRect reach = probe_.reach().Intersection(screen);
  const PixelRect bounds = exact ? reach : probe_.bounds().Intersection(screen);
  ++measured_;
  const bool isNew = !e.measured;
  const bool changed = isNew || e.hash != hash || e.bounds != bounds || e.provisional || e.exact != exact;
  e.hash = hash;
  e.bounds = bounds;
  e.reach = reach;
  e.exact = exact;
  e.measured = true;
  e.provisional = false;
  e.pathStroked = probe_.stroked();
  e.measuredAt = pos;
  e.measuredScale = {scale.x, scale.y};
  e.measuredAngle = e.angle;
  e.rigid = probe_.onlyPictures();
  e.turnCount = static_cast<int>(probe_.turns().size());
  std::copy(probe_.turns().begin(), probe_.turns().end(), e.turns.begin());
  e.pixelMargin = static_cast<float>(std::min(probe_.pixelMargin(), 1e6));
  if (e.Stroked() && !e.listedStroked) {
    e.listedStroked = true;
    stroked_.push_back({slot, e.id});
  }
  if (changed) {
    e.lastChange = frame_;
    if (!e.recent) {
      e.recent = true;
      recent_.push_back({slot, e.id});
    }
    if (!isNew) region_.Add(oldBounds);
    region_.Add(bounds);
    if (wasInBase) baseRegion_.Add(oldBounds);
    // It changed lately: it is drawn above the still layer now (Split).
    e.inBase = false;
  }
  Regrid(slot);
}

// Puts the renderers that came or changed their place where they belong in the order: the
// others keep theirs, so the order is what is left of it merged with the few put in again.
void SceneRedraw::Reorder() {
  if (!orderDirty_) return;
  orderDirty_ = false;
  std::erase_if(order_, [this](std::uint32_t slot) { return entries_[slot].id == 0 || entries_[slot].reorder; });
  std::erase_if(reordered_, [this](std::uint32_t slot) { return entries_[slot].id == 0 || !entries_[slot].reorder; });
  const auto before = [this](std::uint32_t a, std::uint32_t b) { return DrawsBefore(entries_[a], entries_[b]); };
  std::sort(reordered_.begin(), reordered_.end(), before);
  reordered_.erase(std::unique(reordered_.begin(), reordered_.end()), reordered_.end());
  // (Merged through a kept buffer: std::inplace_merge would allocate one every time.)
  merged_.resize(order_.size() + reordered_.size());
  std::merge(order_.begin(), order_.end(), reordered_.begin(), reordered_.end(), merged_.begin(), before);
  order_.swap(merged_);
  for (std::uint32_t slot : reordered_) entries_[slot].reorder = false;
  reordered_.clear();
  for (std::uint32_t i = 0; i < order_.size(); ++i) entries_[order_[i]].index = i;
}

// The still layer holds the renderers before the split. It lies at the first renderer that
// changed lately, or further up the order past a few of those when that keeps many more that
// did not change in the layer (which each changed rectangle above the layer would paint again)
// than the pixels of the few cost (the layer is painted again under each of them when it
// changes): a figure swaying at the top of the screen, low in the order, keeps the board under
// a turning wheel in the layer. Renderers that join or leave the layer are repainted there.
std::uint32_t SceneRedraw::Split(bool haveBase, std::uint32_t oldSplit) {
  const auto n = static_cast<std::uint32_t>(order_.size());
  std::size_t kept = 0;
  recentPlaces_.clear();
  for (const SlotRef& r : recent_) {
    Entry& e = entries_[r.slot];
    if (e.id != r.id) continue;
    if (frame_ - e.lastChange >= kSettleFrames) {
      e.recent = false;
      continue;
    }
    recent_[kept++] = r;
    if (e.Painted() && !e.bounds.empty()) recentPlaces_.push_back(e.index);
  }
  recent_.resize(kept);
  // (Only the first few may stay in the layer: those are sorted, the rest lie after them.)
  const std::size_t few = std::min(recentPlaces_.size(), kStillChangingMost + 1);
  if (few < recentPlaces_.size())
    std::nth_element(recentPlaces_.begin(), recentPlaces_.begin() + static_cast<std::ptrdiff_t>(few - 1), recentPlaces_.end());
  std::sort(recentPlaces_.begin(), recentPlaces_.begin() + static_cast<std::ptrdiff_t>(few));
  // Up to k of them in the layer: the split at the k-th (n past the last), the renderers that
  // did not change before it in the layer, the pixels of the k to paint there again.
  std::uint32_t split = recentPlaces_.empty() ? n : recentPlaces_.front();
  std::size_t inLayer = 0;
  const std::int64_t budget = static_cast<std::int64_t>(width_) * height_ / kStillChangeShare;
  std::int64_t area = 0;
  double best = static_cast<double>(split);
  for (std::size_t k = 1; k <= std::min(recentPlaces_.size(), kStillChangingMost); ++k) {
    area += entries_[order_[recentPlaces_[k - 1]]].bounds.area();
    if (area > budget) break;
    const std::uint32_t at = k < recentPlaces_.size() ? recentPlaces_[k] : n;
    const double score = static_cast<double>(at - k) - static_cast<double>(area) / kStillPixelsPerRenderer;
    if (score > best) {
      best = score;
      split = at;
      inLayer = k;
    }
  }
  if (!haveBase) {
    split = 0;
    inLayer = 0;
  }
  auto fix = [&](std::uint32_t i) {
    Entry& e = entries_[order_[i]];
    const bool in = i < split;
    if (in == e.inBase) return;
    // Joins or leaves the layer: the layer is painted again there, the picture stays as it is.
    if (e.Painted()) layerRegion_.Add(e.bounds);
    e.inBase = in;
  };
  if (reindexed_) {
    for (std::uint32_t i = 0; i < n; ++i) fix(i);
  } else {
    for (std::uint32_t i = std::min({oldSplit, split, n}); i < std::min(std::max(oldSplit, split), n); ++i) fix(i);
    // (One that changed this frame left the layer in Visit: it is in it again.)
    for (std::size_t k = 0; k < inLayer; ++k) fix(recentPlaces_[k]);
  }
  return split;
}

void SceneRedraw::Paint(PassState& s, Canvas& canvas, const DirtyRegion& region, std::uint32_t from, std::uint32_t to,
                        Canvas* under) {
  canvas.SetView(s.cx, s.cy, s.halfH);
  canvas.TakeStandIn();
  canvas.TakeDirectDrawing();
  // One rectangle at a time: a clip of one box keeps Cairo on its fast paths (with several it
  // composites through a mask of their bounding box). The rectangles do not overlap, so each
  // pixel is painted once, as a whole repaint paints it.
  for (const PixelRect& rect : region.rects()) {
    if (!region.full()) canvas.SetClip(std::span<const PixelRect>(&rect, 1));
    if (!under || !canvas.CopyPixelsFrom(*under, rect)) canvas.Clear(s.mainCamera->backgroundColor);
    Find(rect, from, to, region.full());
    for (std::uint32_t i : candidates_) {
      const std::uint32_t slot = order_[i];
      Entry& e = entries_[slot];
      // A renderer drawn earlier in this pass may have destroyed another one at once.
      if (!Object::IsAlive(e.id, e.renderer)) continue;
      Engine::Draw(canvas, ItemOf(e));
      const bool whole = region.full() || rect.Contains(e.bounds);
      if (canvas.TakeStandIn()) {
        // Not the picture a later frame shows, and maybe a little larger: painted again next
        // time, over all it may have reached.
        e.provisional = true;
        e.bounds = e.bounds.Union(e.reach);
        Regrid(slot);
        Revisit(slot);
      }
      if (canvas.TakeDirectDrawing()) {
        // Its paths may hold strokes, which a clip may have cut: whole next time.
        if (!e.drewPaths) Revisit(slot);
        e.drewPaths = true;
        if (!e.listedStroked) {
          e.listedStroked = true;
          stroked_.push_back({slot, e.id});
        }
        e.bounds = e.bounds.Union(e.reach);
        Regrid(slot);
        if (!whole) {
          e.provisional = true;
          Revisit(slot);
        }
      } else if (whole && e.drewPaths) {
        e.drewPaths = false;  // all of it from pictures now, exact under any clip
        Revisit(slot);
      }
    }
  }
  canvas.ResetClip();
}

#ifndef NDEBUG
// What a full search and a measure of everything find, against what the marks kept: a change
// that did not mark what it changed would leave a renderer drawn as it was, or missing.
void SceneRedraw::Check(PassState& s) {
  FindShown(s, Scene::Registered(Registry::Renderer), found_);
  std::size_t live = 0;
  for (const Entry& e : entries_) live += e.id != 0;
  assert(found_.size() == live && "a change of what is shown did not move Scene::ShownVersion");
  for (const auto& [r, t] : found_) {
    assert(byId_.Find(r->GetInstanceID()) && "a change of what is shown did not move Scene::ShownVersion");
    (void)t;
  }
  for (std::uint32_t i = 0; i < order_.size(); ++i) {
    const Entry& e = entries_[order_[i]];
    assert(e.index == i && (i == 0 || !DrawsBefore(e, entries_[order_[i - 1]])) && "the kept drawing order is not sorted");
    // (Those it passed over as moved within their margins are measured here too.)
    if ((e.visited == frame_ && !e.skipped) || !Object::IsAlive(e.id, e.renderer)) continue;
    const ParentPose* parent = ParentOf(s, e.transform);
    Vec3 pos, scale;
    Quat rotation;
    PlacedUnder(parent, e.transform, pos, rotation, scale);
    const DrawItem item{e.renderer, e.seq, e.id, e.renderer->sortingOrder, pos, rotation.EulerZ(), {scale.x, scale.y}};
    const bool moved = FloatBits(pos.x) != FloatBits(e.position.x) || FloatBits(pos.y) != FloatBits(e.position.y) ||
                       FloatBits(pos.z) != FloatBits(e.position.z) || FloatBits(item.angle) != FloatBits(e.angle) ||
                       FloatBits(scale.x) != FloatBits(e.scale.x) || FloatBits(scale.y) != FloatBits(e.scale.y);
    assert(!moved && "a transform changed without Transform::Moved (a setter that does not tell the drawing pass)");
    assert(item.order == e.order && "a sortingOrder changed without Renderer::Changed");
    const bool inView = InView(s, item);
    assert(inView == e.inView && "a renderer's LocalBounds changed without Renderer::Changed");
    if (!inView || !e.measured) continue;
    probe_.Begin();
    Engine::Draw(probe_, item);
    probe_.Mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.order)) << 32 | FloatBits(item.position.z));
    const PixelRect screen{0, 0, width_, height_};
    const std::uint64_t hash = e.exact ? probe_.exactHash() : probe_.hash();
    const PixelRect bounds = e.exact ? probe_.reach().Intersection(screen) : probe_.bounds().Intersection(screen);
    if (hash != e.hash || bounds != e.bounds)
      std::fprintf(stderr, "The drawing of %s on '%s' changed unannounced\n", e.renderer->TypeName(), e.renderer->name().c_str());
    assert(hash == e.hash && "a renderer draws otherwise without Renderer::Changed (a field written without it?)");
    assert(bounds == e.bounds && "a renderer draws elsewhere without Renderer::Changed");
    (void)bounds;
    (void)hash;
  }
}
#endif

const DirtyRegion& SceneRedraw::Draw(Canvas& canvas, int width, int height, Canvas* base) {
  PassState& s = State();
  ++frame_;
  region_.Reset(width, height);
  baseRegion_.Reset(width, height);
  layerRegion_.Reset(width, height);
  if (base && !canvas.CopyPixelsFrom(*base, PixelRect{})) base = nullptr;  // not a layer this canvas can use
  FindCameras(s);
  Place(s);
  const bool haveCamera = s.mainCamera != nullptr;
  if (haveCamera) {
    const Vec3 cp = s.mainCamera->transform()->position();
    s.cx = cp.x;
    s.cy = cp.y;
    s.halfH = s.mainCamera->orthographicSize;
    s.halfW = height > 0 ? s.halfH * static_cast<float>(width) / static_cast<float>(height) : s.halfH;
  }
  // Poses kept from earlier passes are stale (and their transforms may be gone): a new pass
  // number tells them apart; the map is emptied once it outgrows the scene.
  ++s.pass;
  if (s.parents.size() > 2 * entries_.size() + 1024) s.parents.Clear();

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
  // Marks lost (a new pass, or more marks than the log keeps): everything may have changed.
  const bool everything = !reader_.Take(marks_) || whole;
  if (width != width_ || height != height_) RebuildGrid(width, height);

  probe_.metrics(&canvas);
  probe_.screen(width, height);
  probe_.SetView(s.cx, s.cy, s.halfH);
  measured_ = 0;
  toVisit_.swap(revisit_);
  revisit_.clear();
  if (everything || shownVersion_ != Scene::ShownVersion()) {
    SyncShown(s);
    shownVersion_ = Scene::ShownVersion();
  }
  if (haveCamera) {
    if (everything) {
      for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) Visit(s, slot, true);
    } else {
      for (const SlotRef& r : toVisit_)
        if (entries_[r.slot].id == r.id) Visit(s, r.slot, true);
      for (const DrawMarks::Mark& m : marks_) {
        if (!Object::IsAlive(m.id, m.object)) continue;
        if (!m.moved) {
          VisitId(s, m.id, true);
          continue;
        }
        // Everything drawn at and below a moved transform moved with it.
        walk_.clear();
        walk_.push_back(static_cast<const Transform*>(m.object));
        while (!walk_.empty()) {
          const Transform* t = walk_.back();
          walk_.pop_back();
          if (const std::uint32_t* first = byTransform_.Find(t))
            for (std::uint32_t slot = *first; slot != kNoSlot; slot = entries_[slot].nextOnTransform)
              Visit(s, slot, false, t != static_cast<const Transform*>(m.object));
          // (Below a hidden object nothing is shown.)
          if (t->children().empty() || !ShownItself(t->gameObject())) continue;
          walk_.insert(walk_.end(), t->children().begin(), t->children().end());
        }
      }
    }
  }
  toVisit_.clear();
  reindexed_ = orderDirty_;
  Reorder();
  const std::uint32_t split = Split(base != nullptr, split_);
  split_ = split;
  reindexed_ = false;
  if (whole) {
    region_.AddAll();
    baseRegion_.AddAll();
  }
  // What changes in the still layer shows through; what only joined or left it is painted there
  // again, and the picture, which holds it already, stays. A stroking renderer a region only
  // reaches into is repainted whole (in its own layer), which may reach further ones: until
  // none is cut.
  for (const PixelRect& r : baseRegion_.rects()) region_.Add(r);
  for (const PixelRect& r : layerRegion_.rects()) baseRegion_.Add(r);
  for (bool grew = true; grew;) {
    grew = false;
    std::size_t kept = 0;
    for (const SlotRef& r : stroked_) {
      Entry& e = entries_[r.slot];
      if (e.id != r.id) continue;
      if (!e.Stroked()) {
        e.listedStroked = false;
        continue;
      }
      stroked_[kept++] = r;
      if (!e.Painted()) continue;
      DirtyRegion& layer = e.index < split ? baseRegion_ : region_;
      if (layer.full() || !layer.Intersects(e.bounds) || layer.Contains(e.bounds)) continue;
      layer.Add(e.bounds);
      grew = true;
    }
    stroked_.resize(kept);
  }
#ifndef NDEBUG
  if (haveCamera) Check(s);
#endif
  if (!haveCamera) {
    if (!region_.empty()) {
      canvas.SetView(0, 0, 5);
      canvas.Clear({0, 0, 0, 1});
    }
    return region_;
  }
  const auto n = static_cast<std::uint32_t>(order_.size());
  if (base && !baseRegion_.empty()) Paint(s, *base, baseRegion_, 0, split, nullptr);
  if (!region_.empty()) Paint(s, canvas, region_, base ? split : 0, n, base);
  return region_;
}

}  // namespace Engine
