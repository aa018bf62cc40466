// SPDX-License-Identifier: MIT
// The UI package: panels that fade and pop in and out, the colour a UI renderer paints with,
// buttons pressed by finger taps, and the shared background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace Engine;

namespace {

// Frame counts below are durations at this step: 18 frames make 0.3 s, the whole fade, and 9 make
// half of it.
constexpr float kDt = 1.0f / 60;

// Passes a fixed delta instead of reading a clock, so the same count gives the same animation
// state on a slow machine.
void Step(int frames) {
  for (int i = 0; i < frames; ++i) Frame::Run(kDt);
}

// Records the panel's animation messages.
class MessageLog : public Component {
  ENGINE_COMPONENT(MessageLog)
 public:
  bool OnMessage(std::string_view name) override {
    log->push_back(std::string(name));
    return true;
  }
  // Borrowed from the test and not owned. It has to be set before the first message, because
  // OnMessage dereferences it without a check.
  std::vector<std::string>* log = nullptr;
};

class UITest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The scene, the clock and the touches are static state shared by the whole process. Resetting
  // both before and after a test keeps leftovers from reaching it or whatever runs next.
  static void Reset() {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
  }
};

TEST_F(UITest, PanelFlagChangesAtOnceAndTheFadeAndPopFollowOverTheAnimationTime) {
  std::vector<std::string> log;
  GameObject* go = GameObject::Create("Panel");
  auto* panel = go->AddComponent<UIPanel>();
  // Set before the first frame runs. After that frame the panel must already rest hidden, at alpha
  // 0 and shrunk to popScale, with no fade to wait for.
  panel->visibleAtStart = false;
  go->AddComponent<MessageLog>()->log = &log;
  Step(1);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(panel->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, panel->popScale);

  panel->Show();
  EXPECT_TRUE(panel->IsVisible());
  // The whole log is compared, not just its end: starting hidden must send nothing, and Show must
  // send its message at once, before another frame runs.
  EXPECT_EQ(log, std::vector<std::string>{"OnInAnimationStart"});
  Step(9);  // half of 0.3 s
  // Only strict bounds are checked half way, so the test does not depend on the shape of the
  // easing curve.
  EXPECT_GT(panel->alpha(), 0.0f);
  EXPECT_LT(panel->alpha(), 1.0f);
  EXPECT_TRUE(panel->isAnimating());
  Step(9);
  EXPECT_FLOAT_EQ(panel->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
  EXPECT_FALSE(panel->isAnimating());
  EXPECT_EQ(log.back(), "OnInAnimationFinish");

  // Hiding half way through showing again starts from where the fade stands.
  panel->Hide();
  // No frame runs between these three calls, so the last one decides, and the full 18 frames later
  // the panel must be gone.
  panel->Show();
  panel->Hide();
  EXPECT_FALSE(panel->IsVisible());
  Step(18);
  EXPECT_EQ(panel->alpha(), 0.0f);
  EXPECT_EQ(log.back(), "OnOutAnimationFinish");
  // The object stays active, so its components keep running while hidden.
  EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(UITest, APanelWithoutPopFadesAtItsFullSizeBothWays) {
  GameObject* go = GameObject::Create("Panel");
  auto* panel = go->AddComponent<UIPanel>();
  panel->visibleAtStart = false;
  panel->pop = false;
  Step(1);
  EXPECT_EQ(panel->alpha(), 0.0f);
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show ? "show" : "hide");
    show ? panel->Show() : panel->Hide();
    // Runs two frames more than the 18 of the fade and checks the scale after each, since a brief
    // dip would not show in the end state.
    for (int f = 0; f < 20; ++f) {
      Step(1);
      EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f) << f;
    }
    EXPECT_FLOAT_EQ(panel->alpha(), show ? 1.0f : 0.0f);
  }
}

// A renderer that records the colour it is painted with.
class ColourProbe : public Renderer {
  ENGINE_COMPONENT(ColourProbe)
 public:
  // Nothing needs painting: the test reads the inherited color() directly.
  void Draw(Canvas&) override {}
};

TEST_F(UITest, AFigureDrawsItsWorldRenderersOverThePanelAndFadesThemWithIt) {
  GameObject* panelGo = GameObject::Create("Panel");
  auto* panel = panelGo->AddComponent<UIPanel>();
  panel->visibleAtStart = false;
  GameObject* figure = GameObject::Create("Figure");
  figure->transform()->SetParent(panelGo->transform(), false);
  GameObject* part = GameObject::Create("Wheel");
  part->transform()->SetParent(figure->transform(), false);
  auto* probe = part->AddComponent<ColourProbe>();
  probe->sortingOrder = 5;
  // The channels differ, so a mixed-up one would show. The alpha of 0.8 is the part's own and gets
  // multiplied by the panel's: 0 while hidden, 0.8 and not 1 when fully shown.
  probe->material()->color = {1, 0.5f, 0.25f, 0.8f};
  auto* label = figure->AddComponent<UIText>();
  const int labelOrder = label->sortingOrder;
  // The offset is added to the order the renderer already has, 5 + 1300 = 1305, which keeps the
  // parts of a figure sorted among themselves.
  figure->AddComponent<UIFigure>()->sortingOffset = 1300;
  Step(1);
  EXPECT_EQ(probe->sortingOrder, 1305);
  EXPECT_EQ(label->sortingOrder, labelOrder) << "UI renderers keep their order and fade by themselves";
  EXPECT_FLOAT_EQ(probe->color().a, 0.0f);

  panel->Show();
  Step(6);
  const float mid = probe->color().a;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 0.8f);
  Step(20);
  EXPECT_FLOAT_EQ(probe->color().a, 0.8f);
  EXPECT_FLOAT_EQ(probe->color().r, 1.0f);
  EXPECT_FLOAT_EQ(probe->color().b, 0.25f);
  panel->Hide();
  Step(20);
  EXPECT_FLOAT_EQ(probe->color().a, 0.0f);
}

TEST_F(UITest, UIColourMultipliesPanelAlphasAndGreysUnderAnEffect) {
  GameObject* outer = GameObject::Create("Outer");
  auto* outerPanel = outer->AddComponent<UIPanel>();
  GameObject* inner = GameObject::Create("Inner");
  inner->transform()->SetParent(outer->transform(), false);
  auto* innerPanel = inner->AddComponent<UIPanel>();
  GameObject* leaf = GameObject::Create("Leaf");
  leaf->transform()->SetParent(inner->transform(), false);
  auto* img = leaf->AddComponent<UIImage>();
  img->color = {1, 0, 0, 1};
  Step(1);
  outerPanel->Hide();
  innerPanel->Hide();
  Step(9);
  // Both panels are part way through fading out, and the leaf takes the product: two alphas of 0.5
  // would give 0.25. The check above zero matters, as a finished fade would make the comparison
  // below pass trivially.
  const float a = outerPanel->alpha() * innerPanel->alpha();
  EXPECT_GT(a, 0.0f);
  EXPECT_FLOAT_EQ(UIColor(img, img->color).a, a);
  EXPECT_FLOAT_EQ(UIColor(img, img->color).r, 1.0f);

  auto* effect = inner->AddComponent<UIEffect>();
  // Adding the effect changes nothing until a mode is set.
  EXPECT_FALSE(UIGrayscale(img));
  effect->effectMode(EffectMode::Grayscale);
  EXPECT_TRUE(UIGrayscale(img));
  EXPECT_FALSE(UIGrayscale(outerPanel));  // above the effect: untouched
  const ColorRGBA grey = UIColor(img, img->color);
  // Grey is the usual weighted sum 0.299 r + 0.587 g + 0.114 b. For pure red that leaves 0.299,
  // and the alpha keeps its faded value.
  EXPECT_NEAR(grey.r, 0.299f, 1e-4f);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  EXPECT_FLOAT_EQ(grey.a, a);
}

TEST_F(UITest, AFingerTapPressesTheTopPressableButtonItWentDownAndCameUpOn) {
  GameObject* cam = GameObject::Create("Camera");
  cam->transform()->position({0, 0, -10});
  auto* c = cam->AddComponent<Camera>();
  c->isMain = true;
  c->orthographicSize = 5;
  GameObject* root = GameObject::Create("UIRoot");
  root->AddComponent<UICanvas>()->referenceHalfHeight = 5;
  std::vector<std::string> pressed;
  auto button = [&](const std::string& name, float x, int priority, Transform* parent) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->localPosition({x, 0, 0});
    auto* b = go->AddComponent<Button>();
    b->size = {1, 1};
    b->priority = priority;
    // The name is captured by copy because the callback outlives the string passed to this helper;
    // pressed lives as long as the test body.
    b->onClick = [&pressed, name] { pressed.push_back(name); };
    return b;
  };
  Button* low = button("low", 0, 0, root->transform());
  GameObject* overlay = GameObject::Create("Overlay");
  overlay->transform()->SetParent(root->transform(), false);
  auto* overlayPanel = overlay->AddComponent<UIPanel>();
  overlayPanel->visibleAtStart = false;
  button("high", 0, 5, overlay->transform());
  Step(1);

  // Touches are injected in screen pixels, so world points go through the camera first. A frame
  // runs after the down and another after the up, so the two are handled separately.
  auto tap = [&](Vec2 down, Vec2 up) {
    const Vec3 d = c->WorldToScreenPoint({down.x, down.y, 0});
    const Vec3 u = c->WorldToScreenPoint({up.x, up.y, 0});
    Touch::InjectDown(d.x, d.y);
    Step(1);
    Touch::InjectUp(u.x, u.y);
    Step(1);
  };
  tap({0, 0}, {0.2f, 0.3f});  // the overlay is hidden: the button below gets it
  tap({0, 0}, {2, 0});        // lifted outside: no press
  tap({2, 0}, {0, 0});        // went down outside: no press
  // One entry after three taps shows that the second and third pressed nothing.
  EXPECT_EQ(pressed, std::vector<std::string>{"low"});

  overlayPanel->Show();
  // This tap takes two frames right after Show, so the button must already be pressable while its
  // panel is still fading in.
  tap({0, 0}, {0, 0});
  low->interactable = false;
  // Hidden without a fade, so the upper button is out at once. With the lower one not
  // interactable, the next tap must find nothing to press.
  overlayPanel->SetVisibleImmediate(false);
  tap({0, 0}, {0, 0});
  EXPECT_EQ(pressed, (std::vector<std::string>{"low", "high"}));
  // A direct call obeys interactable as well, and the result tells whether the press took place.
  EXPECT_FALSE(low->Press());
  low->interactable = true;
  EXPECT_TRUE(low->Press());
  EXPECT_EQ(pressed.back(), "low");
}

TEST_F(UITest, SharedBackgroundIsAnInstanceOfTheTemplateUnderTheParent) {
  GameObject* tmpl = GameObject::CreateTemplate("Veil");
  tmpl->AddComponent<UIPanel>()->visibleAtStart = false;
  GameObject* parent = GameObject::Create("Root");
  EXPECT_EQ(UI::SetupBackground(nullptr, parent->transform()), nullptr);
  GameObject* first = UI::SetupBackground(tmpl, parent->transform());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform()->parent(), parent->transform());
  // The instance takes over the template's setting and counts as hidden before any frame has run.
  EXPECT_FALSE(first->GetComponent<UIPanel>()->IsVisible());
  EXPECT_EQ(UI::Background(), first);
  GameObject* second = UI::SetupBackground(tmpl, parent->transform());
  EXPECT_EQ(UI::Background(), second);
  // The children are counted only after a frame, when the replaced background must be gone. The
  // first pointer is not used again after the second setup.
  Step(1);
  EXPECT_EQ(parent->transform()->childCount(), 1);
}

}  // namespace

TEST_F(UITest, ANarrowScreenShrinksTheUIToItsWidthAndAnchorsKeepToTheEdges) {
  // Reset does not cover the screen size, so the test saves it here and puts it back at the end.
  // The checks in between do not return early, so that last line is reached.
  const int w0 = Screen::width(), h0 = Screen::height();
  GameObject* camGo = GameObject::Create("Main Camera");
  // The camera stands off the origin, so anchors measured from the world's centre instead of the
  // view's would miss the edges.
  camGo->transform()->position({0, 1, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->isMain = true;
  cam->orthographicSize = 5;
  GameObject* root = GameObject::Create("UIRoot");
  auto* canvas = root->AddComponent<UICanvas>();
  canvas->referenceHalfHeight = 5;
  canvas->referenceHalfWidth = 3;
  auto child = [&](const std::string& name, float x, float y) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->transform()->localPosition({x, y, 0});
    return go;
  };
  GameObject* top = child("top", 2.9f, 0);
  auto* topAnchor = top->AddComponent<UIAnchor>();
  topAnchor->distance = 0.5f;
  GameObject* bottom = child("bottom", -2.9f, 0);
  auto* bottomAnchor = bottom->AddComponent<UIAnchor>();
  bottomAnchor->edge = UIAnchor::Edge::Bottom;
  bottomAnchor->distance = 1;

  struct Case {
    int w, h;
    float halfHeight;  // UI units from the centre to the top edge
  };
  // The half height grows only when the reference half width of 3 would not fit. At 300x1000 a
  // half height of 5 shows 1.5 units to each side, so it becomes 3 / 0.3 = 10. At 1600x1000 it
  // shows 8, and at 600x1000 exactly 3, so both keep 5.
  for (const Case c : {Case{300, 1000, 10}, Case{1600, 1000, 5}, Case{600, 1000, 5}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::Set(c.w, c.h, 160);
    Step(1);
    EXPECT_FLOAT_EQ(canvas->halfHeight(), c.halfHeight);
    // For 300x1000 this is 1000 / 20 = 50 pixels. Screen y counts down from the top, so the
    // anchors land at 25 and 950, and the top object's x is 150 + 145 = 295, just inside 300.
    const float pxPerUnit = static_cast<float>(c.h) / (2 * c.halfHeight);
    const Vec3 t = cam->WorldToScreenPoint(top->transform()->position());
    const Vec3 b = cam->WorldToScreenPoint(bottom->transform()->position());
    EXPECT_NEAR(t.y, 0.5f * pxPerUnit, 0.01f) << "half a unit below the top edge";
    EXPECT_NEAR(b.y, static_cast<float>(c.h) - pxPerUnit, 0.01f) << "a unit above the bottom edge";
    EXPECT_NEAR(t.x, static_cast<float>(c.w) / 2 + 2.9f * pxPerUnit, 0.01f);
    EXPECT_LE(t.x, static_cast<float>(c.w)) << "what fits the reference width fits the screen";
    EXPECT_GE(b.x, 0.0f);
  }
  Screen::Set(w0, h0, 160);
}
