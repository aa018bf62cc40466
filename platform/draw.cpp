#include "platform/draw.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace Engine {

namespace {

struct DrawItem {
  Renderer* renderer;
  int id;
  int order;
  float z;
  std::uint64_t seq;
};

// What one walk over the scene's components finds. Kept between frames so the pass reuses
// its memory.
struct PassState {
  std::vector<DrawItem> items;
  Camera* mainCamera = nullptr;
  VirtualCamera* vcam = nullptr;
};

PassState& State() {
  static PassState s;
  return s;
}

void Collect(PassState& s, bool renderers) {
  s.items.clear();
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
  if (!renderers) return;
  for (Component* c : Scene::Registered(Registry::Renderer)) {
    auto* r = static_cast<Renderer*>(c);
    if (!r || !r->isActiveAndEnabled()) continue;
    s.items.push_back({r, r->GetInstanceID(), r->sortingOrder, r->transform()->position().z, r->creationSequence()});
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

}  // namespace

Camera* PlaceMainCamera() {
  PassState& s = State();
  Collect(s, false);
  Place(s);
  return s.mainCamera;
}

void DrawScene(Canvas& canvas) {
  PassState& s = State();
  Collect(s, true);
  Place(s);
  if (!s.mainCamera) {
    canvas.SetView(0, 0, 5);
    canvas.Clear({0, 0, 0, 1});
    return;
  }
  Vec3 cp = s.mainCamera->transform()->position();
  canvas.SetView(cp.x, cp.y, s.mainCamera->orthographicSize);
  canvas.Clear(s.mainCamera->backgroundColor);

  std::sort(s.items.begin(), s.items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  for (const DrawItem& item : s.items) {
    // A renderer drawn earlier in this pass may have destroyed another one at once.
    if (!Object::IsAlive(item.id, item.renderer)) continue;
    Transform* t = item.renderer->transform();
    Vec3 pos = t->position();
    Vec3 scale = t->lossyScale();
    float angle = t->rotation().EulerAngles().z;
    canvas.Save();
    canvas.Translate(pos.x, pos.y);
    if (angle != 0) canvas.Rotate(angle);
    if (scale.x != 1 || scale.y != 1) canvas.Scale(scale.x, scale.y);
    item.renderer->Draw(canvas);
    canvas.Restore();
  }
}

}  // namespace Engine
