// SPDX-License-Identifier: MIT
// Drawing only what changed: the probe's measure of each renderer (what it paints and where),
// the renderers' declared bounds that culling trusts, the region a change repaints, and the
// list of rectangles that region is kept in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/flat_map.h"
#include "platform/particles.h"
#include "platform/probe_canvas.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace Engine;

namespace {

constexpr int kW = 240;
constexpr int kH = 320;

std::string Str(const PixelRect& r) {
  return "[" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + " .. " + std::to_string(r.x1) + ", " +
         std::to_string(r.y1) + ")";
}

bool Holds(const PixelRect& outer, const PixelRect& inner) {
  return inner.empty() || (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1);
}

// The pixels that are not transparent.
PixelRect Painted(CairoCanvas& canvas) {
  const Rendering::PixelBuffer px = canvas.pixels();
  PixelRect r{kW, kH, 0, 0};
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      std::uint32_t v;
      std::memcpy(&v, px.data + static_cast<std::size_t>(y) * px.stride + static_cast<std::size_t>(x) * 4, 4);
      if ((v >> 24) == 0) continue;
      r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    }
  return r.x0 < r.x1 ? r : PixelRect{};
}

bool SamePixels(CairoCanvas& a, CairoCanvas& b) {
  const Rendering::PixelBuffer pa = a.pixels(), pb = b.pixels();
  for (int y = 0; y < kH; ++y)
    if (std::memcmp(pa.data + static_cast<std::size_t>(y) * pa.stride, pb.data + static_cast<std::size_t>(y) * pb.stride,
                    kW * 4) != 0)
      return false;
  return true;
}

class FlatSquare : public Renderer {
  ENGINE_COMPONENT(FlatSquare)
 public:
  ColorRGBA paint{0.9f, 0.2f, 0.2f, 1};
  void Draw(Canvas& canvas) override {
    canvas.BeginPath();
    canvas.RoundedRect(-0.25f, -0.25f, 0.5f, 0.5f, 0);
    canvas.Fill(paint);
  }
};

template <class T>
T* Add(Vec3 pos, float angle = 0, Vec3 scale = {1, 1, 1}) {
  GameObject* go = GameObject::Create("r");
  go->transform()->position(pos);
  go->transform()->localEulerAngles({0, 0, angle});
  go->transform()->localScale(scale);
  return go->AddComponent<T>();
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    w0_ = Screen::width();
    h0_ = Screen::height();
    Screen::Set(kW, kH, 160);
    Rendering::Install();  // (its exit handler frees the font caches the canvases fill)
    for (CairoCanvas* c : {&a_, &b_}) ASSERT_TRUE(c->Resize(kW, kH));
  }
  void TearDown() override {
    Rendering::Uninstall();
    Scene::Clear();
    Screen::Set(w0_, h0_, 160);
  }
  // Main camera at the origin, 2 * 2 units high (80 px per unit), on `background`.
  Camera* MakeCamera(ColorRGBA background = {0.1f, 0.15f, 0.2f, 1}) {
    GameObject* go = GameObject::Create("Main Camera");
    go->transform()->position({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->isMain = true;
    cam->orthographicSize = 2.0f;
    cam->backgroundColor = background;
    return cam;
  }
  CairoCanvas a_, b_;
  int w0_ = 0, h0_ = 0;
};

// What the probe says one renderer paints, placed as the draw pass places it: with kept
// pictures put down at their pose, or (`reach`) however they are made.
PixelRect Probed(Canvas& metrics, Renderer* r, bool reach = false) {
  ProbeCanvas probe(&metrics);
  probe.screen(kW, kH);
  probe.SetView(0, 0, 2.0f);
  Transform* t = r->transform();
  const Vec3 p = t->position(), s = t->lossyScale();
  probe.Save();
  probe.Translate(p.x, p.y);
  probe.Rotate(t->rotation().EulerAngles().z);
  probe.Scale(s.x, s.y);
  r->Draw(probe);
  probe.Restore();
  return reach ? probe.reach() : probe.bounds();
}

// The renderer's declared bounds on the screen.
PixelRect Declared(Renderer* r) {
  Rect b;
  if (!r->LocalBounds(b)) return {-100000, -100000, 100000, 100000};
  const Camera* cam = Camera::main();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (float x : {b.x, b.x + b.width})
    for (float y : {b.y, b.y + b.height}) {
      const Vec3 sp = cam->WorldToScreenPoint(r->transform()->TransformPoint({x, y, 0}));
      x0 = std::min(x0, sp.x);
      x1 = std::max(x1, sp.x);
      y0 = std::min(y0, sp.y);
      y1 = std::max(y1, sp.y);
    }
  // Anti-aliasing may touch the pixel beside an edge.
  return {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, static_cast<int>(std::ceil(x1)) + 1,
          static_cast<int>(std::ceil(y1)) + 1};
}

}  // namespace

TEST_F(DrawTest, ProbeAndDeclaredBoundsHoldEveryPixelARendererPaints) {
  struct Case {
    const char* what;
    std::function<Renderer*()> make;
  };
  const Case cases[] = {
      {"wheel lifted (its shadow blob reaches furthest)",
       [] {
         auto* w = Add<WheelRenderer>({0.3f, 0.2f, 0});
         w->elevation = 2.5f;
         return w;
       }},
      {"wheel turned and squashed", [] { return Add<WheelRenderer>({0.3f, 0.2f, 0}, 33, {1.3f, 0.8f, 1}); }},
      {"wheel mirrored with round holes",
       [] {
         auto* w = Add<WheelRenderer>({-0.4f, -0.5f, 0}, 12, {-1, 1, 1});
         w->roundHoles = true;
         w->teeth = 9;
         w->spokes = 3;
         return w;
       }},
      {"locked goal tile, scaled down",
       [] {
         auto* tile = Add<TileRenderer>({0.1f, 0.3f, 0}, 0, {0.5f, 0.5f, 1});
         tile->style = TileStyle::Locked;
         tile->marker = TileMarker::End;
         return tile;
       }},
      {"star sprite turned",
       [] {
         auto* s = Add<SpriteRenderer>({0.5f, -0.2f, 0}, 20);
         s->shape = "star";
         s->size = {1.2f, 0.7f};
         return s;
       }},
      {"glow", [] { return Add<GlowRenderer>({-0.6f, 0.6f, 0}); }},
      {"text", [] {
         auto* text = Add<TextRenderer>({0, 1.2f, 0}, 8);
         text->text = "Level 12 WWW";
         text->height = 0.35f;
         return text;
       }},
      {"arrow with an outline",
       [] {
         auto* img = Add<UIImage>({0.4f, -1.0f, 0}, 0);
         img->shape = UIShape::ArrowRight;
         img->size = {0.6f, 0.7f};
         img->outlineWidth = 0.08f;
         return img;
       }},
      {"particles flying in the world",
       [] {
         auto* ps = Add<ParticleSystem>({0, 0, 0});
         ps->simulationSpace = ParticleSimulationSpace::World;
         ps->startSpeed = {0.5f, 2.0f};
         ps->shape = ParticleShape::Circle;
         ps->shapeRadius = 0.3f;
         ps->Emit(30);
         ps->Step(0.3f);
         return ps;
       }},
  };
  for (bool pictures : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (pictures ? ", from pictures" : ", from paths"));
      Scene::Clear();
      MakeCamera({0, 0, 0, 0});
      Renderer* r = c.make();
      a_.picturesEnabled(pictures);
      DrawScene(a_, kW, kH);
      const PixelRect painted = Painted(a_);
      ASSERT_FALSE(painted.empty());
      // Drawn from paths, the pictures' poses say nothing: what they may reach holds it.
      const PixelRect probed = Probed(a_, r, !pictures), reach = Probed(a_, r, true);
      EXPECT_TRUE(Holds(probed, painted)) << "probed " << Str(probed) << ", painted " << Str(painted);
      EXPECT_TRUE(Holds(reach, probed)) << "reach " << Str(reach) << ", probed " << Str(probed);
      EXPECT_TRUE(Holds(Declared(r), painted)) << "declared " << Str(Declared(r)) << ", painted " << Str(painted);
    }
  }
}

TEST_F(DrawTest, ARedrawPaintsWhatChangedAndNothingWhenNothingDid) {
  MakeCamera();
  FlatSquare* moving = Add<FlatSquare>({-1, 1, 0});
  FlatSquare* doomed = Add<FlatSquare>({1, -1, 0});
  Add<WheelRenderer>({0.8f, 1.0f, 0}, 10);
  SceneRedraw redraw;
  EXPECT_TRUE(redraw.Draw(a_, kW, kH).full()) << "the first picture is whole";

  EXPECT_TRUE(redraw.Draw(a_, kW, kH).empty()) << "nothing changed: nothing painted";

  // The square (40 px) moves 0.5 units (40 px) right: its old and new places, about 80 x 40.
  moving->transform()->position({-0.5f, 1, 0});
  const DirtyRegion& region = redraw.Draw(a_, kW, kH);
  ASSERT_FALSE(region.empty());
  EXPECT_FALSE(region.full());
  EXPECT_TRUE(region.Contains({20, 60, 100, 100})) << Str(region.bounds());
  EXPECT_LT(region.area(), 90 * 50);
  DrawScene(b_, kW, kH);
  EXPECT_TRUE(SamePixels(a_, b_));

  // A renderer that goes leaves the background behind; a colour change repaints in place.
  DestroyImmediate(doomed->gameObject());
  moving->paint = {0.2f, 0.9f, 0.2f, 1};
  moving->Changed();
  EXPECT_FALSE(redraw.Draw(a_, kW, kH).empty());
  DrawScene(b_, kW, kH);
  EXPECT_TRUE(SamePixels(a_, b_));

  // A camera that moves changes every pixel.
  Camera::main()->transform()->position({0.1f, 0, -10});
  EXPECT_TRUE(redraw.Draw(a_, kW, kH).full());
}

TEST_F(DrawTest, StandInPicturesArePaintedAgainUntilTheExactOnesShow) {
  // One picture recorded per frame: a dozen wheels at their own angles start with stand-ins
  // (or paths) and are repainted, frame after frame, until every picture is exact.
  MakeCamera();
  for (int i = 0; i < 12; ++i)
    Add<WheelRenderer>({-1.2f + 0.8f * static_cast<float>(i % 4), -1.2f + 1.0f * static_cast<float>(i / 4), 0},
                       static_cast<float>(i) * 7.3f)
        ->radius = 0.35f;
  a_.recordsPerFrame(1);
  b_.recordsPerFrame(1 << 20);
  SceneRedraw redraw;
  redraw.Draw(a_, kW, kH);
  DrawScene(b_, kW, kH);
  EXPECT_FALSE(SamePixels(a_, b_)) << "not every picture could be made in the first frame";
  int frames = 0;
  while (!redraw.Draw(a_, kW, kH).empty() && frames < 200) ++frames;
  EXPECT_LT(frames, 200) << "the repaints end";
  EXPECT_TRUE(SamePixels(a_, b_));
}

// The scale that takes a picture seen at 80 px per unit `share` of the way to the edge of its
// next 1 % step.
float Grown(float share) {
  const double steps = std::log(80.0) / std::log(1.01);
  const double toEdge = std::floor(steps) + 0.5 - steps;
  return static_cast<float>(std::pow(1.01, toEdge * share));
}

TEST_F(DrawTest, KeptPicturesAreRepaintedWhenThePoseTheyArePutDownAtChanges) {
  // A picture is put down at a whole pixel, a 1 degree step of turn and 1 % steps of scale:
  // a drift within those paints the same pixels and is not repainted. Drawn from paths (a canvas
  // that keeps no pictures) every drift shows.
  struct Step {
    const char* what;
    float dx;     // device pixels from the start
    float angle;  // degrees
    float scale;
    bool repaintedFromPictures;
  };
  const Step steps[] = {
      {"a tenth of a pixel", 0.1f, 0, 1, false},
      {"just short of the half pixel", 0.25f, 0, 1, false},
      {"past the half pixel", 0.5f, 0, 1, true},
      {"turned by a third of a degree", 0.5f, 0.3f, 1, false},
      {"turned past the half degree", 0.5f, 0.8f, 1, true},
      {"grown less than to the next step", 0.5f, 0.8f, Grown(0.5f), false},
      {"grown past the next step's edge", 0.5f, 0.8f, Grown(1.2f), true},
  };
  for (bool pictures : {true, false}) {
    SCOPED_TRACE(pictures ? "kept pictures" : "paths");
    Scene::Clear();
    MakeCamera();  // 80 px per unit, the origin at (120, 160)
    a_.picturesEnabled(pictures);
    b_.picturesEnabled(pictures);
    // The star's origin at device (100.2, 140.2): clear of every rounding edge.
    const Vec3 start{(100.2f - 120) / 80, (160 - 140.2f) / 80, 0};
    auto* star = Add<SpriteRenderer>(start);
    star->shape = "star";
    star->size = {0.8f, 0.8f};
    SceneRedraw redraw;
    redraw.Draw(a_, kW, kH);
    while (!redraw.Draw(a_, kW, kH).empty()) {
    }
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      Transform* t = star->transform();
      t->position({start.x + step.dx / 80, start.y, 0});
      t->localEulerAngles({0, 0, step.angle});
      t->localScale({step.scale, step.scale, 1});
      const bool repainted = !redraw.Draw(a_, kW, kH).empty();
      EXPECT_EQ(repainted, pictures ? step.repaintedFromPictures : true);
      DrawScene(b_, kW, kH);
      EXPECT_TRUE(SamePixels(a_, b_));
    }
  }
  a_.picturesEnabled(true);
  b_.picturesEnabled(true);
}

TEST_F(DrawTest, WhatWouldStrokeIsAPictureAndRepaintedOnlyWhereAChangeReachesIt) {
  // An outlined UI image, and a sprite first drawn from paths for want of a picture (the
  // canvas's recording budget spent): once painted from their pictures, a square sliding over a
  // corner of each repaints that corner alone, and the pixels stay those of a whole repaint.
  MakeCamera();
  auto* plate = Add<UIImage>({-0.6f, 0.8f, 0});
  plate->shape = UIShape::Rect;
  plate->size = {1.4f, 0.9f};
  plate->cornerRadius = 0.3f;
  plate->color = {0.3f, 0.25f, 0.4f, 1};
  plate->outlineWidth = 0.08f;
  plate->outlineColor = {0.9f, 0.7f, 0.3f, 1};
  auto* star = Add<SpriteRenderer>({0.3f, -0.9f, 0});
  star->shape = "star";
  star->size = {1.2f, 1.2f};
  FlatSquare* square = Add<FlatSquare>({0.2f, 0.4f, 0});
  square->sortingOrder = 2000;  // above the UI
  SceneRedraw redraw;
  a_.recordsPerFrame(0);
  redraw.Draw(a_, kW, kH);
  a_.recordsPerFrame(24);
  int frames = 0;
  while (!redraw.Draw(a_, kW, kH).empty() && frames < 10) ++frames;
  ASSERT_LT(frames, 10) << "the pictures show, and then nothing changes";
  const PixelRect plateAt = Probed(a_, plate), starAt = Probed(a_, star);
  struct Slide {
    const char* what;
    Vec3 to;
    PixelRect whole;
  };
  for (const Slide& slide : {Slide{"over the plate's corner", {0.2f, 0.35f, 0}, plateAt},
                             Slide{"over the star's tip", {0.3f, -0.3f, 0}, starAt},
                             Slide{"a little further", {0.32f, -0.33f, 0}, starAt}}) {
    SCOPED_TRACE(slide.what);
    square->transform()->position(slide.to);
    const DirtyRegion& region = redraw.Draw(a_, kW, kH);
    ASSERT_FALSE(region.empty());
    EXPECT_TRUE(region.Intersects(slide.whole));
    EXPECT_FALSE(region.Contains(slide.whole)) << "repainted whole: " << Str(region.bounds());
    DrawScene(b_, kW, kH);
    EXPECT_TRUE(SamePixels(a_, b_));
  }
}

TEST_F(DrawTest, WhatAFadedOutPanelHoldsIsNeitherMeasuredNorDrawnUntilItShowsAgain) {
  // A panel keeps its renderers while hidden (a game keeps every panel it may show): faded
  // out, nothing on or below it is drawn, not even by the measuring pass, and the picture is
  // that of a scene without them; shown again, they draw as before.
  struct CountingSquare : FlatSquare {
    int* draws = nullptr;
    void Draw(Canvas& canvas) override {
      ++*draws;
      FlatSquare::Draw(canvas);
    }
  };
  MakeCamera();
  GameObject* root = GameObject::Create("Panel");
  auto* panel = root->AddComponent<UIPanel>();
  panel->pop = false;
  int draws = 0;
  auto* own = root->AddComponent<CountingSquare>();  // on the panel's own object
  own->draws = &draws;
  GameObject* child = GameObject::Create("Part");
  child->transform()->SetParent(root->transform(), false);
  child->transform()->localPosition({0.8f, -0.6f, 0});
  auto* below = child->AddComponent<CountingSquare>();
  below->draws = &draws;
  below->paint = {0.2f, 0.5f, 0.9f, 1};
  FlatSquare* outside = Add<FlatSquare>({-1, 1, 0});
  SceneRedraw redraw;
  redraw.Draw(a_, kW, kH);
  ASSERT_GT(draws, 0);
  const PixelRect ownAt = Probed(a_, own), belowAt = Probed(a_, below);

  panel->SetVisibleImmediate(false);
  draws = 0;
  const DirtyRegion& gone = redraw.Draw(a_, kW, kH);
  EXPECT_TRUE(gone.Contains(ownAt) && gone.Contains(belowAt)) << Str(gone.bounds());
  EXPECT_EQ(draws, 0);
  DrawScene(b_, kW, kH);
  EXPECT_EQ(draws, 0);
  EXPECT_TRUE(SamePixels(a_, b_));
  DestroyImmediate(root);  // the same picture as a scene without the panel
  DrawScene(b_, kW, kH);
  EXPECT_TRUE(SamePixels(a_, b_));

  // Shown again (a new panel, the old one is gone): both draw, measured and painted.
  root = GameObject::Create("Panel");
  panel = root->AddComponent<UIPanel>();
  panel->pop = false;
  panel->SetVisibleImmediate(false);
  own = root->AddComponent<CountingSquare>();
  own->draws = &draws;
  redraw.Draw(a_, kW, kH);
  EXPECT_EQ(draws, 0);
  panel->SetVisibleImmediate(true);
  const DirtyRegion& back = redraw.Draw(a_, kW, kH);
  EXPECT_GT(draws, 0);
  EXPECT_TRUE(back.Contains(ownAt)) << Str(back.bounds());
  DrawScene(b_, kW, kH);
  EXPECT_TRUE(SamePixels(a_, b_));
  EXPECT_TRUE(redraw.Draw(a_, kW, kH).empty());
  (void)outside;
}

TEST_F(DrawTest, AFrameVisitsOnlyWhatChangedMovedOrCameAndPaintsWhatAWholeRepaintWould) {
  // A grid of 8 x 8 squares, a figure of a parent and two parts, and a panel with a part: once
  // drawn, a frame measures only the renderers a change reaches (a debug build measures the
  // others too, to check), in every case the same picture as a whole repaint, and one with
  // nothing announced measures and paints nothing.
  MakeCamera();
  std::vector<FlatSquare*> grid;
  for (int i = 0; i < 64; ++i) {
    auto* c = Add<FlatSquare>({-1.4f + 0.4f * static_cast<float>(i % 8), -1.9f + 0.3f * static_cast<float>(i / 8), 0});
    c->paint = {0.2f + 0.01f * static_cast<float>(i), 0.4f, 0.6f, 1};
    grid.push_back(c);
  }
  GameObject* figure = GameObject::Create("Figure");
  figure->transform()->position({0.5f, 0.9f, 0});
  std::vector<FlatSquare*> parts;
  for (float dx : {-0.3f, 0.3f}) {
    GameObject* part = GameObject::Create("Part");
    part->transform()->SetParent(figure->transform(), false);
    part->transform()->localPosition({dx, 0, 0});
    parts.push_back(part->AddComponent<FlatSquare>());
  }
  GameObject* panelObject = GameObject::Create("Panel");
  auto* panel = panelObject->AddComponent<UIPanel>();
  panel->pop = false;
  auto* grey = panelObject->AddComponent<UIEffect>();
  GameObject* labelObject = GameObject::Create("Label");
  labelObject->transform()->SetParent(panelObject->transform(), false);
  auto* label = labelObject->AddComponent<UIImage>();
  label->size = {0.5f, 0.3f};
  label->color = {0.9f, 0.8f, 0.3f, 1};
  panelObject->transform()->position({-0.8f, 1.2f, 0});

  // A small wheel (6 px across): it turns in steps of several degrees.
  auto* wheel = Add<WheelRenderer>({1.2f, 1.5f, 0});
  wheel->radius = 0.035f;
  wheel->toothDepth = 0.01f;
  wheel->hubRadius = 0.01f;
  SceneRedraw redraw;
  redraw.Draw(a_, kW, kH, &b_);
  EXPECT_EQ(redraw.kept(), 64 + 2 + 1 + 1);
  const auto turn = [wheel](float degrees) {
    wheel->transform()->localEulerAngles({0, 0, wheel->transform()->localEulerAngles().z + degrees});
  };
  CairoCanvas whole;
  ASSERT_TRUE(whole.Resize(kW, kH));

  struct Change {
    const char* what;
    std::function<void()> make;
    int measured;  // renderers measured by the frame after it
    bool paints;
  };
  const Change changes[] = {
      {"nothing", [] {}, 0, false},
      {"a pose set again as it was", [&] { grid[3]->transform()->position(grid[3]->transform()->position()); }, 0, false},
      {"one square moved", [&] { grid[9]->transform()->localPosition({-1.0f, -1.45f, 0}); }, 1, true},
      {"one square recoloured and announced", [&] {
         grid[20]->paint = {1, 0, 0, 1};
         grid[20]->Changed();
       }, 1, true},
      // (A square paints its own colour: measured, and found to draw as before.)
      {"a material colour (asked for, so announced)", [&] { grid[30]->material()->color = {0.5f, 1, 1, 1}; }, 1, false},
      {"the figure's parent turned: both parts", [&] { figure->transform()->localEulerAngles({0, 0, 20}); }, 2, true},
      {"a square raised above the others (drawn later)", [&] {
         grid[10]->sortingOrder = 5;
         grid[10]->transform()->localPosition({-0.55f, -1.55f, 0});
       }, 1, true},
      {"an effect above the label greys it", [&] { grey->effectMode(EffectMode::Grayscale); }, 1, true},
      {"the panel hidden: what is on it goes unmeasured", [&] { panel->SetVisibleImmediate(false); }, 0, true},
      {"and shown", [&] { panel->SetVisibleImmediate(true); }, 1, true},
      // Moved less than takes its picture to another pose: not measured, and nothing to paint.
      {"the wheel turned by a fraction of its step", [&] { turn(0.4f); }, 0, false},
      {"and on by a whole step", [&] { turn(15.0f); }, 1, true},
      {"a square switched off", [&] { grid[40]->gameObject()->SetActive(false); }, 0, true},
      {"and on again", [&] { grid[40]->gameObject()->SetActive(true); }, 1, true},
      {"a square destroyed", [&] { DestroyImmediate(grid[50]->gameObject()); }, 0, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Settle first: renderers changed lately join the still layer after a while.
    for (int i = 0; i < 40; ++i) redraw.Draw(a_, kW, kH, &b_);
    c.make();
    const DirtyRegion& region = redraw.Draw(a_, kW, kH, &b_);
    EXPECT_EQ(redraw.measured(), c.measured);
    EXPECT_EQ(!region.empty(), c.paints) << Str(region.bounds());
    DrawScene(whole, kW, kH);
    EXPECT_TRUE(SamePixels(a_, whole));
  }
}

TEST_F(DrawTest, ARendererChangingLowInTheOrderUnderManyStillOnesIsPaintedInTheStillLayer) {
  // A small square first in the order changes every frame (moved, recoloured) while a turning
  // wheel lies over a grid of still squares: the layer keeps the small one with the grid under
  // the wheel and is painted again under it as it changes. Frame by frame the same pixels as a
  // whole repaint.
  MakeCamera();
  FlatSquare* low = Add<FlatSquare>({-1.2f, 1.6f, 0});
  for (int i = 0; i < 60; ++i)
    Add<FlatSquare>({-1.2f + 0.3f * static_cast<float>(i % 10), -1.5f + 0.3f * static_cast<float>(i / 10), 0})->sortingOrder = 1;
  auto* wheel = Add<WheelRenderer>({0.2f, -0.6f, 0});
  wheel->sortingOrder = 2;
  CairoCanvas whole;
  ASSERT_TRUE(whole.Resize(kW, kH));
  SceneRedraw redraw;
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    low->transform()->position({-1.2f + 0.01f * static_cast<float>(frame % 7), 1.6f, 0});
    low->paint = {0.9f, 0.2f + 0.01f * static_cast<float>(frame % 5), 0.2f, 1};
    low->Changed();
    wheel->transform()->localEulerAngles({0, 0, 7.0f * static_cast<float>(frame)});
    redraw.Draw(a_, kW, kH, &b_);
    DrawScene(whole, kW, kH);
    ASSERT_TRUE(SamePixels(a_, whole));
  }
}

#ifndef NDEBUG
TEST_F(DrawTest, AChangeNobodyAnnouncedFailsTheDebugBuildsCheck) {
  // Every drawn frame of a debug build measures what the marks say did not change: a field
  // written without Changed (or a pose written past the setters) stops the program there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MakeCamera();
  FlatSquare* square = Add<FlatSquare>({0, 0, 0});
  SceneRedraw redraw;
  redraw.Draw(a_, kW, kH);
  redraw.Draw(a_, kW, kH);
  const auto unannounced = [&] {
    square->paint = {0, 1, 0, 1};
    redraw.Draw(a_, kW, kH);
  };
  EXPECT_DEATH(unannounced(), "changed unannounced");
  square->paint = {0, 1, 0, 1};
  square->Changed();
  EXPECT_FALSE(redraw.Draw(a_, kW, kH).empty());
}
#endif

TEST(DrawMarksTest, EveryReaderSeesEachMarkSinceItsLastReadAndIsToldWhenMarksWereLost) {
  Scene::Clear();
  GameObject* go = GameObject::Create("o");
  Transform* t = go->transform();
  std::vector<DrawMarks::Mark> got;
  DrawMarks::Reader first;
  EXPECT_FALSE(first.Take(got)) << "a new reader has missed everything before it";
  t->localPosition({1, 0, 0});
  t->localPosition({2, 0, 0});  // marked twice between reads: logged once
  DrawMarks::Reader second;
  ASSERT_TRUE(first.Take(got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].object, t);
  EXPECT_TRUE(got[0].moved);
  EXPECT_FALSE(second.Take(got));
  t->localPosition({3, 0, 0});
  ASSERT_TRUE(first.Take(got));
  EXPECT_EQ(got.size(), 1u);
  ASSERT_TRUE(second.Take(got));
  EXPECT_EQ(got.size(), 1u) << "each reader from where it stopped";
  // More marks than the log keeps between two reads of one reader: it is told so.
  std::vector<Transform*> many;
  for (std::size_t i = 0; i < DrawMarks::kMaxLogged + 1000; ++i) {
    if (many.size() < 1000) many.push_back(GameObject::Create("m")->transform());
    many[i % many.size()]->localPosition({static_cast<float>(i), 0, 0});
    if (i % many.size() == many.size() - 1) {
      ASSERT_TRUE(second.Take(got));  // the second keeps up
    }
  }
  EXPECT_FALSE(first.Take(got));
  Scene::Clear();
}

// ---------------------------------------------------------------- the region

TEST(DirtyRegionTest, RectanglesMergeWhenTheyTouchStayApartOtherwiseAndFillTheScreenAtLast) {
  struct Case {
    const char* what;
    std::vector<PixelRect> added;
    std::vector<PixelRect> expected;  // in no particular order
    bool full;
  };
  const Case cases[] = {
      {"one", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}, false},
      {"clipped to the screen", {{-5, 90, 20, 150}}, {{0, 90, 20, 100}}, false},
      {"empty ones are nothing", {{10, 10, 10, 20}, {5, 5, 4, 9}}, {}, false},
      {"overlapping merge", {{10, 10, 20, 20}, {15, 15, 30, 25}}, {{10, 10, 30, 25}}, false},
      {"near ones merge", {{10, 10, 20, 20}, {22, 10, 30, 20}}, {{10, 10, 30, 20}}, false},
      {"far ones stay apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}, false},
      {"a bridge joins two", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 2, 42, 8}}, {{0, 0, 50, 10}}, false},
      {"most of the screen is all of it", {{0, 0, 90, 80}}, {{0, 0, 100, 100}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirtyRegion r;
    r.Reset(100, 100);
    for (const PixelRect& a : c.added) r.Add(a);
    std::vector<PixelRect> got(r.rects().begin(), r.rects().end());
    auto less = [](const PixelRect& a, const PixelRect& b) { return std::tie(a.x0, a.y0) < std::tie(b.x0, b.y0); };
    std::vector<PixelRect> want = c.expected;
    std::sort(got.begin(), got.end(), less);
    std::sort(want.begin(), want.end(), less);
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.full(), c.full);
  }
}

TEST(DirtyRegionTest, ManyScatteredRectanglesStayFewAndCoverEveryOne) {
  DirtyRegion r;
  r.Reset(1000, 1000);
  std::mt19937 rng(7);
  std::vector<PixelRect> added;
  for (int i = 0; i < 200; ++i) {
    const int x = static_cast<int>(rng() % 990), y = static_cast<int>(rng() % 990);
    added.push_back({x, y, x + 6, y + 6});
    r.Add(added.back());
  }
  EXPECT_LE(r.rects().size(), static_cast<std::size_t>(DirtyRegion::kMaxRects));
  for (const PixelRect& a : added) EXPECT_TRUE(r.Contains(a) || r.full()) << Str(a);
  for (std::size_t i = 0; i < r.rects().size(); ++i)
    for (std::size_t j = i + 1; j < r.rects().size(); ++j)
      EXPECT_FALSE(r.rects()[i].Intersects(r.rects()[j])) << "each pixel is painted once";
}

// ---------------------------------------------------------------- the map the pass keeps

TEST(FlatMapTest, BehavesAsAMapThroughInsertsAndErasesThatCollide) {
  FlatMap<int, int> map;
  std::map<int, int> reference;
  std::mt19937 rng(11);
  for (int step = 0; step < 20000; ++step) {
    // Keys that are multiples of 64 crowd the same buckets.
    const int key = 1 + static_cast<int>(rng() % 300) * 64;
    if (rng() % 3 == 0) {
      EXPECT_EQ(map.Erase(key), reference.erase(key) == 1);
    } else {
      map[key] = step;
      reference[key] = step;
    }
    if (step % 1000 == 0) {
      ASSERT_EQ(map.size(), reference.size());
      for (const auto& [k, v] : reference) {
        const int* found = map.Find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, v);
      }
    }
  }
  int visited = 0;
  map.ForEach([&](int k, int v) {
    ++visited;
    EXPECT_EQ(reference.at(k), v);
  });
  EXPECT_EQ(visited, static_cast<int>(reference.size()));
  EXPECT_EQ(map.Find(0), nullptr) << "the empty key is never a key";
}
