// SPDX-License-Identifier: MIT
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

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
  SetAlpha(visible ? 1.0f : 0.0f);
  SetScale(visible || !pop ? 1.0f : popScale);
}

bool UIPanel::isAnimating() const { return Tweens::IsTweening(this); }

void UIPanel::SetAlpha(float a) {
  if (a == alpha_) return;
  if ((a <= 0.0f) != (alpha_ <= 0.0f)) Scene::ShownChanged();  // hidesObject flips
  alpha_ = a;
  transform()->Moved();  // every UI renderer below takes the alpha
}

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
  if (pop) {
    Tweens::To([this] { return scale_; }, [this](float v) { SetScale(v); }, show ? 1.0f : popScale, t, this)
        .SetEase(show ? Ease::OutBack : Ease::InQuad)
        .SetLink(this);
  } else {
    SetScale(1.0f);
  }
  const Ref<UIPanel> self(this);
  Tweens::To([this] { return alpha_; }, [this](float v) { SetAlpha(v); }, show ? 1.0f : 0.0f, t, this)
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
  // Told apart by their search tag (a dynamic_cast of every component above every UI renderer
  // was a fifth of a drawn frame); nothing derives from T.
  static_assert(std::is_final_v<T>);
  for (const Transform* t = c ? c->transform() : nullptr; t; t = t->parent())
    for (const auto& owned : t->gameObject()->components())
      if ((owned->searchTags() & T::kSearchTag) && fn(static_cast<const T&>(*owned))) return true;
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

namespace {
constexpr float kPi = 3.14159265f;

// An arc of radius r about (cx, cy) from a0 to a1 degrees, counter-clockwise when a1 > a0.
void ArcPath(Canvas& canvas, float cx, float cy, float r, float a0, float a1) {
  canvas.MoveTo(cx + r * std::cos(a0 * kPi / 180), cy + r * std::sin(a0 * kPi / 180));
  if (a1 >= a0)
    canvas.Arc(cx, cy, r, a0, a1);
  else
    canvas.Arc(cx, cy, r, a1, a0);  // same points; only the stroke matters
}

// A filled arrow head with its tip at (x, y), pointing along the unit vector (dx, dy).
void HeadPath(Canvas& canvas, float x, float y, float dx, float dy, float size) {
  const float bx = x - dx * size, by = y - dy * size;
  const float nx = -dy * size * 0.62f, ny = dx * size * 0.62f;
  canvas.MoveTo(x, y);
  canvas.LineTo(bx + nx, by + ny);
  canvas.LineTo(bx - nx, by - ny);
  canvas.ClosePath();
}

// Fills the current path with c, edged with a darker line when `edged`.
void FillEdged(Canvas& canvas, float s, const ColorRGBA& c, const ColorRGBA& edge, bool edged) {
  if (edged) {
    canvas.FillPreserve(c);
    canvas.Stroke(edge, 0.07f * s);
  } else {
    canvas.Fill(c);
  }
}

// A line icon in a box of s x s: the stroke path, then its arrow head (if any) as a second path.
// Strokes are drawn twice, a darker edge under the colour.
void StrokeIcon(Canvas& canvas, UIShape shape, float s, const ColorRGBA& c, const ColorRGBA& edge, bool edged) {
  const float line = 0.15f * s;
  const float r = 0.3f * s;
  auto stroke = [&](const std::function<void()>& path) {
    if (edged) {
      canvas.BeginPath();
      path();
      canvas.Stroke(edge, line + 0.07f * s);
    }
    canvas.BeginPath();
    path();
    canvas.Stroke(c, line);
  };
  auto fill = [&](const std::function<void()>& path) {
    canvas.BeginPath();
    path();
    FillEdged(canvas, s, c, edge, edged);
  };
  switch (shape) {
    case UIShape::Cross:
      stroke([&] {
        canvas.MoveTo(-0.32f * s, -0.32f * s);
        canvas.LineTo(0.32f * s, 0.32f * s);
        canvas.MoveTo(-0.32f * s, 0.32f * s);
        canvas.LineTo(0.32f * s, -0.32f * s);
      });
      break;
    case UIShape::Check:
      stroke([&] {
        canvas.MoveTo(-0.38f * s, 0.02f * s);
        canvas.LineTo(-0.12f * s, -0.26f * s);
        canvas.LineTo(0.4f * s, 0.3f * s);
      });
      break;
    case UIShape::Undo:
    case UIShape::Redo: {
      // Over the top from one side to the other, the head pointing down at the far end.
      const float m = shape == UIShape::Undo ? 1.0f : -1.0f;
      const float cy = -0.08f * s;
      stroke([&] { ArcPath(canvas, 0, cy, r, 0, 180); });
      const float tipX = -m * r, tipY = cy - 0.3f * s;
      fill([&] { HeadPath(canvas, tipX, tipY, 0, -1, 0.3f * s); });
      break;
    }
    case UIShape::Plus:
    case UIShape::Minus:
      stroke([&] {
        canvas.MoveTo(-0.32f * s, 0);
        canvas.LineTo(0.32f * s, 0);
        if (shape == UIShape::Plus) {
          canvas.MoveTo(0, -0.32f * s);
          canvas.LineTo(0, 0.32f * s);
        }
      });
      break;
    case UIShape::Pencil: {
      // A pencil leaning right, its point at the lower left.
      stroke([&] {
        canvas.MoveTo(-0.14f * s, -0.2f * s);
        canvas.LineTo(0.26f * s, 0.2f * s);
      });
      fill([&] {
        canvas.MoveTo(-0.38f * s, -0.38f * s);
        canvas.LineTo(-0.3f * s, -0.12f * s);
        canvas.LineTo(-0.12f * s, -0.3f * s);
        canvas.ClosePath();
      });
      break;
    }
    case UIShape::Restart: {
      stroke([&] { ArcPath(canvas, 0, 0, r, 110, 400); });
      // The head at the end of the sweep (40 degrees), along the counter-clockwise tangent.
      const float a = 40 * kPi / 180;
      const float dx = -std::sin(a), dy = std::cos(a);
      const float ex = r * std::cos(a), ey = r * std::sin(a);
      fill([&] { HeadPath(canvas, ex + dx * 0.2f * s, ey + dy * 0.2f * s, dx, dy, 0.3f * s); });
      break;
    }
    default: break;
  }
}

void FilledIcon(Canvas& canvas, UIShape shape, float s, const ColorRGBA& c, const ColorRGBA& edge, bool edged) {
  auto finish = [&] { FillEdged(canvas, s, c, edge, edged); };
  switch (shape) {
    case UIShape::Bulb:
      canvas.BeginPath();
      canvas.Circle(0, 0.1f * s, 0.28f * s);
      finish();
      canvas.BeginPath();
      canvas.RoundedRect(-0.14f * s, -0.42f * s, 0.28f * s, 0.22f * s, 0.05f * s);
      finish();
      canvas.BeginPath();
      canvas.Circle(-0.09f * s, 0.18f * s, 0.07f * s);
      canvas.Fill({1, 1, 1, 0.6f * c.a});
      break;
    case UIShape::Grid:
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          canvas.BeginPath();
          canvas.RoundedRect((-0.42f + 0.3f * static_cast<float>(i)) * s, (-0.42f + 0.3f * static_cast<float>(j)) * s, 0.24f * s,
                             0.24f * s, 0.05f * s);
          finish();
        }
      break;
    case UIShape::Star: {
      canvas.BeginPath();
      for (int k = 0; k < 10; ++k) {
        const float a = (90.0f + 36.0f * static_cast<float>(k)) * kPi / 180;
        const float rr = (k % 2 == 0 ? 0.48f : 0.2f) * s;
        if (k == 0)
          canvas.MoveTo(rr * std::cos(a), rr * std::sin(a));
        else
          canvas.LineTo(rr * std::cos(a), rr * std::sin(a));
      }
      canvas.ClosePath();
      finish();
      break;
    }
    default: break;
  }
}
}  // namespace

void UIImage::Draw(Canvas& canvas) {
  const float fade = UIAlpha(this);
  ColorRGBA c = Tint(color, Renderer::color()), o = Tint(outlineColor, Renderer::color());
  if (UIGrayscale(this)) {
    c = Desaturate(c);
    o = Desaturate(o);
  }
  const bool outlined = outlineWidth > 0 && o.a * fade > 0;
  if (c.a * fade <= 0 && !outlined) return;
  const bool icon = shape != UIShape::Rect && shape != UIShape::Circle && shape != UIShape::ArrowLeft &&
                    shape != UIShape::ArrowRight;
  // What strokes is kept as a picture: a stroke cut by a clip is outlined a little differently,
  // so a renderer that strokes paths is repainted whole wherever a change reaches it, while a
  // picture composites exactly under any clip. Plain fills stay paths (exact under a clip too,
  // and a backdrop may be far larger than a picture can be). While a panel fades, the image is
  // drawn from paths: a picture faded as a whole would show what lies under its outline and
  // its overlapping parts differently.
  if ((outlined || icon) && fade >= 1) {
    const float key[13] = {static_cast<float>(shape), size.x, size.y, cornerRadius, outlined ? outlineWidth : -1.0f,
                           c.r, c.g, c.b, c.a, o.r, o.g, o.b, outlined ? o.a : -1.0f};
    Rect bounds;
    LocalBounds(bounds);
    const Picture picture{PictureKey(16, key), bounds, 360.0f, PictureMode::Paint, {1, 1, 1, fade}};
    recordFill_ = c;
    recordEdge_ = o;
    if (canvas.DrawPicture(picture, [this](Canvas& cv) { DrawShape(cv, recordFill_, recordEdge_, outlineWidth > 0 && recordEdge_.a > 0); }))
      return;
  }
  c.a *= fade;
  o.a *= fade;
  DrawShape(canvas, c, o, outlined);
}

void UIImage::DrawShape(Canvas& canvas, const ColorRGBA& c, const ColorRGBA& o, bool outlined) const {
  const float w = size.x, h = size.y;
  switch (shape) {
    case UIShape::Cross:
    case UIShape::Check:
    case UIShape::Undo:
    case UIShape::Redo:
    case UIShape::Restart:
    case UIShape::Plus:
    case UIShape::Minus:
    case UIShape::Pencil:
      StrokeIcon(canvas, shape, std::min(w, h), c, o, outlined);
      return;
    case UIShape::Bulb:
    case UIShape::Grid:
    case UIShape::Star:
      FilledIcon(canvas, shape, std::min(w, h), c, o, outlined);
      return;
    default: break;
  }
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
    default: break;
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

const TextFit& UIText::Fit(Canvas& canvas) {
  TextStyle style;
  style.height = height;
  style.bold = bold;
  style.align = alignment;
  return fit_.Get(canvas, text_, style, frame);
}

Rect UIText::FrameRect() const {
  const float w = frame.size.x, h = frame.size.y;
  const float left = alignment == TextAlign::Left ? 0 : alignment == TextAlign::Right ? -w : -w / 2;
  return {left, -h / 2, w, h};
}

void UIText::Draw(Canvas& canvas) {
  const ColorRGBA c = UIColor(this, color);
  if (text_.empty() || c.a <= 0 || !(height > 0)) return;
  const TextFit& fit = Fit(canvas);
  const float h = fit.style.height;
  const float baseline = CentredBaseline(fit);
  if (shadow) KeptText(canvas, text_, 0.04f * h, baseline - 0.06f * h, fit.style, {0, 0, 0, 0.35f * c.a});
  KeptText(canvas, text_, 0, baseline, fit.style, c);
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
// Figures

void UIFigure::Collect() {
  std::vector<Renderer*> found;
  gameObject()->GetComponentsInChildren(found, true);
  for (Renderer* r : found) {
    // UI renderers fade by themselves; a renderer collected before is raised once only.
    if (dynamic_cast<UIImage*>(r) || dynamic_cast<UIText*>(r)) continue;
    if (std::any_of(parts_.begin(), parts_.end(), [r](const Part& p) { return p.renderer.get() == r; })) continue;
    r->sortingOrder += sortingOffset;
    r->Changed();
    parts_.push_back({Ref<Renderer>(r), r->color()});
  }
  faded_ = -1;
  Fade();
}

void UIFigure::Fade() {
  const float a = UIAlpha(this);
  if (a == faded_) return;  // (the colours stay as they are: nothing to tell the drawing pass)
  faded_ = a;
  for (Part& p : parts_)
    if (Renderer* r = p.renderer.get()) {
      ColorRGBA c = p.color;
      c.a *= a;
      r->material()->color = c;
    }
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

Button* ButtonAt(const Vec2& screen) {
  if (!PlaceMainCamera()) return nullptr;
  for (UICanvas* c : FindObjectsOfType<UICanvas>()) c->Follow();
  Vec3 world;
  if (!UICanvas::ScreenToWorld(screen, world)) return nullptr;
  return TopButtonAt(world);
}
}  // namespace UI

}  // namespace Engine
