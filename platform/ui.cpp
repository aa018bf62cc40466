#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/shapes.h"
#include "platform/tween.h"

namespace Engine {

// ---------------------------------------------------------------------------------------------
// UICanvas

float UICanvas::HalfHeightFor(float aspect) const {
  const float ref = referenceHalfHeight > 0 ? referenceHalfHeight : 1.0f;
  if (referenceHalfWidth <= 0 || !(aspect > 0)) return ref;
  return std::max(ref, referenceHalfWidth / aspect);
}

void UICanvas::Follow() {
  Camera* cam = PlaceMainCamera();
  if (!cam) return;
  const Vec3 c = cam->transform()->position();
  transform()->position({c.x, c.y, 0});
  halfHeight_ = HalfHeightFor(cam->aspect());
  const float s = cam->orthographicSize / halfHeight_;
  transform()->localScale({s, s, 1});
}

void UIAnchor::Place() {
  const UICanvas* canvas = nullptr;
  for (const Transform* t = transform()->parent(); t && !canvas; t = t->parent()) canvas = t->GetComponent<UICanvas>();
  if (!canvas) return;
  const Vec3 p = transform()->localPosition();
  const float edgeY = canvas->halfHeight() - distance;
  transform()->localPosition({p.x, edge == Edge::Top ? edgeY : -edgeY, p.z});
}

bool UICanvas::ScreenToWorld(const Vec2& screen, Vec3& world) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return true;
}

void UICanvas::Awake() {
  pressed_.clear();
  downSub_ = Touch::SubscribeFingerDown([this](const Finger& f) { FingerDown(f); });
  upSub_ = Touch::SubscribeFingerUp([this](const Finger& f) { FingerUp(f); });
}

void UICanvas::OnDestroy() {
  if (downSub_) Touch::Unsubscribe(downSub_);
  if (upSub_) Touch::Unsubscribe(upSub_);
  downSub_ = upSub_ = 0;
  pressed_.clear();
}

namespace {
Button* TopButtonAt(const Vec3& world) {
  Button* best = nullptr;
  for (Button* b : FindObjectsOfType<Button>()) {
    if (!b->Pressable() || !b->Contains(world)) continue;
    // Listed in creation order: >= lets the later of equal priorities win.
    if (!best || b->priority >= best->priority) best = b;
  }
  return best;
}
}  // namespace

void UICanvas::FingerDown(const Finger& f) {
  Follow();
  Vec3 world;
  if (!ScreenToWorld(f.screenPosition, world)) return;
  pressed_[f.index] = Ref<Component>(TopButtonAt(world));
}

void UICanvas::FingerUp(const Finger& f) {
  auto it = pressed_.find(f.index);
  if (it == pressed_.end()) return;
  Ref<Component> down = it->second;
  pressed_.erase(it);
  auto* b = dynamic_cast<Button*>(down.get());
  if (!b) return;
  Follow();
  Vec3 world;
  if (ScreenToWorld(f.screenPosition, world) && b->Contains(world)) b->Press();
}

// ---------------------------------------------------------------------------------------------
// UIPanel

// visibleAtStart is applied at creation and again before the first frame, so that a panel made
// outside a scene build (whose Awake runs inside AddComponent, before its fields are set) starts
// as set; a Show or Hide in between wins.
void UIPanel::Awake() { Apply(visibleAtStart); }

void UIPanel::Start() {
  if (!commanded_) Apply(visibleAtStart);
}

void UIPanel::OnDestroy() { Tweens::Kill(this); }

void UIPanel::SetVisibleImmediate(bool visible) {
  commanded_ = true;
  Apply(visible);
}

void UIPanel::Apply(bool visible) {
  Tweens::Kill(this);
  visible_ = visible;
  alpha_ = visible ? 1.0f : 0.0f;
  SetScale(visible ? 1.0f : popScale);
}

bool UIPanel::isAnimating() const { return Tweens::IsTweening(this); }

void UIPanel::SetScale(float s) {
  scale_ = s;
  transform()->localScale({s, s, 1});
}

void UIPanel::Show() {
  commanded_ = true;
  visible_ = true;
  Animate(true);
}

void UIPanel::Hide() {
  commanded_ = true;
  visible_ = false;
  Animate(false);
}

void UIPanel::Animate(bool show) {
  Tweens::Kill(this);
  GameObject* go = gameObject();
  go->SendMessage(show ? "OnInAnimationStart" : "OnOutAnimationStart");
  const float t = std::max(0.0f, animationTime);
  Tweens::To([this] { return scale_; }, [this](float v) { SetScale(v); }, show ? 1.0f : popScale, t, this)
      .SetEase(show ? Ease::OutBack : Ease::InQuad)
      .SetLink(this);
  const Ref<UIPanel> self(this);
  Tweens::To([this] { return alpha_; }, [this](float v) { alpha_ = v; }, show ? 1.0f : 0.0f, t, this)
      .SetEase(Ease::OutQuad)
      .SetLink(this)
      .OnComplete([self, show] {
        if (UIPanel* p = self.get()) p->gameObject()->SendMessage(show ? "OnInAnimationFinish" : "OnOutAnimationFinish");
      });
}

// ---------------------------------------------------------------------------------------------
// Effects and colours

namespace {
// Calls fn(component) for every T on the object of `c` and on each object above it, nearest
// first; stops when fn returns true. Allocates nothing (it runs for every UI renderer drawn).
template <class T, class Fn>
bool AnyUp(const Component* c, Fn&& fn) {
  for (const Transform* t = c ? c->transform() : nullptr; t; t = t->parent())
    for (const auto& owned : t->gameObject()->components())
      if (const auto* x = dynamic_cast<const T*>(owned.get()); x && fn(*x)) return true;
  return false;
}
}  // namespace

float UIAlpha(const Component* c) {
  float a = 1.0f;
  AnyUp<UIPanel>(c, [&a](const UIPanel& p) {
    if (p.enabled()) a *= p.alpha();
    return false;
  });
  return a;
}

bool UIGrayscale(const Component* c) {
  return AnyUp<UIEffect>(c, [](const UIEffect& e) { return e.enabled() && e.effectMode() == EffectMode::Grayscale; });
}

ColorRGBA Desaturate(const ColorRGBA& c) {
  const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return {l, l, l, c.a};
}

ColorRGBA UIColor(const Renderer* r, const ColorRGBA& own) {
  ColorRGBA c = Tint(own, r->color());
  c.a *= UIAlpha(r);
  return UIGrayscale(r) ? Desaturate(c) : c;
}

// ---------------------------------------------------------------------------------------------
// Renderers

void UIImage::Draw(Canvas& canvas) {
  const ColorRGBA c = UIColor(this, color);
  const ColorRGBA o = UIColor(this, outlineColor);
  const bool outlined = outlineWidth > 0 && o.a > 0;
  if (c.a <= 0 && !outlined) return;
  const float w = size.x, h = size.y;
  canvas.BeginPath();
  switch (shape) {
    case UIShape::Rect: canvas.RoundedRect(-w / 2, -h / 2, w, h, cornerRadius); break;
    case UIShape::Circle: {
      // An ellipse: a unit circle scaled.
      canvas.Save();
      canvas.Scale(w / 2, h / 2);
      canvas.Circle(0, 0, 1);
      canvas.Restore();
      break;
    }
    case UIShape::ArrowLeft:
    case UIShape::ArrowRight: {
      const float d = shape == UIShape::ArrowRight ? 1.0f : -1.0f;
      canvas.MoveTo(d * w / 2, 0);
      canvas.LineTo(-d * w / 2, h / 2);
      canvas.LineTo(-d * w * 0.2f, 0);
      canvas.LineTo(-d * w / 2, -h / 2);
      canvas.ClosePath();
      break;
    }
  }
  if (outlined) {
    if (c.a > 0) canvas.FillPreserve(c);
    canvas.Stroke(o, outlineWidth);
  } else {
    canvas.Fill(c);
  }
}

bool UIImage::LocalBounds(Rect& out) const {
  // A stroke is centred on the edge; the mitred tip of an arrow reaches further.
  const bool arrow = shape == UIShape::ArrowLeft || shape == UIShape::ArrowRight;
  const float pad = std::max(outlineWidth, 0.0f) * (arrow ? 5.0f : 0.5f);
  const float w = std::fabs(size.x), h = std::fabs(size.y);
  out = {-w / 2 - pad, -h / 2 - pad, w + 2 * pad, h + 2 * pad};
  return true;
}

void UIText::Draw(Canvas& canvas) {
  const ColorRGBA c = UIColor(this, color);
  if (text_.empty() || c.a <= 0 || !(height > 0)) return;
  // Capitals of DejaVu Sans are about 0.73 em tall: this centres them on the origin.
  const float baseline = -0.365f * height;
  if (shadow) canvas.Text(text_, 0.04f * height, baseline - 0.06f * height, height, {0, 0, 0, 0.35f * c.a}, alignment, bold);
  canvas.Text(text_, 0, baseline, height, c, alignment, bold);
}

// ---------------------------------------------------------------------------------------------
// Buttons

bool Button::Pressable() const {
  if (!isActiveAndEnabled() || !interactable) return false;
  return !AnyUp<UIPanel>(this, [](const UIPanel& p) { return p.enabled() && !p.IsVisible(); });
}

bool Button::Press() {
  if (!Pressable()) return false;
  if (onClick) {
    // The handler may destroy or rebuild things; keep a copy so it outlives a change of onClick.
    const std::function<void()> handler = onClick;
    handler();
  }
  return true;
}

bool Button::Contains(const Vec3& world) const {
  const Vec3 local = transform()->InverseTransformPoint(world);
  return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2;
}

// ---------------------------------------------------------------------------------------------
// Shared background

namespace UI {
namespace {
Ref<GameObject>& SharedBackground() {
  static Ref<GameObject> bg;
  return bg;
}
}  // namespace

GameObject* SetupBackground(const GameObject* tmpl, Transform* parent) {
  if (!tmpl) return nullptr;
  if (GameObject* old = SharedBackground().get()) Destroy(old);
  GameObject* bg = Instantiate(tmpl, parent);
  bg->name("UIBackground");
  SharedBackground() = Ref<GameObject>(bg);
  return bg;
}

GameObject* Background() { return SharedBackground().get(); }
}  // namespace UI

}  // namespace Engine
