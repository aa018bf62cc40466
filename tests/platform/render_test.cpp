// SPDX-License-Identifier: MIT
#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/ui.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The three colours lie far apart in at least one channel (red 0.1 against 0.9, blue 0.3 against
// 0.9), so a check within Near's tolerance cannot mistake one for another. Keep that gap when
// changing them.
constexpr ColorRGBA kBackground{0.10f, 0.20f, 0.30f, 1.0f};
constexpr ColorRGBA kRed{0.9f, 0.1f, 0.1f, 1.0f};
constexpr ColorRGBA kBlue{0.1f, 0.1f, 0.9f, 1.0f};

// Compares channel by channel, alpha included, and the limit itself still counts as near. The
// default 0.03 is about 7.6 steps of an 8-bit channel, which leaves room for rounding but not for
// a different paint.
bool Near(const ColorRGBA& a, const ColorRGBA& b, float tol = 0.03f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
         std::fabs(a.a - b.a) <= tol;
}

// Meant for the message streamed after an expectation. GoogleTest evaluates that part only when
// the check fails, so the string costs nothing in a passing run.
std::string Str(const ColorRGBA& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

// A renderer that fills a square of side `side` in one flat colour.
class FlatSquare : public Renderer {
  ENGINE_COMPONENT(FlatSquare)
 public:
  ColorRGBA paint = ColorRGBA::White();
  float side = 1.0f;
  // The square is centred on the object's own origin: side 0.2 spans -0.1 to 0.1 on both axes.
  // Tests can therefore use the object's position as the square's centre when they work out
  // pixels.
  void Draw(Canvas& canvas) override {
    canvas.BeginPath();
    canvas.RoundedRect(-side / 2, -side / 2, side, side, 0);
    canvas.Fill(Tint(paint, color()));
  }
};

// Misbehaves the way careless drawing code does: more restores than saves.
class Unbalanced : public Renderer {
  ENGINE_COMPONENT(Unbalanced)
 public:
  // Both restores come before any save made here, and the save at the end is left open. The canvas
  // is thus unbalanced in both directions when the next renderer gets its turn.
  void Draw(Canvas& canvas) override {
    canvas.Restore();
    canvas.Restore();
    canvas.Save();
  }
};

// Scene, clock, screen size and rendering are reached through static calls, so one test could leak
// into the next. The fixture starts each test from an empty scene on a 200 x 300 screen and puts
// the old screen values back afterwards.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    // The old screen values must be read before Screen::Set below overwrites them, since TearDown
    // has no other source for them.
    w0_ = Screen::width();
    h0_ = Screen::height();
    dpi0_ = Screen::dpi();
    Screen::Set(200, 300, 160);
    Rendering::Install();
    // Process id plus test name gives each test its own folder, so test processes running side by
    // side do not overwrite or delete each other's pictures.
    dir_ = fs::temp_directory_path() /
           ("cogsong_render_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Rendering::Uninstall();
    Scene::Clear();
    Screen::Set(w0_, h0_, dpi0_);
    // With an error_code, remove_all reports a file system failure through it and does not throw.
    // A folder that cannot be deleted therefore does not fail the test, and the code is ignored on
    // purpose.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Main camera at (x, y) showing 2 * size world units of height: 300 px / (2 * size).
  Camera* MakeCamera(float x = 0, float y = 0, float size = 1.5f) {
    GameObject* go = GameObject::Create("Main Camera");
    go->transform()->position({x, y, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->isMain = true;
    // With the default 1.5 this is 300 / 3 = 100 px per unit. For a camera at the origin, world
    // (x, y) then lands on pixel (100 + 100x, 150 - 100y), which is where most of the expected
    // pixel positions in these tests come from.
    cam->orthographicSize = size;
    cam->backgroundColor = kBackground;
    return cam;
  }

  // Creates one object per component and places it before the component is added. The tests never
  // delete the returned pointer, and after Scene::Clear they fetch new ones, so do not carry a
  // result across a clear.
  template <class T>
  T* Add(const std::string& name, Vec3 pos) {
    GameObject* go = GameObject::Create(name);
    go->transform()->position(pos);
    return go->AddComponent<T>();
  }

  // Paint and side are set before the first frame is drawn. Tests that alter the paint of a square
  // already drawn call Changed() as well, so that the next frame knows there is something to
  // repaint.
  FlatSquare* Square(Vec3 pos, ColorRGBA paint, float side = 1.0f) {
    auto* s = Add<FlatSquare>("square", pos);
    s->paint = paint;
    s->side = side;
    return s;
  }

  // Reads the frame drawn last and draws nothing itself, so a render must come first. Rows count
  // from the top, so a smaller y is higher up in the world.
  ColorRGBA At(int x, int y) { return Rendering::PixelColor(Rendering::LastFramePixels(), x, y); }

  fs::path dir_;

 private:
  int w0_ = 0, h0_ = 0;
  float dpi0_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- the picture

TEST_F(RenderTest, SmallSceneDrawsAndSavesAsPng) {
  MakeCamera();
  auto* tile = Add<TileRenderer>("tile", {-0.45f, 0.6f, 0});
  // White as the base colour leaves the red to the material, so the face check further down also
  // shows that the material's colour reaches the tile.
  tile->baseColor = ColorRGBA::White();
  tile->material()->color = kRed;
  auto* wheel = Add<WheelRenderer>("wheel", {0.4f, -0.5f, 0});
  wheel->radius = 0.4f;
  wheel->teeth = 14;
  wheel->sortingOrder = 1;
  auto* text = Add<TextRenderer>("label", {0, 1.25f, 0});
  text->text = "Level 1";
  text->height = 0.3f;
  text->bold = true;

  const std::string path = (dir_ / "shot.png").string();
  // The request only queues the path. The picture is written while Frame::Run goes through its
  // draw phase, which is why the pending count is checked after the frame and not before.
  Rendering::RequestScreenshot(path);
  Frame::Run(1.0f / 60);
  EXPECT_EQ(Rendering::pendingScreenshots(), 0);

  Rendering::PixelBuffer px = Rendering::LastFramePixels();
  // An assertion and not an expectation, because the pixel reads that follow need a picture to
  // read from.
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(px.width, 200);
  EXPECT_EQ(px.height, 300);
  // The tile's face centre: world (-0.45, 0.6) -> pixel (100 - 45, 150 - 60).
  ColorRGBA face = At(55, 90);
  EXPECT_GT(face.r, 0.6f) << Str(face);
  EXPECT_LT(face.g, 0.3f) << Str(face);
  EXPECT_LT(face.b, 0.3f) << Str(face);
  // The wheel is brass (warm, red above blue) just inside its teeth, away from the windows.
  ColorRGBA brass = At(140, 150 + 50 + 30);
  EXPECT_GT(brass.r, brass.b + 0.2f) << Str(brass);
  // Somewhere the label's letters are nearly white.
  bool lettering = false;
  // The label's centre at height 1.25 is row 150 - 125 = 25, and its 0.3 units are 30 px.
  // Antialiasing makes single pixels unreliable, so the block is searched, and both loops stop at
  // the first light pixel.
  for (int x = 40; x < 160 && !lettering; ++x)
    for (int y = 15; y < 40 && !lettering; ++y) lettering = At(x, y).r > 0.85f && At(x, y).b > 0.85f;
  EXPECT_TRUE(lettering);
  // Outside everything: the background.
  EXPECT_TRUE(Near(At(5, 295), kBackground)) << Str(At(5, 295));
  EXPECT_TRUE(Near(At(195, 5), kBackground)) << Str(At(195, 5));

  Rendering::Image png;
  ASSERT_TRUE(Rendering::LoadPng(path, png));
  EXPECT_EQ(png.width, 200);
  EXPECT_EQ(png.height, 300);
  // The file is compared with the frame in memory at a tile, a wheel and a background pixel. The
  // tolerance of 0.01 is about two and a half 8-bit steps, so swapped channels or a lossy alpha
  // conversion would show.
  for (auto [x, y] : {std::pair{55, 90}, std::pair{140, 230}, std::pair{5, 295}})
    EXPECT_TRUE(Near(Rendering::PixelColor(png.pixels(), x, y), At(x, y), 0.01f)) << x << "," << y;
}

TEST_F(RenderTest, CameraMapsWorldToPixelsWithYUp) {
  MakeCamera(2, 1, 1.5f);  // 100 px per unit
  // One unit right of the camera is 100 px, so the centre falls on x = 200, just past the last
  // column. The square spans 190 to 210, and its visible left half covers column 199.
  Square({3.0f, 1.0f, 0}, kRed, 0.2f);   // right of the centre
  Square({2.0f, 1.5f, 0}, kBlue, 0.2f);  // above it
  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(200 - 1, 150), kRed)) << Str(At(199, 150));  // at the right edge
  EXPECT_TRUE(Near(At(100, 100), kBlue)) << Str(At(100, 100));
  // If the y axis were not flipped, the blue square would show up here, 50 px below the centre,
  // and not 50 px above it.
  EXPECT_TRUE(Near(At(100, 200), kBackground)) << Str(At(100, 200));  // below: nothing
}

TEST_F(RenderTest, VirtualCameraWithHighestPriorityPlacesMainCamera) {
  Camera* cam = MakeCamera(0, 0, 1.5f);
  auto addVcam = [&](Vec3 pos, int priority, float size) {
    auto* v = Add<VirtualCamera>("vcam", pos);
    v->priority = priority;
    v->orthographicSize = size;
    return v;
  };
  // The lower priority is created first, and the two differ in position and size, so each check
  // below can tell which one placed the main camera.
  VirtualCamera* low = addVcam({-5, 0, 0}, 5, 3.0f);
  VirtualCamera* high = addVcam({5, 2, 0}, 20, 0.75f);
  Square({5, 2, 0}, kRed, 0.2f);

  Rendering::RenderFrameToPixels();
  // Only x and y come from the virtual camera. Its own z is 0, yet the main camera stays at -10
  // and keeps its distance from the scene.
  EXPECT_EQ(cam->transform()->position(), (Vec3{5, 2, -10}));
  EXPECT_FLOAT_EQ(cam->orthographicSize, 0.75f);
  // 200 px per unit: the 0.2 square spans 40 px about the centre.
  EXPECT_TRUE(Near(At(100 + 18, 150), kRed)) << Str(At(118, 150));

  // Disabling the component takes it out of the choice, and the next lower priority takes over.
  // The red square is then 10 units from a view only 4 units wide (200 px at 50 px per unit),
  // hence the plain background.
  high->enabled(false);
  Rendering::RenderFrameToPixels();
  EXPECT_EQ(cam->transform()->position(), (Vec3{-5, 0, -10}));
  EXPECT_FLOAT_EQ(cam->orthographicSize, 3.0f);
  EXPECT_TRUE(Near(At(100, 150), kBackground));

  // This one is switched off through its object and not its component, so that both ways of
  // leaving the choice are covered.
  low->gameObject()->SetActive(false);
  // The earlier frame left the main camera at x = -5, so it is moved by hand first. A position
  // that survives the next frame then proves that nothing steered it.
  cam->transform()->position({0, 0, -10});
  Rendering::RenderFrameToPixels();  // no virtual camera: the camera keeps its own pose
  EXPECT_EQ(cam->transform()->position(), (Vec3{0, 0, -10}));
}

TEST_F(RenderTest, NoMainCameraDrawsBlack) {
  // The square sits on the pixel that is checked, so black there means the scene was not drawn,
  // and not merely that the spot was empty.
  Square({0, 0, 0}, kRed);
  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(100, 150), {0, 0, 0, 1}));
}

// ---------------------------------------------------------------- order and visibility

struct OrderCase {
  // Streamed into the failure message, since all the cases share one expectation inside a loop.
  const char* what;
  int orderA;
  float zA;
  int orderB;
  float zB;
  // Object a is created first and painted red, b second and blue. True therefore expects red at
  // the centre, and a full tie expects blue because the later one covers the earlier.
  bool aOnTop;
};

TEST_F(RenderTest, SortingOrderThenFartherFirstThenCreationOrder) {
  // Whatever is drawn later ends up on top. In the third case a is farther away (z 5 against -5)
  // but its order 1 beats 0, so depth is not consulted. In the fifth the orders tie, so b at z 3
  // is drawn first and a covers it although a is older.
  const OrderCase cases[] = {
      {"same order and depth: the later one on top", 0, 0, 0, 0, false},
      {"higher sorting order on top", 1, 0, 0, 0, true},
      {"higher sorting order wins over depth", 1, 5, 0, -5, true},
      {"negative orders sort too", -2, 0, -3, 0, true},
      {"same order: the farther one (greater z) first", 0, 0, 0, 3, true},
      {"same order: nearer later one on top", 0, 1, 0, 0, false},
  };
  for (const OrderCase& c : cases) {
    // Clearing removes the camera along with the squares, so a new camera is needed in each round.
    // Without it the centre would be black, as when there is no main camera.
    Scene::Clear();
    MakeCamera();
    FlatSquare* a = Square({0, 0, c.zA}, kRed);
    FlatSquare* b = Square({0, 0, c.zB}, kBlue);
    a->sortingOrder = c.orderA;
    b->sortingOrder = c.orderB;
    Rendering::RenderFrameToPixels();
    EXPECT_TRUE(Near(At(100, 150), c.aOnTop ? kRed : kBlue)) << c.what << ": " << Str(At(100, 150));
  }
}

TEST_F(RenderTest, OnlyActiveEnabledRenderersDraw) {
  MakeCamera();
  // The two side squares are 40 px wide about x = 50 and x = 150. They stay clear of the centre
  // column, where the template and the child are checked.
  FlatSquare* disabled = Square({-0.5f, 0, 0}, kRed, 0.4f);
  disabled->enabled(false);
  FlatSquare* hidden = Square({0.5f, 0, 0}, kRed, 0.4f);
  hidden->gameObject()->SetActive(false);
  // The template is given no position and is looked for at the centre, where an ordinary object
  // left at the origin would appear.
  GameObject* tmpl = GameObject::CreateTemplate("template");
  tmpl->AddComponent<FlatSquare>()->paint = kRed;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  // Set after SetParent so that the value counts from the parent. The parent is at the origin, so
  // the child lands one unit up, at row 50.
  child->transform()->localPosition({0, 1, 0});
  child->AddComponent<FlatSquare>()->paint = kBlue;

  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(50, 150), kBackground));
  EXPECT_TRUE(Near(At(150, 150), kBackground));
  EXPECT_TRUE(Near(At(100, 150), kBackground)) << "templates are not drawn";
  EXPECT_TRUE(Near(At(100, 50), kBlue)) << "children draw at their world position";
  // Only the parent is switched off. The child's own flag is untouched, so its disappearance shows
  // that activity is inherited down the hierarchy.
  parent->SetActive(false);
  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(100, 50), kBackground));
}

TEST_F(RenderTest, DegenerateTransformsAndUnbalancedRestoresSpoilNothingElse) {
  MakeCamera();
  // Scaled to nothing (a pop-in animation at its start) and first in order.
  FlatSquare* flat = Square({0, 0, 0}, kBlue);
  // A zero scale gives a matrix that cannot be inverted. Cairo answers that, and likewise a
  // restore without a save, by putting the context into an error state that sticks and makes it
  // ignore later drawing, so one bad object could blank everything after it.
  flat->transform()->localScale({0, 0, 1});
  flat->sortingOrder = -5;
  Add<Unbalanced>("unbalanced", {0, 0, 0})->sortingOrder = -4;
  auto* wheel = Add<WheelRenderer>("wheel", {0, 0, 0});
  wheel->transform()->localScale({1, 0, 1});
  wheel->sortingOrder = -3;
  // The negative orders above put the three troublemakers ahead of this square. It can come out
  // right only if the canvas has recovered from each of them.
  FlatSquare* shown = Square({0.5f, 0, 0}, kRed, 0.4f);

  // The second frame checks that the first left nothing behind, such as the save that was never
  // closed.
  for (int frame = 0; frame < 2; ++frame) {
    Rendering::RenderFrameToPixels();
    EXPECT_TRUE(Near(At(150, 150), kRed)) << "frame " << frame << ": " << Str(At(150, 150));
    // Unscaled, the blue square would cover columns 50 to 150, so column 60 would be blue if its
    // zero scale were ignored.
    EXPECT_TRUE(Near(At(60, 150), kBackground)) << Str(At(60, 150));
  }
  (void)shown;
}

// ---------------------------------------------------------------- the render target

TEST_F(RenderTest, HeadlessFramesDrawOnlyWhenAPictureIsWanted) {
  MakeCamera();
  FlatSquare* square = Square({0, 0, 0}, kRed, 0.5f);
  Frame::Run(1.0f / 60);
  // Neither a presenter nor a screenshot request exists at this point, so the frame runs its logic
  // without producing pixels.
  EXPECT_TRUE(Rendering::LastFramePixels().empty()) << "nothing asked for a picture";

  std::vector<std::vector<PixelRect>> calls;
  ColorRGBA seen{};
  // The callback holds references to the locals calls and seen, so it has to be taken out again
  // before this test returns. TearDown would come too late, as the locals are gone by then.
  Rendering::SetPresenter([&](const Rendering::PixelBuffer& px, std::span<const PixelRect> changed) {
    // A span only refers to the caller's rectangles, so they are copied for the checks made after
    // the frame.
    calls.emplace_back(changed.begin(), changed.end());
    EXPECT_EQ(px.width, 200);
    EXPECT_EQ(px.height, 300);
    // A row may be longer than its 200 * 4 bytes of pixels. Code that walks the buffer has to step
    // by stride, not by width.
    EXPECT_GE(px.stride, 200 * 4);
    seen = Rendering::PixelColor(px, 100, 150);
  });
  Frame::Run(1.0f / 60);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<PixelRect>{{0, 0, 200, 300}})) << "the first call has the whole picture";
  EXPECT_TRUE(Near(seen, kRed));

  Frame::Run(1.0f / 60);
  EXPECT_EQ(calls.size(), 1u) << "nothing changed: nothing to show";

  // The square (0.5 units, 50 px, about the centre) turns blue: only its pixels are shown again.
  square->paint = kBlue;
  // The paint is a plain field, so assigning it tells nobody. Without this call the frame would
  // count as unchanged and the presenter would not be called, as in the frame before.
  square->Changed();
  Frame::Run(1.0f / 60);
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[1].size(), 1u);
  const PixelRect r = calls[1][0];
  // The square covers 75 to 125 across and 125 to 175 down, and the box must contain all of it.
  // The area limit of 4900 px against the square's 2500 allows about 10 px of margin on each side,
  // far from the 60000 of the whole picture.
  EXPECT_LE(r.x0, 75);
  EXPECT_GE(r.x1, 125);
  EXPECT_LE(r.y0, 125);
  EXPECT_GE(r.y1, 175);
  EXPECT_LT(r.area(), 70 * 70) << "a little more than the square, not the picture";
  EXPECT_TRUE(Near(seen, kBlue));

  Rendering::SetPresenter(nullptr);
  EXPECT_FALSE(Rendering::hasPresenter());
  square->paint = kRed;
  // The square is really changed once more, so the unchanged call count comes from the missing
  // presenter and not from an idle frame.
  square->Changed();
  Frame::Run(1.0f / 60);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(RenderTest, ScreenshotIsTakenInTheDrawPhaseEvenWithDrawingOff) {
  MakeCamera();
  FlatSquare* sq = Square({0, 0, 0}, kRed);
  // With drawing off there would be no draw phase to serve the request, so RequestScreenshot has
  // to switch it back on. The expectation right after the request checks that.
  Frame::drawEnabled(false);
  const std::string first = (dir_ / "a.png").string();
  Rendering::RequestScreenshot(first);
  EXPECT_TRUE(Frame::drawEnabled());
  EXPECT_FALSE(fs::exists(first)) << "saved in the next draw phase, not at once";
  Frame::Run(1.0f / 60);
  ASSERT_TRUE(fs::exists(first));

  // Changes made before this frame's draw phase are in the picture.
  sq->paint = kBlue;
  // The new colour is set before the request is queued and drawn in the frame that serves it. The
  // file must therefore hold blue, not the red picture left from the first screenshot.
  sq->Changed();
  const std::string second = (dir_ / "b.png").string();
  Rendering::RequestScreenshot(second);
  Frame::Run(1.0f / 60);
  Rendering::Image a, b;
  ASSERT_TRUE(Rendering::LoadPng(first, a));
  ASSERT_TRUE(Rendering::LoadPng(second, b));
  EXPECT_TRUE(Near(Rendering::PixelColor(a.pixels(), 100, 150), kRed));
  EXPECT_TRUE(Near(Rendering::PixelColor(b.pixels(), 100, 150), kBlue));

  // Clearing the frame hooks does not lose later requests: asking installs the hook again.
  Frame::ClearHooks();
  const std::string third = (dir_ / "c.png").string();
  Rendering::RequestScreenshot(third);
  Frame::Run(1.0f / 60);
  EXPECT_TRUE(fs::exists(third));
}

TEST_F(RenderTest, UnwritableScreenshotIsLoggedAndTheGameCarriesOn) {
  MakeCamera();
  LogCapture log;
  // The folders missing/dir are never created, so opening the file fails whatever rights the test
  // runs with.
  const std::string bad = (dir_ / "missing" / "dir" / "x.png").string();
  Rendering::RequestScreenshot(bad);
  EXPECT_NO_THROW(Frame::Run(1.0f / 60));
  ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
  // rfind with start position 0 can match only at the beginning, so this is a starts-with test.
  // The reason after the colon comes from the system or a library and is left open.
  EXPECT_EQ(log.Texts(LogLevel::Error)[0].rfind("Could not save screenshot " + bad + ": ", 0), 0u)
      << log.Texts(LogLevel::Error)[0];
  // A failed request leaves the queue like a served one, so it is not tried again and logged anew
  // in each later frame.
  EXPECT_EQ(Rendering::pendingScreenshots(), 0);
  EXPECT_TRUE(Rendering::SaveScreenshotNow((dir_ / "ok.png").string()));
  EXPECT_FALSE(Rendering::SaveScreenshotNow(bad));

  Rendering::Image img;
  EXPECT_FALSE(Rendering::LoadPng((dir_ / "nope.png").string(), img));
  // A failed load reports false and leaves the image empty, so its size can be tested without
  // touching any pixels.
  EXPECT_EQ(img.width, 0);
}

TEST_F(RenderTest, SurfaceFollowsTheScreenSize) {
  MakeCamera();
  Square({0, 0, 0}, kRed, 0.5f);
  Screen::Set(120, 80, 160);
  // The zoom follows the new height: 80 px for 3 units is about 27 px per unit. The 0.5 square is
  // then some 13 px wide and still covers the new centre (60, 40).
  Rendering::PixelBuffer px = Rendering::RenderFrameToPixels();
  EXPECT_EQ(px.width, 120);
  EXPECT_EQ(px.height, 80);
  EXPECT_TRUE(Near(At(60, 40), kRed));
  // A screen without area yields an empty buffer and not an error. The last frame is emptied too,
  // so no picture of the earlier size is handed out.
  Screen::Set(0, 0, 160);
  EXPECT_TRUE(Rendering::RenderFrameToPixels().empty());
  EXPECT_TRUE(Rendering::LastFramePixels().empty());
}

TEST_F(RenderTest, KeptPicturesLookLikeDrawingFromPaths) {
  // Poses that stress the mapping of kept pictures: turned, mirrored, scaled unevenly, inside
  // a turned parent, lifted, tinted and half faded.
  MakeCamera(0.2f, -0.1f, 1.5f);
  auto* tile = Add<TileRenderer>("tile", {-0.5f, 0.8f, 1});
  tile->style = TileStyle::Locked;
  tile->marker = TileMarker::End;
  auto* turned = Add<WheelRenderer>("turned", {0.45f, 0.75f, 0});
  turned->transform()->localEulerAngles({0, 0, 33.3f});
  turned->phaseDegrees = 7;
  turned->material()->color = {0.6f, 0.8f, 1.0f, 1};
  turned->mark = WheelMark::RimTick;
  auto* mirrored = Add<WheelRenderer>("mirrored", {-0.45f, -0.2f, 0});
  mirrored->transform()->localScale({-1, 1, 1});
  mirrored->transform()->localEulerAngles({0, 0, 12});
  mirrored->elevation = 2.5f;
  auto* squashed = Add<WheelRenderer>("squashed", {0.5f, -0.3f, 0});
  squashed->transform()->localScale({1.3f, 0.8f, 1});
  squashed->material()->color = {1, 1, 1, 0.5f};
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->position({0, -1.0f, 0});
  parent->transform()->localEulerAngles({0, 0, -50});
  auto* child = Add<WheelRenderer>("child", {0, 0, 0});
  child->transform()->SetParent(parent->transform(), false);
  // Placed after the parent is set, so the offset is measured along the parent's turned axes. At
  // -50 degrees, 0.3 to the right becomes about (0.19, -0.23), which puts the wheel near (0.19,
  // -1.23) in the world.
  child->transform()->localPosition({0.3f, 0, 0});
  child->radius = 0.3f;
  child->teeth = 9;
  child->spokes = 3;
  child->roundHoles = true;
  child->mark = WheelMark::HatchedCentre;
  squashed->mark = WheelMark::RimTick;
  // The UI's outlined plates and icons are kept too.
  auto* plate = Add<UIImage>("plate", {-0.2f, 1.3f, 0});
  plate->size = {1.2f, 0.45f};
  plate->cornerRadius = 0.2f;
  plate->color = {0.3f, 0.25f, 0.4f, 1};
  plate->outlineWidth = 0.06f;
  plate->outlineColor = {0.9f, 0.7f, 0.3f, 1};
  auto* check = Add<UIImage>("check", {0.75f, 1.3f, 0});
  check->shape = UIShape::Check;
  check->size = {0.4f, 0.4f};
  check->outlineWidth = 0.03f;
  auto* glow = Add<GlowRenderer>("glow", {-0.3f, 0.3f, -1});
  glow->innerRadius = 0.2f;

  Rendering::PixelBuffer kept = Rendering::RenderFrameToPixels();
  // The buffer is just a pointer to the target's memory, which the second render draws into.
  // Without this copy the picture would be compared with itself. The stride is kept, so PixelColor
  // reads the copy in the same way.
  const std::vector<std::uint8_t> keptCopy(kept.data, kept.data + static_cast<std::size_t>(kept.stride) * kept.height);
  const Rendering::PixelBuffer keptPx{keptCopy.data(), kept.width, kept.height, kept.stride};
  // The switch is shared state, so it is turned back on right after the second render and before
  // any check. From here on At reads the frame drawn without kept pictures.
  Rendering::pictureCache(false);
  Rendering::RenderFrameToPixels();
  Rendering::pictureCache(true);

  int differing = 0, painted = 0;
  double total = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) {
      ColorRGBA a = Rendering::PixelColor(keptPx, x, y), b = At(x, y);
      // The largest difference among red, green and blue counts, so an error in one channel is not
      // averaged away. Alpha is left out.
      const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
      total += d;
      if (d > 0.25f) ++differing;
      if (!Near(b, kBackground)) ++painted;
    }
  // Two empty pictures would agree perfectly, so at least a quarter of the pixels (15000) must
  // differ from the background before the comparison means anything.
  EXPECT_GT(painted, 200 * 300 / 4) << "the scene covers a good part of the picture";
  // That is 300 pixels, half a percent of the picture, allowed to be off by more than 0.25. The
  // mean checked next catches the opposite case, a slight shift spread over the whole picture.
  EXPECT_LT(differing, 200 * 300 / 200) << "only edge pixels may differ (whole-pixel placement, 1 degree steps)";
  EXPECT_LT(total / (200 * 300), 0.01);
}

namespace {
// Keeps one picture (a gradient square with a see-through disc, so that every alpha and colour
// value occurs) and puts it down in a given mode and colour.
class KeptSwatch : public Renderer {
  ENGINE_COMPONENT(KeptSwatch)
 public:
  // All swatches start from this same value, and the test varies just mode and colour. The box is
  // 0.8 units wide about the origin, 80 px at the test's zoom, and matches the rounded square
  // drawn into it.
  Picture picture{0x5a17c4ull, {-0.4f, -0.4f, 0.8f, 0.8f}, 360.0f, PictureMode::Paint, ColorRGBA::White()};
  void Draw(Canvas& canvas) override {
    // The callback draws the content through the canvas it is handed, not the outer one. The disc
    // comes second so that it blends over the gradient, whose own alpha runs from 1 down to 0.3.
    canvas.DrawPicture(picture, [](Canvas& c) {
      c.BeginPath();
      c.RoundedRect(-0.4f, -0.4f, 0.8f, 0.8f, 0.1f);
      c.FillLinear(-0.4f, -0.4f, {1, 0.2f, 0.1f, 1}, 0.4f, 0.4f, {0.1f, 0.5f, 1, 0.3f});
      c.BeginPath();
      c.Circle(0.1f, 0.05f, 0.22f);
      c.Fill({0.95f, 0.9f, 0.2f, 0.55f});
    });
  }
};
}  // namespace

TEST_F(RenderTest, KeptPicturesPutDownByPixmanAreTheSamePixelsAsThroughCairo) {
  // The canvas composites kept pictures itself; Cairo did it before, and every frame drawn
  // since is compared with whole repaints made the same way, so the two must agree to the bit:
  // both modes, opaque, faded (at the edges of what Cairo calls opaque and clear), tinted,
  // cut by the picture's edges and by a clip.
  MakeCamera(0, 0, 1.5f);
  struct Case {
    PictureMode mode;
    ColorRGBA color;
  };
  // Six cases for each mode. Two have alpha 0 and leave ten visible swatches, a number the count
  // at the end relies on. One colour goes outside 0 to 1 on purpose (1.4 and -0.2), so both routes
  // must also limit channels alike.
  const Case cases[] = {
      {PictureMode::Paint, {1, 1, 1, 1}},          {PictureMode::Paint, {1, 1, 1, 0.5f}},
      {PictureMode::Paint, {1, 1, 1, 0.0015f}},    {PictureMode::Paint, {1, 1, 1, 0.9961f}},
      {PictureMode::Paint, {1, 1, 1, 0.9999f}},    {PictureMode::Paint, {1, 1, 1, 0}},
      {PictureMode::Coverage, {1, 1, 1, 1}},       {PictureMode::Coverage, {0.2f, 0.7f, 0.3f, 1}},
      {PictureMode::Coverage, {0.9f, 0.3f, 0.6f, 0.4f}}, {PictureMode::Coverage, {0, 0, 0, 0.35f}},
      {PictureMode::Coverage, {1.4f, -0.2f, 0.5f, 0.999f}}, {PictureMode::Coverage, {0.5f, 0.5f, 0.5f, 0}},
  };
  // The index gives the column as i % 3 and the row as i / 3. For i = 5 that is x = 1.05 and y =
  // 0.5, so the 80 px swatch covers columns 165 to 245 and is cut off at 200.
  int i = 0;
  for (const Case& c : cases) {
    // A grid of 3 x 4 with the outer ones hanging over the picture's edges.
    auto* s = Add<KeptSwatch>("swatch", {-1.05f + 1.05f * static_cast<float>(i % 3), 1.45f - 0.95f * static_cast<float>(i / 3), 0});
    s->picture.mode = c.mode;
    s->picture.color = c.color;
    ++i;
  }
  CairoCanvas direct, cairo;
  ASSERT_TRUE(direct.Resize(200, 300));
  ASSERT_TRUE(cairo.Resize(200, 300));
  // This canvas puts its pictures down through Cairo and serves as the reference. Everything else
  // about the two must stay alike, or the comparison would measure something else.
  cairo.directComposite(false);
  // Compares whole rows of 200 * 4 bytes, stepping through each canvas by its own stride. Padding
  // at the end of a row may hold anything and is left out. The count is of rows that differ, not
  // of pixels.
  const auto same = [&](const char* what) {
    const Rendering::PixelBuffer a = direct.pixels(), b = cairo.pixels();
    int differing = 0;
    for (int y = 0; y < 300; ++y)
      differing += std::memcmp(a.data + static_cast<std::size_t>(y) * a.stride, b.data + static_cast<std::size_t>(y) * b.stride, 200 * 4) != 0;
    EXPECT_EQ(differing, 0) << what << ": rows that differ";
  };
  // Whole, then only where swatches moved or faded: clipped to each changed box in turn.
  SceneRedraw directPass, cairoPass;
  // Collected once and reused, so an index means the same swatch in all frames. Each canvas has a
  // redraw pass of its own, because a pass works out what changed since it last drew.
  std::vector<KeptSwatch*> swatches = FindObjectsOfType<KeptSwatch>();
  for (int frame = 0; frame < 4; ++frame) {
    if (frame > 0) {
      // Frames 1, 2 and 3 move the swatches 5, 10 and 3, and fade 1, 2 and 3. In the last frame
      // one swatch is therefore both moved and faded.
      KeptSwatch* moved = swatches[static_cast<std::size_t>(frame * 5 % 12)];
      moved->transform()->position(moved->transform()->position() + Vec3{0.037f * frame, -0.051f, 0});
      swatches[static_cast<std::size_t>(frame)]->picture.color.a *= 0.7f;
      swatches[static_cast<std::size_t>(frame)]->Changed();
    }
    directPass.Draw(direct, 200, 300);
    cairoPass.Draw(cairo, 200, 300);
    if (frame > 0) {
      // A full repaint would make the clipped case vanish from the test while the pixels still
      // agreed, so the partial region is checked explicitly.
      EXPECT_FALSE(directPass.lastRegion().full()) << "frame " << frame << " repaints only a part";
    }
    same(("frame " + std::to_string(frame)).c_str());
  }
  // The first frame accounts for ten, so a count above ten shows that clipped repaints took the
  // direct route too. The zero for the other canvas shows that two different routes were really
  // compared.
  EXPECT_GT(direct.directComposites(), 10u) << "the ten visible swatches, then the repainted ones";
  EXPECT_EQ(cairo.directComposites(), 0u);
}

TEST_F(RenderTest, LentPixelsAreDrawnIntoWhileTheyAreTheScreensSizeAndGivenBackWhole) {
  // A window lends its own pixels so that nothing is copied; the picture there must be the one
  // the target would have drawn in its own memory, after every change of memory.
  MakeCamera();
  Square({0, 0, 0}, kRed);
  const auto centre = [](const Rendering::PixelBuffer& p) { return Rendering::PixelColor(p, 100, 150); };
  // Each buffer holds height times width * 4 bytes without padding, matching the stride passed
  // below. They start as zeros, so anything drawn into them can be seen.
  std::vector<std::uint8_t> window(200 * 4 * 300, 0), other(200 * 4 * 300, 0), small(100 * 4 * 50, 0);
  struct Lend {
    const char* what;
    std::vector<std::uint8_t>* pixels;
    int width, height;
    bool used;
  };
  const Lend lends[] = {
      {"the screen's size", &window, 200, 300, true},
      {"new pixels of the same size (a resized window)", &other, 200, 300, true},
      {"pixels of another size", &small, 100, 50, false},
      {"none", nullptr, 0, 0, false},
  };
  for (const Lend& l : lends) {
    // The target does not own lent pixels. The last entry passes null and takes the loan back, so
    // no pointer to these vectors is left behind when the test ends.
    Rendering::UsePixels(l.pixels ? l.pixels->data() : nullptr, l.width, l.height, l.width * 4);
    const Rendering::PixelBuffer p = Rendering::RenderFrameToPixels();
    ASSERT_FALSE(p.empty()) << l.what;
    // Comparing addresses shows where the frame was drawn. Memory of the wrong size must not be
    // used, yet the colour checks that follow still expect a right picture from the target's own
    // memory.
    EXPECT_EQ(l.pixels && p.data == l.pixels->data(), l.used) << l.what;
    EXPECT_TRUE(Near(centre(p), kRed)) << l.what << ": " << Str(centre(p));
    // Nothing in the scene changes between the rounds, so repainting just the changed parts would
    // leave this corner of fresh memory at zero. Background here means that a change of memory
    // forces a full repaint.
    EXPECT_TRUE(Near(Rendering::PixelColor(p, 5, 5), kBackground)) << l.what << ": drawn whole";
  }
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t b) { return b == 0; })) << "not written";
}

TEST_F(RenderTest, AttachedVectorSurfaceGetsPathsAndTheCanvasReturnsToPixels) {
  MakeCamera();
  auto* wheel = Add<WheelRenderer>("wheel", {0, 0, 0});
  wheel->material()->color = kRed;
  const fs::path file = dir_ / "wheel.svg";
  CairoCanvas canvas;
  // A kept picture is a bitmap and would be embedded in the SVG as an image element. With pictures
  // off the wheel reaches the surface as paths, which the search for <image further down confirms.
  canvas.picturesEnabled(false);

  cairo_surface_t* svg = cairo_svg_surface_create(file.c_str(), 200, 300);
  ASSERT_TRUE(canvas.Attach(svg, 200, 300));
  DrawScene(canvas, 200, 300);
  EXPECT_TRUE(canvas.pixels().empty()) << "an SVG surface has no pixels to hand out";
  // Back to an image of the same size: a real image surface, not the attached one.
  ASSERT_TRUE(canvas.Resize(200, 300));
  // Finishing writes out the rest of the SVG, so it must come before the file is read. The canvas
  // has moved on to its own image by then, and the status shows that it left the surface intact.
  cairo_surface_finish(svg);
  EXPECT_EQ(cairo_surface_status(svg), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(svg);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find("<path"), std::string::npos);
  EXPECT_EQ(text.str().find("<image"), std::string::npos) << "drawn as paths, not as kept pictures";

  // Drawn again because the first pass went into the SVG and the new image has nothing of it.
  DrawScene(canvas, 200, 300);
  Rendering::PixelBuffer px = canvas.pixels();
  ASSERT_EQ(px.width, 200);
  int painted = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) painted += !Near(Rendering::PixelColor(px, x, y), kBackground);
  EXPECT_GT(painted, 3000) << "the wheel (about 7800 pixels, less its windows) is painted";

  // A surface Cairo could not make is refused, and the canvas draws nothing.
  cairo_surface_t* broken = cairo_svg_surface_create("/nonexistent/folder/wheel.svg", 200, 300);
  EXPECT_FALSE(canvas.Attach(broken, 200, 300));
  EXPECT_FALSE(canvas.ready());
  cairo_surface_destroy(broken);
  EXPECT_FALSE(canvas.Attach(nullptr, 200, 300));
}

// ---------------------------------------------------------------- shapes

TEST(WheelToothAngle, TeethAreEvenlySpacedFromThePhase) {
  std::vector<float> angles;
  WheelToothAngles(14, 0, angles);
  ASSERT_EQ(angles.size(), 14u);
  // The spacing is 360 / 14, about 25.71 degrees, and tooth 0 lies exactly on the phase.
  for (int i = 0; i < 14; ++i) EXPECT_NEAR(angles[static_cast<std::size_t>(i)], 360.0f / 14 * static_cast<float>(i), 1e-4f);

  EXPECT_NEAR(WheelToothAngle(14, 10, 1), 10 + 360.0f / 14, 1e-4f);
  EXPECT_NEAR(WheelToothAngle(12, -15, 0), 345, 1e-4f);      // wrapped into [0, 360)
  // 350 plus one step of 30 is 380, which wraps to 20.
  EXPECT_NEAR(WheelToothAngle(12, 350, 1), 20, 1e-4f);
  EXPECT_NEAR(WheelToothAngle(7, 3600 + 720, 0), 0, 1e-3f);  // whole turns vanish
  EXPECT_THROW(WheelToothAngle(0, 0, 0), std::invalid_argument);
  // Valid indices run from 0 to teeth - 1, so 14 is the first one too many. A wheel without teeth
  // is a different error, since there the spacing itself cannot be computed.
  EXPECT_THROW(WheelToothAngle(14, 0, 14), std::out_of_range);
  EXPECT_THROW(WheelToothAngle(14, 0, -1), std::out_of_range);
}

struct ToothCase {
  float phase;
  float rotation;  // the object's z angle
  float scale;
};

TEST_F(RenderTest, WheelTeethStandWhereToothAngleSays) {
  MakeCamera(0, 0, 1.5f);  // 100 px per unit
  const ToothCase cases[] = {{0, 0, 1}, {15, 0, 1}, {0, 40, 1}, {10, -25, 1.4f}};
  for (const ToothCase& c : cases) {
    Scene::Clear();
    MakeCamera(0, 0, 1.5f);
    auto* wheel = Add<WheelRenderer>("wheel", {0, 0, 0});
    wheel->radius = 0.6f;
    wheel->teeth = 6;
    wheel->toothDepth = 0.3f;
    wheel->phaseDegrees = c.phase;
    wheel->baseColor = ColorRGBA::White();
    wheel->material()->color = kRed;
    wheel->transform()->localEulerAngles({0, 0, c.rotation});
    wheel->transform()->localScale({c.scale, c.scale, 1});
    Rendering::RenderFrameToPixels();
    // 0.68 of the way out: beyond the root circle (0.45), inside the tips (0.75).
    const float r = 0.68f * c.scale * 100;
    for (int i = 0; i < 6; ++i) {
      // The phase is already part of ToothAngle, while the object's rotation is not and has to be
      // added here.
      const float tooth = (wheel->ToothAngle(i) + c.rotation) * 3.14159265f / 180;
      // Six teeth stand 60 degrees apart, so half a step, pi / 6, points to the middle of the gap.
      // A different tooth count needs a different offset.
      const float gap = tooth + 3.14159265f / 6;
      const int tx = static_cast<int>(std::lround(100 + r * std::cos(tooth)));
      // The sine is subtracted because rows grow downwards. With no phase or rotation, tooth 0 is
      // at (168, 150) and the gap after it at about (159, 116).
      const int ty = static_cast<int>(std::lround(150 - r * std::sin(tooth)));
      const int gx = static_cast<int>(std::lround(100 + r * std::cos(gap)));
      const int gy = static_cast<int>(std::lround(150 - r * std::sin(gap)));
      ColorRGBA onTooth = At(tx, ty), inGap = At(gx, gy);
      EXPECT_GT(onTooth.r, 0.45f) << "phase " << c.phase << " rot " << c.rotation << " tooth " << i << Str(onTooth);
      EXPECT_GT(onTooth.r, onTooth.b + 0.2f) << "phase " << c.phase << " rot " << c.rotation << " tooth " << i;
      // The gap shows the background (a shadow may darken it, never tint it red).
      EXPECT_LT(inGap.r, kBackground.r + 0.05f) << "phase " << c.phase << " rot " << c.rotation << " gap " << i << Str(inGap);
    }
  }
}

TEST_F(RenderTest, WheelWindowsAndAxleAreSeeThrough) {
  MakeCamera();
  // A blue board under a white wheel: the windows and the axle hole show blue.
  FlatSquare* board = Square({0, 0, 1}, kBlue, 3);
  board->sortingOrder = -1;
  auto* wheel = Add<WheelRenderer>("wheel", {0, 0, 0});
  wheel->radius = 1.0f;
  wheel->spokes = 4;
  wheel->hubRadius = 0.25f;
  wheel->phaseDegrees = 0;  // spokes along the axes, windows on the diagonals
  wheel->baseColor = ColorRGBA::White();
  Rendering::RenderFrameToPixels();
  // Window centre: radius ~0.52 on the 45 degree diagonal -> 37 px along each axis.
  ColorRGBA window = At(100 + 37, 150 - 37);
  EXPECT_GT(window.b, window.r + 0.4f) << Str(window);
  ColorRGBA axle = At(100, 150);
  EXPECT_GT(axle.b, axle.r + 0.4f) << Str(axle);
  // The same distance from the centre as the window, 0.52 units, but along a spoke. The pair shows
  // that the openings follow the angle and are not one ring cut all the way round.
  ColorRGBA spoke = At(100 + 52, 150);  // along +x: metal
  EXPECT_GT(spoke.r, 0.6f) << Str(spoke);
}

TEST_F(RenderTest, WheelMarksShowATickOnTheRimOrAHatchedCentreAndOutlinedSpritesOnlyTheirEdge) {
  MakeCamera();  // 100 px per unit, the origin at (100, 150)
  // Takes world units about the origin and returns a weighted brightness, so that a mark can be
  // told from grey metal by one number.
  auto light = [&](float x, float y) {
    const ColorRGBA c = At(static_cast<int>(std::lround(100 + x * 100)), static_cast<int>(std::lround(150 - y * 100)));
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  };
  auto* wheel = Add<WheelRenderer>("wheel", {0, 0, 0});
  wheel->radius = 0.9f;
  wheel->teeth = 24;
  wheel->toothDepth = 0.12f;
  wheel->phaseDegrees = 0;
  wheel->spokes = 0;  // a solid disc: only the hub and the axle cross the diagonal
  wheel->baseColor = ColorRGBA::White();
  wheel->material()->color = {0.5f, 0.5f, 0.5f, 1};
  // Dark and light changes met along the diagonal across the stripes, through the centre.
  auto crossings = [&] {
    const float R = wheel->HatchRadius() * 0.95f;
    int n = 0;
    bool above = false;
    for (int i = 0; i <= 200; ++i) {
      const float t = -R + 2 * R * static_cast<float>(i) / 200;
      const bool a = light(t * 0.7071f, -t * 0.7071f) > 0.45f;
      if (i > 0 && a != above) ++n;
      above = a;
    }
    return n;
  };
  const float tickAt = 0.5f * (wheel->TickInnerRadius() + wheel->TickOuterRadius());
  Rendering::RenderFrameToPixels();
  // The unmarked wheel is measured first, because both values serve as the baseline for the marked
  // ones.
  const float plainRim = light(tickAt, 0);
  const int plainCrossings = crossings();

  wheel->mark = WheelMark::RimTick;
  wheel->Changed();
  Rendering::RenderFrameToPixels();
  EXPECT_GT(light(tickAt, 0), 0.9f) << "a light tick across the rim";
  EXPECT_LT(plainRim, 0.7f);
  // With 24 teeth there is one every 15 degrees, so the top of the rim also lies on a tooth and
  // looks like the right side did before the tick. A difference here would mean a second tick.
  EXPECT_NEAR(light(0, tickAt), plainRim, 0.05f) << "one tick, along tooth 0";
  // It turns with the wheel.
  wheel->transform()->localEulerAngles({0, 0, 90});
  Rendering::RenderFrameToPixels();
  EXPECT_GT(light(0, tickAt), 0.9f);

  wheel->mark = WheelMark::HatchedCentre;
  wheel->Changed();
  for (float turn : {0.0f, 33.0f}) {
    SCOPED_TRACE(turn);
    wheel->transform()->localEulerAngles({0, 0, turn});
    Rendering::RenderFrameToPixels();
    // Light and dark stripes across the diagonal, however the wheel stands.
    EXPECT_GE(crossings(), 12);
  }
  // Twelve changes are wanted with the hatch and at most six without it. That gap keeps the hatch
  // test from being passed by the wheel's ordinary details.
  EXPECT_LE(plainCrossings, 6) << "the plain centre: hub, axle and groove";

  Scene::Clear();
  MakeCamera();
  auto* ring = Add<SpriteRenderer>("outline", {0, 0, 0});
  ring->shape = "circle";
  ring->size = {1.2f, 1.2f};
  ring->color(kRed);
  ring->filled = false;
  ring->outlineWidth = 0.1f;
  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(100, 150), kBackground)) << "hollow";
  // The circle's radius is 60 px and the outline 10 px, drawn inwards, so the line covers 50 to
  // 60. The pixel at 55 is its middle, and the one at 63 would be hit if the outline grew
  // outwards.
  EXPECT_GT(At(100 + 55, 150).r, 0.7f) << "its edge, inside the shape's own";
  EXPECT_TRUE(Near(At(100 + 63, 150), kBackground));
}

TEST_F(RenderTest, SpriteColourIsItsOwnTimesTheMaterialAndFades) {
  MakeCamera();
  auto* sprite = Add<SpriteRenderer>("sprite", {0, 0, 0});
  sprite->shape = "circle";
  sprite->size = {1, 1};
  sprite->color({1.0f, 0.8f, 0.2f, 1});
  // Channels multiply: 1.0 * 0.5 = 0.5, 0.8 * 1 = 0.8 and 0.2 * 1 = 0.2, the values expected
  // below.
  sprite->material()->color = {0.5f, 1.0f, 1.0f, 1};
  Rendering::RenderFrameToPixels();
  ColorRGBA c = At(100, 170);  // the lower half: where the top light has faded out
  EXPECT_NEAR(c.r, 0.5f, 0.06f) << Str(c);
  EXPECT_NEAR(c.g, 0.8f, 0.06f) << Str(c);
  EXPECT_NEAR(c.b, 0.2f, 0.06f) << Str(c);
  // This point is about 64 px from the centre, outside the radius of 50 but within the 50 px half
  // side of a square of the same size.
  EXPECT_TRUE(Near(At(100 + 45, 150 - 45), kBackground)) << "a circle, not a square";

  sprite->color({1.0f, 0.8f, 0.2f, 0.5f});  // half faded: half background
  Rendering::RenderFrameToPixels();
  c = At(100, 170);
  // Red blends to (0.5 + 0.1) / 2 = 0.3 and blue to (0.2 + 0.3) / 2 = 0.25, so the sprite's alpha
  // mixes it with what lies beneath.
  EXPECT_NEAR(c.r, (0.5f + kBackground.r) / 2, 0.06f) << Str(c);
  EXPECT_NEAR(c.b, (0.2f + kBackground.b) / 2, 0.06f) << Str(c);
  sprite->color({1.0f, 0.8f, 0.2f, 0.0f});
  Rendering::RenderFrameToPixels();
  EXPECT_TRUE(Near(At(100, 170), kBackground));
}

TEST_F(RenderTest, SpriteShapesFillTheirOwnOutline) {
  struct ShapeCase {
    const char* shape;
    float inX, inY;    // a point inside, in units of the size
    float outX, outY;  // a point of the unit box outside the shape
  };
  // Each pair of points lies close to the outline it tests. The circle has 0.42 inside and 0.57
  // outside a radius of 0.5, and the diamond has coordinate sums of 0.4 and 0.7 about its limit of
  // 0.5. The square fills its box, so its outer point has to lie beyond the box.
  const ShapeCase cases[] = {
      {"square", 0.45f, 0.45f, 0.55f, 0},   {"rounded", 0, 0.45f, 0.49f, 0.49f}, {"circle", 0.3f, 0.3f, 0.4f, 0.4f},
      {"heart", 0.25f, 0.25f, 0, 0.4f},     {"star", 0, 0.4f, 0.3f, 0.3f},       {"diamond", 0.2f, 0.2f, 0.35f, 0.35f},
      {"ring", 0.41f, 0, 0, 0},             {"triangle", 0, 0, 0.4f, 0.3f},
  };
  LogCapture log;
  for (const ShapeCase& c : cases) {
    Scene::Clear();
    MakeCamera();  // 100 px per unit
    auto* sprite = Add<SpriteRenderer>("sprite", {0, 0, 0});
    sprite->shape = c.shape;
    sprite->size = {1.2f, 1.2f};
    sprite->color(kRed);
    Rendering::RenderFrameToPixels();
    // One unit of shape size is 1.2 world units or 120 px. The ring's inner point at 0.41 is thus
    // 49 px to the right of the centre.
    auto px = [](float ux, float uy) {
      return std::pair{static_cast<int>(std::lround(100 + ux * 120)), static_cast<int>(std::lround(150 - uy * 120))};
    };
    auto [ix, iy] = px(c.inX, c.inY);
    auto [ox, oy] = px(c.outX, c.outY);
    EXPECT_GT(At(ix, iy).r, 0.7f) << c.shape << " inside " << Str(At(ix, iy));
    EXPECT_TRUE(Near(At(ox, oy), kBackground)) << c.shape << " outside " << Str(At(ox, oy));
  }
  // The capture covers the whole loop, so each listed name must be known to the renderer. An
  // unknown one would be drawn as a square with a warning.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);

  Scene::Clear();
  MakeCamera();
  auto* odd = Add<SpriteRenderer>("odd", {0, 0, 0});
  odd->shape = "blob";
  Rendering::RenderFrameToPixels();
  // Drawn twice on purpose: the message must appear once, not once per frame, or a single wrong
  // name would flood the log.
  Rendering::RenderFrameToPixels();
  EXPECT_EQ(log.Count("Unknown sprite shape 'blob', drawn as a square"), 1);
}

TEST_F(RenderTest, LockedTileReadsDarkerThanANormalOne) {
  MakeCamera();
  Add<TileRenderer>("normal", {-0.5f, 0, 0});
  auto* locked = Add<TileRenderer>("locked", {0.5f, 0, 0});
  locked->style = TileStyle::Locked;
  Rendering::RenderFrameToPixels();
  // Averages 21 x 21 samples, 3 px apart, about the tile's centre. A single pixel could fall on a
  // highlight or on the locked tile's decoration, while the mean describes the face as a whole.
  auto faceLight = [&](int cx) {
    float sum = 0;
    int n = 0;
    for (int y = 120; y <= 180; y += 3)
      for (int x = cx - 30; x <= cx + 30; x += 3) {
        ColorRGBA c = At(x, y);
        sum += 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        ++n;
      }
    return sum / static_cast<float>(n);
  };
  EXPECT_GT(faceLight(50), faceLight(150) + 0.2f);
}

// ---------------------------------------------------------------- a look at it

// Builds a board with every kind of renderer and writes it as PNG: to the temporary folder, and
// to $COGSONG_RENDER_DEMO when set (a picture to look at).
TEST_F(RenderTest, DemoBoardDrawsEveryRendererWithoutComplaint) {
  Screen::Set(540, 960, 160);
  // 960 px for 10 units is 96 px per unit, so the view is 5.6 units wide and everything placed
  // below has to fit into that.
  Camera* cam = MakeCamera(0, 0, 5);
  cam->backgroundColor = {0.17f, 0.12f, 0.14f, 1};
  // Set up before anything is built, so messages from creating the objects count as well as those
  // from drawing them.
  LogCapture log;

  auto backdrop = Add<SpriteRenderer>("backdrop", {0, 0, 5});
  backdrop->shape = "rounded";
  backdrop->size = {5.0f, 6.6f};
  backdrop->color({0.36f, 0.24f, 0.20f, 1});
  backdrop->sortingOrder = -10;
  backdrop->transform()->position({0, 0.3f, 5});

  const ColorRGBA idle{0.55f, 0.78f, 0.86f, 1}, turning{0.98f, 0.64f, 0.38f, 1}, stuck{0.95f, 0.42f, 0.38f, 1};
  struct Cell {
    int x, y;
    TileStyle style;
    TileMarker marker;
    int gear;  // 0 none, 1 start, 2 end, 3 idle, 4 turning, 5 stuck
  };
  const Cell cells[] = {
      {0, 0, TileStyle::Normal, TileMarker::Start, 1}, {1, 0, TileStyle::Normal, TileMarker::None, 4},
      {2, 0, TileStyle::Normal, TileMarker::None, 4},  {3, 0, TileStyle::Locked, TileMarker::None, 0},
      {0, 1, TileStyle::Normal, TileMarker::None, 0},  {1, 1, TileStyle::Normal, TileMarker::None, 0},
      {2, 1, TileStyle::Locked, TileMarker::None, 4},  {3, 1, TileStyle::Normal, TileMarker::None, 3},
      {0, 2, TileStyle::Normal, TileMarker::None, 3},  {1, 2, TileStyle::Normal, TileMarker::None, 0},
      {2, 2, TileStyle::Normal, TileMarker::None, 4},  {3, 2, TileStyle::Normal, TileMarker::None, 5},
      {0, 3, TileStyle::Locked, TileMarker::None, 0},  {1, 3, TileStyle::Normal, TileMarker::None, 0},
      {2, 3, TileStyle::Normal, TileMarker::None, 4},  {3, 3, TileStyle::Normal, TileMarker::End, 2},
  };
  const float cell = 1.1f;
  for (const Cell& c : cells) {
    // Centres the four columns on x = 0, at -1.65, -0.55, 0.55 and 1.65. Rows count downwards in
    // the table while y points up, hence the subtraction.
    const Vec3 pos{(static_cast<float>(c.x) - 1.5f) * cell, 2.2f - static_cast<float>(c.y) * cell, 0};
    auto* tile = Add<TileRenderer>("tile", pos);
    tile->size = {cell, cell};
    tile->style = c.style;
    tile->marker = c.marker;
    if (c.x == 1 && c.y == 1) tile->material()->color = {1.0f, 0.85f, 0.62f, 1};  // pick-up highlight
    // Comes after the tile is made, so a cell without a wheel still shows its tile.
    if (c.gear == 0) continue;
    auto* wheel = Add<WheelRenderer>("wheel", {pos.x, pos.y, -0.1f});
    wheel->sortingOrder = 2;
    wheel->radius = 0.42f;
    wheel->teeth = 12;
    wheel->toothDepth = 0.13f;
    wheel->hubRadius = 0.11f;
    // Twelve teeth stand 30 degrees apart, so 15 is half a step. Side by side, x + y alternates
    // between even and odd, and each tooth that points at a neighbour faces a gap there.
    wheel->phaseDegrees = static_cast<float>((c.x + c.y) % 2) * 15.0f;
    // Values 3 to 5 take a white base so that the material's tint shows unaltered. The end wheel
    // gets its own base colour, and the start wheel keeps the renderer's defaults.
    if (c.gear >= 3) {
      wheel->baseColor = ColorRGBA::White();
      wheel->material()->color = c.gear == 3 ? idle : c.gear == 4 ? turning : stuck;
      wheel->mark = c.gear == 4 ? WheelMark::RimTick : c.gear == 5 ? WheelMark::HatchedCentre : WheelMark::None;
    } else if (c.gear == 2) {
      wheel->baseColor = {0.78f, 0.80f, 0.84f, 1};  // steel
      wheel->roundHoles = true;
    }
  }
  // A piece lifted by the finger, with its glow.
  auto* glow = Add<GlowRenderer>("glow", {-0.4f, 1.35f, -0.2f});
  glow->radius = 0.85f;
  glow->innerRadius = 0.3f;
  // Above the board's wheels (2) but below the lifted wheel (6), so the glow surrounds the piece
  // without washing it out.
  glow->sortingOrder = 5;
  auto* lifted = Add<WheelRenderer>("lifted", {-0.4f, 1.35f, -0.2f});
  lifted->sortingOrder = 6;
  lifted->radius = 0.42f;
  lifted->toothDepth = 0.13f;
  lifted->baseColor = ColorRGBA::White();
  lifted->material()->color = idle;
  lifted->transform()->localScale({1.12f, 1.12f, 1});
  lifted->elevation = 2.5f;

  auto* title = Add<TextRenderer>("title", {0, 4.2f, 0});
  title->text = "Level 12";
  title->height = 0.62f;
  title->bold = true;
  title->color({1.0f, 0.93f, 0.80f, 1});
  auto* gold = Add<TextRenderer>("gold", {2.3f, 4.2f, 0});
  gold->text = "250";
  gold->height = 0.36f;
  gold->alignment = TextAlign::Right;
  gold->color({1.0f, 0.82f, 0.35f, 1});
  auto* coin = Add<SpriteRenderer>("coin", {2.5f, 4.2f, 0});
  coin->shape = "circle";
  coin->size = {0.32f, 0.32f};
  coin->color({1.0f, 0.78f, 0.25f, 1});

  // The music box: a box, two figures and the heart between them.
  auto* box = Add<SpriteRenderer>("box", {0, -3.55f, 0});
  box->shape = "rounded";
  box->size = {3.6f, 0.9f};
  box->color({0.62f, 0.30f, 0.26f, 1});
  auto* lid = Add<SpriteRenderer>("lid", {0, -3.05f, 0});
  lid->shape = "rounded";
  lid->size = {3.9f, 0.22f};
  lid->color({0.85f, 0.58f, 0.30f, 1});
  const float figureX[2] = {-0.75f, 0.75f};
  const ColorRGBA figureColor[2] = {{0.40f, 0.55f, 0.85f, 1}, {0.95f, 0.55f, 0.70f, 1}};
  for (int i = 0; i < 2; ++i) {
    auto* body = Add<SpriteRenderer>("body", {figureX[i], -2.5f, 0});
    body->shape = "triangle";
    body->size = {0.62f, 0.9f};
    body->color(figureColor[i]);
    auto* head = Add<SpriteRenderer>("head", {figureX[i], -1.9f, 0});
    head->shape = "circle";
    head->size = {0.38f, 0.38f};
    head->color({1.0f, 0.86f, 0.72f, 1});
    auto* crown = Add<SpriteRenderer>("crown", {figureX[i], -1.66f, 0});
    crown->shape = "star";
    crown->size = {0.26f, 0.26f};
    crown->color({1.0f, 0.82f, 0.30f, 1});
  }
  auto* heart = Add<SpriteRenderer>("heart", {0, -2.0f, 0});
  heart->shape = "heart";
  heart->size = {0.5f, 0.5f};
  heart->color({0.93f, 0.26f, 0.36f, 1});
  // The goal's badge while it stands still: the heart's outline.
  auto* still = Add<SpriteRenderer>("still", {(3 - 1.5f) * cell, 2.2f - 3 * cell, -0.2f});
  still->shape = "heart";
  still->size = {0.3f, 0.3f};
  still->filled = false;
  still->sortingOrder = 3;
  still->color({0.86f, 0.22f, 0.36f, 1});
  // Slightly farther away than the heart at z 0. Neither sets a sorting order, so depth decides
  // and the glow is drawn first, behind it.
  auto* kiss = Add<GlowRenderer>("kiss glow", {0, -2.0f, 0.1f});
  kiss->radius = 0.75f;
  kiss->color({1.0f, 0.55f, 0.65f, 0.8f});
  auto* sparkle = Add<SpriteRenderer>("sparkle", {0.35f, -1.55f, 0});
  sparkle->shape = "diamond";
  sparkle->size = {0.14f, 0.22f};
  sparkle->color({1, 1, 0.85f, 0.9f});
  auto* caption = Add<TextRenderer>("caption", {0, -4.5f, 0});
  caption->text = "Tap to Continue!";
  caption->height = 0.34f;
  caption->color({1.0f, 0.93f, 0.80f, 0.9f});

  const std::string path = (dir_ / "demo.png").string();
  Rendering::RequestScreenshot(path);
  Frame::Run(1.0f / 60);
  Rendering::Image img;
  ASSERT_TRUE(Rendering::LoadPng(path, img));
  EXPECT_EQ(img.width, 540);
  EXPECT_EQ(img.height, 960);
  // Texts()[0] is evaluated only if the check fails, and then there is at least one message to
  // show.
  EXPECT_TRUE(log.Lines().empty()) << log.Texts()[0];
  if (const char* out = std::getenv("COGSONG_RENDER_DEMO")) {
    fs::copy_file(path, out, fs::copy_options::overwrite_existing);
    // And a close-up of the top-left of the board, to judge the detail.
    cam->transform()->position({-1.0f, 1.6f, -10});
    // Now 960 px for 3.2 units, 300 px per unit and about three times the detail of the first
    // picture. The camera is altered only after the checks above are done.
    cam->orthographicSize = 1.6f;
    // Draws anew from the moved camera. Only the last extension is replaced, so demo.png gets a
    // neighbour called demo.closeup.png.
    EXPECT_TRUE(Rendering::SaveScreenshotNow(fs::path(out).replace_extension(".closeup.png").string()));
  }
}
