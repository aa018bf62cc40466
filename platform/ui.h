// SPDX-License-Identifier: MIT
// The UI package: screen-anchored panels, images, text labels, an effect mode and buttons.
//
// Screen space. A UICanvas object is the root of the UI: every frame it places itself at the
// main camera's centre and scales with the camera's orthographicSize, so its children keep their
// place on the screen whatever the camera does. Below it, one unit is a world unit of a camera
// of orthographicSize == referenceHalfHeight, (0, 0) is the centre of the screen and y is up.
// A screen too narrow for referenceHalfWidth units either side of the centre makes the units
// smaller until that width fits; the screen is then taller than 2 * referenceHalfHeight units,
// and a UIAnchor keeps an object at its distance from the top or bottom edge.
// UI renderers (UIImage, UIText) default to sortingOrder kUISortingOrder and more, so the
// ordinary draw pass paints them after (on top of) the world: there is no separate UI pass.
//
// Panels. A UIPanel shows and hides with an animation: a fade of its alpha and a slight scale
// pop over animationTime seconds (tweens); with `pop` false, the fade alone (reduced motion). Its visible flag changes at once; the animation
// follows. Every UI renderer below a panel is drawn with the product of the alphas of the
// panels above it, and draws nothing at alpha 0. A panel never deactivates its object, so
// components on it (and their timed routines) keep running while it is hidden.
// The panel sends the named messages "OnInAnimationStart", "OnInAnimationFinish",
// "OnOutAnimationStart" and "OnOutAnimationFinish" to the components of its object.
//
// Effects. A UIEffect with effectMode Grayscale draws every UI renderer at and below its object
// desaturated (the tint's luminance in place of its colour).
//
// Buttons. A Button is a rectangle (size, centred on its object) that a finger tap presses:
// the finger goes down and comes up inside it. It is pressable while it is active, enabled,
// interactable and every panel above it is visible. Where buttons overlap, the one with the
// higher priority (then the later created) takes the finger. Press() presses it from code (the
// script's `tap`). The UICanvas owns the finger subscriptions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/text_fit.h"

namespace Engine {

struct Finger;

inline constexpr int kUISortingOrder = 1000;

class UICanvas : public Component {
  ENGINE_COMPONENT(UICanvas)
 public:
  UICanvas() = default;
  UICanvas(const UICanvas& o)
      : Component(o), referenceHalfHeight(o.referenceHalfHeight), referenceHalfWidth(o.referenceHalfWidth) {}

  float referenceHalfHeight = 5.0f;
  // The half width the UI is laid out for; 0: any width (the units never shrink).
  float referenceHalfWidth = 0.0f;

  // Half the screen's height in UI units (referenceHalfHeight, or more on a narrow screen).
  float halfHeight() const { return halfHeight_; }
  // The same for a screen of this width over height.
  float HalfHeightFor(float aspect) const;

  // Places the root over the main camera now (also done every frame).
  void Follow();
  // World point of a screen pixel (y down, top-left origin); false without a main camera.
  static bool ScreenToWorld(const Vec2& screen, Vec3& world);

  int ExecutionOrder() const override { return 10000; }  // after whatever moved the camera
  void Awake() override;
  void Start() override { Follow(); }
  void Update() override { Follow(); }
  void OnDestroy() override;

 private:
  void FingerDown(const Finger& f);
  void FingerUp(const Finger& f);
  int downSub_ = 0;
  int upSub_ = 0;
  std::unordered_map<int, Ref<Component>> pressed_;  // finger index -> the button it went down on
  float halfHeight_ = 5.0f;
};

// Keeps a UI object `distance` UI units from the top or the bottom edge of the screen (x and z
// stay), below the nearest UICanvas above it, every frame after the canvas followed the camera.
class UIAnchor : public Component {
  ENGINE_COMPONENT(UIAnchor)
 public:
  enum class Edge : std::uint8_t { Top, Bottom };
  Edge edge = Edge::Top;
  float distance = 0;

  int ExecutionOrder() const override { return 10001; }
  void Start() override { Place(); }
  void Update() override { Place(); }
  void Place();
};

class UIPanel final : public Component {
  ENGINE_COMPONENT(UIPanel)
 public:
  static constexpr std::uint8_t kSearchTag = 1;  // (Component::searchTags)
  UIPanel() { searchTags(kSearchTag | kMayHideTag | kDrawsBelowTag); }
  UIPanel(const UIPanel& o)
      : Component(o), visibleAtStart(o.visibleAtStart), animationTime(o.animationTime), popScale(o.popScale), pop(o.pop) {}

  bool visibleAtStart = true;
  float animationTime = 0.3f;
  float popScale = 0.9f;  // the scale a panel grows from when shown and shrinks to when hidden
  // Whether showing and hiding also scale the panel (false: it only fades, at its full size).
  bool pop = true;

  void Show();
  void Hide();
  bool IsVisible() const { return visible_; }
  // Shows or hides at once, without animation (set-up).
  void SetVisibleImmediate(bool visible);
  float alpha() const { return alpha_; }
  bool isAnimating() const;
  // Faded out: nothing on or below the panel draws (its renderers take its alpha).
  bool hidesObject() const override { return enabled() && alpha_ <= 0.0f; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Apply(bool visible);
  void Animate(bool show);
  void SetAlpha(float a);
  void SetScale(float s);
  bool visible_ = true;
  float alpha_ = 1.0f;
  float scale_ = 1.0f;
  bool commanded_ = false;  // Show, Hide or SetVisibleImmediate was called
};

enum class EffectMode : std::uint8_t { None, Grayscale };

class UIEffect final : public Component {
  ENGINE_COMPONENT(UIEffect)
 public:
  static constexpr std::uint8_t kSearchTag = 2;  // (Component::searchTags)
  UIEffect() { searchTags(kSearchTag | kDrawsBelowTag); }
  EffectMode effectMode() const { return effectMode_; }
  void effectMode(EffectMode m) {
    if (m == effectMode_) return;
    effectMode_ = m;
    // Every UI renderer below draws otherwise.
    if (Transform* t = transform()) t->Moved();
  }

 private:
  EffectMode effectMode_ = EffectMode::None;
};

// Alpha of the panels above (and on) a UI object: the product of their alphas.
float UIAlpha(const Component* c);
// Whether an enabled Grayscale UIEffect sits on the object or above it.
bool UIGrayscale(const Component* c);
// The colour a UI renderer paints with: its colour times the material tint, times the panels'
// alpha, desaturated under a Grayscale effect.
ColorRGBA UIColor(const Renderer* r, const ColorRGBA& own);
// Luminance grey of a colour, alpha kept.
ColorRGBA Desaturate(const ColorRGBA& c);

enum class UIShape : std::uint8_t {
  Rect,
  Circle,
  ArrowLeft,
  ArrowRight,
  // Line icons, drawn as strokes of `color` (the outline, when set, is a darker edge around them).
  Cross,    // close
  Check,    // done, solved
  Undo,     // a curved arrow turning back to the left
  Redo,     // the same to the right
  Restart,  // a circular arrow
  Plus,     // one more (a row, a column)
  Minus,    // one less
  Pencil,   // edit
  // Filled icons.
  Bulb,     // hint
  Grid,     // a grid of squares: the level list
  Star,
};

// A flat image centred on its object: a rounded rectangle, a disc, an arrow or an icon, fitted
// to `size`.
class UIImage : public Renderer {
  ENGINE_COMPONENT(UIImage)
 public:
  UIImage() { sortingOrder = kUISortingOrder; }
  UIShape shape = UIShape::Rect;
  Vec2 size{1, 1};
  float cornerRadius = 0.0f;
  ColorRGBA color{1, 1, 1, 1};
  // An outline drawn inside the edge; width 0: none.
  float outlineWidth = 0.0f;
  ColorRGBA outlineColor{0, 0, 0, 1};

  void Draw(Canvas& canvas) override;
  bool LocalBounds(Rect& out) const override;

 private:
  void DrawShape(Canvas& canvas, const ColorRGBA& fill, const ColorRGBA& edge, bool outlined) const;
  // What a kept picture's recording draws (read from here, so that the recording callable
  // holds only `this` and costs no allocation).
  ColorRGBA recordFill_{}, recordEdge_{};
};

// A text label; its vertical middle is on the object's origin. Its words are fitted to `frame`
// (platform/text_fit.h): every label of the screens has one, the room it has on its plate.
class UIText : public Renderer {
  ENGINE_COMPONENT(UIText)
 public:
  UIText() { sortingOrder = kUISortingOrder + 10; }
  const std::string& text() const { return text_; }
  void text(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    Changed();
  }
  float height = 0.5f;  // the largest the words are set at
  TextFrame frame;
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  bool shadow = true;
  ColorRGBA color{1, 1, 1, 1};

  // How the words are set in the frame, measured by `canvas`; the rectangle the frame stands
  // for in the label's units (lower-left corner, size).
  const TextFit& Fit(Canvas& canvas);
  Rect FrameRect() const;
  void Draw(Canvas& canvas) override;

 private:
  std::string text_;
  KeptFit fit_;
};

class Button : public Component {
  ENGINE_COMPONENT(Button)
 public:
  Vec2 size{1, 1};
  int priority = 0;
  bool interactable = true;
  // The bound function: what a press does.
  std::function<void()> onClick;

  bool Pressable() const;
  // Calls onClick when pressable; returns whether it did.
  bool Press();
  // Whether the world point lies in the rectangle.
  bool Contains(const Vec3& world) const;
};

// World renderers (a tile, a gear) shown as a picture inside a panel: every renderer at and
// below this object is raised by sortingOffset (once, before the first frame) so that it draws
// over the panel's images, and its colour's alpha follows the panels above it every frame, so
// the figure fades in and out with them. The renderers are collected before the first frame;
// call Collect() after adding more.
class UIFigure : public Component {
  ENGINE_COMPONENT(UIFigure)
 public:
  UIFigure() = default;
  // A copy collects its own renderers before its first frame.
  UIFigure(const UIFigure& o) : Component(o), sortingOffset(o.sortingOffset) {}

  int sortingOffset = kUISortingOrder;

  void Collect();
  void Start() override { Collect(); }
  void Update() override { Fade(); }
  // After whatever animates the panels in the same frame's Update.
  int ExecutionOrder() const override { return 10001; }

 private:
  void Fade();
  struct Part {
    Ref<Renderer> renderer;
    ColorRGBA color;
  };
  std::vector<Part> parts_;
  float faded_ = -1;  // the alpha the parts were given last (-1: none yet)
};

namespace UI {
// The UI package's shared background: an instance of `tmpl` made under `parent` (hidden at
// first when it carries a UIPanel). A second set-up replaces the first. Returns the instance,
// or nullptr for a null template.
GameObject* SetupBackground(const GameObject* tmpl, Transform* parent);
// The shared background, or nullptr before a set-up (or once it was destroyed).
GameObject* Background();
// The button a finger going down at this screen pixel would press (the top pressable one), or
// nullptr: whoever else reads fingers leaves alone the touches a button takes.
Button* ButtonAt(const Vec2& screen);
}  // namespace UI

}  // namespace Engine
