// The play layout: the view fitted to the board with the music box above it and both clear of
// the bars, for boards from 1 x 1 to the largest the loader takes and for any window shape.
// The fit itself is checked as arithmetic; the real game scene is checked on the screen: every
// tile, the box and the bars where they belong, after a level start, a resize and a level
// change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/render.h"
#include "shell/play_layout.h"
#include "shell/screens_scene.h"

using namespace Engine;

namespace {

// Checks that the board, the music box and the bars share the screen without covering one another.
// The first tests call ComputePlayLayout directly with a board size, a screen shape and the box's
// bounds, and compare the rectangles it returns in world units. The scene tests start a real
// level, project renderers and tiles to pixels through the main camera and compare those boxes
// instead. The screen size is global, so the scene fixture saves it and puts it back.
struct Size {
  int w;
  int h;
};

std::string Name(Size board, Size screen) {
  return std::to_string(board.w) + "x" + std::to_string(board.h) + " on " + std::to_string(screen.w) + "x" +
         std::to_string(screen.h);
}

// Edges may touch, and eps allows for rounding on every side. Non-overlap is checked separately by
// the tests, by comparing edges.
bool Inside(const Rect& inner, const Rect& outer, float eps = 1e-3f) {
  return inner.x >= outer.x - eps && inner.y >= outer.y - eps && inner.x + inner.width <= outer.x + outer.width + eps &&
         inner.y + inner.height <= outer.y + outer.height + eps;
}

}  // namespace

TEST(PlayLayoutFit, BoardAndBoxFitBetweenTheBarsForAnyBoardAndScreen) {
  // The extremes matter most: a single cell tries the smallest view, long rows and columns make
  // one direction bind, and 1000 x 1000 strains the float arithmetic.
  const Size boards[] = {{1, 1}, {3, 2}, {7, 9}, {9, 7}, {16, 16}, {64, 64}, {1, 40}, {40, 1}, {1000, 1000}, {1000, 1}};
  const Size screens[] = {{540, 960}, {960, 540}, {300, 1000}, {1000, 300}, {800, 800}};
  for (Size b : boards)
    for (Size sc : screens) {
      SCOPED_TRACE(Name(b, sc));
      PlayLayoutInput in;
      in.grid = {b.w, b.h};
      in.screenAspect = static_cast<float>(sc.w) / static_cast<float>(sc.h);
      // The box's bounds at scale 1: x from -2.9 to 2.9 and y from -2.1 to 2.4, so its origin is
      // not at its middle height.
      in.box = {-2.9f, -2.1f, 5.8f, 4.5f};
      const PlayLayoutResult r = ComputePlayLayout(in);
      EXPECT_GE(r.cameraHalfHeight, in.minHalfHeight);
      EXPECT_GT(r.boxScale, 0);
      EXPECT_TRUE(Inside(r.board, r.playArea)) << "the board between the bars and inside the sides";
      EXPECT_TRUE(Inside(r.boxBounds, r.playArea)) << "the box too";
      // World y points up, so the lower edge of the box is compared with the upper edge of the
      // board.
      EXPECT_GE(r.boxBounds.y, r.board.y + r.board.height) << "the box above the board, not over it";
      // The view is the camera's: the play area is inside it.
      const float halfW = r.cameraHalfHeight * in.screenAspect;
      // Rebuilds the camera's rectangle from its centre and half height. At 540 x 960 the aspect
      // is 0.5625, so a half height of 6.5 shows an area 7.3125 wide and 13 high.
      EXPECT_TRUE(Inside(r.playArea, {r.cameraCenter.x - halfW, r.cameraCenter.y - r.cameraHalfHeight, 2 * halfW,
                                      2 * r.cameraHalfHeight}));
    }
}

TEST(PlayLayoutFit, SmallBoardsKeepTheDrawnSizeAndLargeOnesZoomOutWithTheBox) {
  PlayLayoutInput in;
  in.box = {-2.9f, -2.1f, 5.8f, 4.5f};
  in.grid = {3, 2};
  const PlayLayoutResult small = ComputePlayLayout(in);
  // A small board would allow a closer view, but the half height stops at its minimum, where the
  // box is drawn at scale 1.
  EXPECT_FLOAT_EQ(small.cameraHalfHeight, in.minHalfHeight);
  EXPECT_FLOAT_EQ(small.boxScale, 1.0f);

  in.grid = {16, 16};
  const PlayLayoutResult large = ComputePlayLayout(in);
  EXPECT_GT(large.cameraHalfHeight, in.minHalfHeight);
  // The box grows in step with the view: with twice the half height it is drawn at scale 2 and
  // covers the same number of pixels.
  EXPECT_NEAR(large.boxScale, large.cameraHalfHeight / in.minHalfHeight, 1e-4f)
      << "in portrait the box keeps its size on the screen";
  // In portrait the height binds: the board and the box (with their margins) fill the space
  // between the bars.
  EXPECT_NEAR(large.playArea.height, 16 + 2 * 0.15f + (4.5f + 0.2f) * large.boxScale + 2 * 0.2f * large.cameraHalfHeight / 6.5f,
              0.05f);
}

TEST(PlayLayoutFit, SideBySideTheBoxStandsLeftOfTheBoardAndBothFitBetweenTheBars) {
  const Size boards[] = {{1, 1}, {3, 2}, {7, 9}, {9, 7}, {16, 16}, {64, 64}, {1, 40}, {40, 1}};
  const Size screens[] = {{960, 540}, {1000, 300}, {800, 800}, {1600, 500}, {540, 960}};
  for (Size b : boards)
    for (Size sc : screens) {
      SCOPED_TRACE(Name(b, sc));
      PlayLayoutInput in;
      in.grid = {b.w, b.h};
      in.screenAspect = static_cast<float>(sc.w) / static_cast<float>(sc.h);
      in.box = {-2.9f, -2.1f, 5.8f, 4.5f};
      // Forces the side-by-side form even for the tall window in the list, so its arithmetic is
      // tested where the automatic choice might not use it.
      in.arrangement = PlayArrangement::BoxBeside;
      const PlayLayoutResult r = ComputePlayLayout(in);
      EXPECT_EQ(r.arrangement, PlayArrangement::BoxBeside);
      EXPECT_GE(r.cameraHalfHeight, in.minHalfHeightBeside);
      EXPECT_TRUE(Inside(r.board, r.playArea)) << "the board between the bars and inside the sides";
      EXPECT_TRUE(Inside(r.boxBounds, r.playArea)) << "the box too";
      // The right edge of the box may touch the left edge of the board but not pass it.
      EXPECT_LE(r.boxBounds.x + r.boxBounds.width, r.board.x) << "the box left of the board, not over it";
      const float halfW = r.cameraHalfHeight * in.screenAspect;
      EXPECT_TRUE(Inside(r.playArea, {r.cameraCenter.x - halfW, r.cameraCenter.y - r.cameraHalfHeight, 2 * halfW,
                                      2 * r.cameraHalfHeight}));
    }
}

// The game lets the shape choose: side by side where that shows the board larger, the box no
// smaller.
TEST(PlayLayoutFit, WideWindowsPutTheBoxBesideTheBoardAndTallOnesAboveIt) {
  struct Case {
    Size board;
    Size screen;
    PlayArrangement want;
  };
  // The 40 x 1 board keeps the box above even in a wide window. Its width alone needs a half
  // height of 40 / (2 * 1.78), about 11.25, and a box beside it would need more width still.
  const Case cases[] = {
      {{3, 2}, {540, 960}, PlayArrangement::BoxAbove},   {{7, 7}, {540, 960}, PlayArrangement::BoxAbove},
      {{3, 2}, {300, 1000}, PlayArrangement::BoxAbove},  {{3, 2}, {960, 540}, PlayArrangement::BoxBeside},
      {{7, 7}, {960, 540}, PlayArrangement::BoxBeside},  {{3, 2}, {1600, 500}, PlayArrangement::BoxBeside},
      {{4, 4}, {800, 800}, PlayArrangement::BoxAbove},  {{40, 1}, {960, 540}, PlayArrangement::BoxAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.board, c.screen));
    PlayLayoutInput in;
    in.grid = {c.board.w, c.board.h};
    in.screenAspect = static_cast<float>(c.screen.w) / static_cast<float>(c.screen.h);
    in.box = {-2.9f, -2.1f, 5.8f, 4.5f};
    in.arrangement = PlayArrangement::Auto;
    const PlayLayoutResult chosen = ComputePlayLayout(in);
    EXPECT_EQ(chosen.arrangement, c.want);
    // Side by side only where it shows the board larger than stacked.
    in.arrangement = PlayArrangement::BoxAbove;
    // The same input with the stacked form forced gives the value to compare with. A smaller half
    // height means a closer view and so larger tiles.
    const PlayLayoutResult above = ComputePlayLayout(in);
    if (chosen.arrangement == PlayArrangement::BoxBeside) {
      EXPECT_LT(chosen.cameraHalfHeight, above.cameraHalfHeight);
    }
  }
}

// ------------------------------------------------------------------------------------------
// The real scene on the screen.

namespace {

struct PixelBox {
  // Starts inside out, with the minimum above the maximum, so the first point added sets all four
  // edges and empty() can recognise a box without points.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool empty() const { return x0 > x1; }
  void Add(const Vec3& p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Boxes that touch or cross by less than half a pixel don't count as overlapping, because
  // projected edges carry rounding. An empty box overlaps nothing.
  bool Overlaps(const PixelBox& o, float eps = 0.5f) const {
    return !empty() && !o.empty() && x0 < o.x1 - eps && o.x0 < x1 - eps && y0 < o.y1 - eps && o.y0 < y1 - eps;
  }
  bool InsideScreen(float eps = 0.5f) const {
    return x0 >= -eps && y0 >= -eps && x1 <= static_cast<float>(Screen::width()) + eps &&
           y1 <= static_cast<float>(Screen::height()) + eps;
  }
};

std::string Str(const PixelBox& b) {
  return "[" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + " .. " + std::to_string(b.x1) + ", " +
         std::to_string(b.y1) + "]";
}

// Where the renderers below an object (with bounds) are on the screen.
PixelBox ScreenBox(const GameObject* root) {
  const Camera* cam = Camera::main();
  PixelBox box;
  std::vector<Renderer*> renderers;
  root->GetComponentsInChildren(renderers);
  for (Renderer* r : renderers) {
    Rect b;
    // Renderers that report no bounds are skipped and don't stretch the box.
    if (!r->LocalBounds(b)) continue;
    // All four corners are projected, since a turned object can have its outermost screen points
    // at any of them.
    for (float x : {b.x, b.x + b.width})
      for (float y : {b.y, b.y + b.height}) box.Add(cam->WorldToScreenPoint(r->transform()->TransformPoint({x, y, 0})));
  }
  return box;
}

// Looks at each root object and then directly below its mainUIPanel, and returns the first match,
// or null if there is none. World objects and interface bars can therefore be fetched by the same
// call.
GameObject* Named(const std::string& name) {
  for (GameObject* root : Scene::RootObjects()) {
    if (root->name() == name) return root;
    for (const std::string& path : {"mainUIPanel/" + name}) {
      if (Transform* t = root->transform()->Find(path)) return t->gameObject();
    }
  }
  return nullptr;
}

class PlayLayoutScene : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // Saved after the base fixture has set itself up, so TearDown restores the size that fixture
    // left.
    w0_ = Screen::width();
    h0_ = Screen::height();
  }
  void TearDown() override {
    Rendering::Uninstall();
    Screen::Set(w0_, h0_, 160);
    BoardFixture::TearDown();
  }

  static std::string Board(Size b) {
    // Indexed by column and then row, so the outer list has b.w entries of b.h cells each.
    std::vector<std::vector<int>> gears(static_cast<std::size_t>(b.w), std::vector<int>(static_cast<std::size_t>(b.h), 0));
    gears[0][0] = 1;                       // Start in the top-left corner
    // On a 1 x 1 board the last cell is also the first, and writing the End there would overwrite
    // the Start.
    if (b.w * b.h > 1) gears.back().back() = 2;  // End in the other
    // Needs three columns: on a 2 x 1 board this cell is the one that holds the End.
    if (b.w > 2) gears[1][0] = 3;
    return LevelJson(b.w, b.h, gears);
  }

  // Every tile, the music box and the bars where they belong on the screen now.
  void ExpectLaidOut(GameController* gc, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_NE(Camera::main(), nullptr);
    const Camera* cam = Camera::main();
    const PixelBox topBar = ScreenBox(Named("TopBar"));
    const PixelBox levelBar = ScreenBox(Named("LevelBar"));
    EXPECT_TRUE(topBar.InsideScreen()) << "top bar " << Str(topBar);
    EXPECT_TRUE(levelBar.InsideScreen()) << "level bar " << Str(levelBar);
    const PixelBox box = ScreenBox(Named("MusicBoxPlace"));
    EXPECT_TRUE(box.InsideScreen()) << "music box " << Str(box);
    EXPECT_FALSE(box.Overlaps(topBar)) << "music box " << Str(box) << " top bar " << Str(topBar);
    EXPECT_FALSE(box.Overlaps(levelBar)) << "music box " << Str(box);
    const Vec2i size = gc->gridSize();
    int bad = 0;
    for (int x = 0; x < size.x; ++x)
      for (int y = 0; y < size.y; ++y) {
        // CellPosition gives the centre of a cell one unit wide, so half a unit either way reaches
        // its corners.
        const Vec3 c = gc->CellPosition(x, y);
        PixelBox tile;
        tile.Add(cam->WorldToScreenPoint({c.x - 0.5f, c.y - 0.5f, 0}));
        tile.Add(cam->WorldToScreenPoint({c.x + 0.5f, c.y + 0.5f, 0}));
        const bool ok = tile.InsideScreen() && !tile.Overlaps(topBar) && !tile.Overlaps(levelBar) && !tile.Overlaps(box);
        // Counts every misplaced tile but reports the first three. A 60 x 20 board has 1200 tiles,
        // and a bad layout would otherwise flood the log.
        if (!ok && ++bad <= 3) ADD_FAILURE() << "tile (" << x << ", " << y << ") at " << Str(tile);
      }
    // A held gear slides on the drag surface: it must reach wherever the view shows.
    GameObject* drag = Named("DragSurface");
    ASSERT_NE(drag, nullptr);
    const Bounds surface = drag->GetComponent<BoxCollider>()->bounds();
    PixelBox reach;
    reach.Add(cam->WorldToScreenPoint(surface.min()));
    reach.Add(cam->WorldToScreenPoint(surface.max()));
    // The projected surface has to reach or pass all four screen edges, the reverse of the test
    // for the bars and tiles.
    EXPECT_TRUE(reach.x0 <= 0 && reach.y0 <= 0 && reach.x1 >= static_cast<float>(Screen::width()) &&
                reach.y1 >= static_cast<float>(Screen::height()))
        << "drag surface " << Str(reach);
    // With this variable set to a directory, a picture of each checked layout is saved there. The
    // spaces become underscores, so "12x3 portrait" is stored as layout_12x3_portrait.png.
    if (const char* dir = std::getenv("COGSONG_LAYOUT_SHOTS")) {
      std::string file = what;
      for (char& ch : file)
        if (ch == ' ') ch = '_';
      Rendering::SaveScreenshotNow(std::string(dir) + "/layout_" + file + ".png");
    }
  }

  int w0_ = 0, h0_ = 0;
};

}  // namespace

TEST_F(PlayLayoutScene, EveryTileTheBoxAndTheBarsAreOnTheScreenApart) {
  const Size boards[] = {{1, 1}, {7, 9}, {16, 16}, {24, 4}, {4, 24}, {60, 20}};
  const Size screens[] = {{540, 960}, {960, 540}, {360, 1000}, {800, 800}};
  for (Size b : boards)
    for (Size sc : screens) {
      // The fixture's SetUp runs once for all 24 combinations, so the scene and the clock are
      // cleared here for each one. The screen size is set before Play, so the level starts in the
      // window under test.
      Engine::Scene::Clear();
      Engine::Time::Reset();
      Screen::Set(sc.w, sc.h, 160);
      GameController* gc = Play(Board(b));
      ExpectLaidOut(gc, Name(b, sc));
    }
}

TEST_F(PlayLayoutScene, AResizedWindowAndANewLevelAreLaidOutAgain) {
  Screen::Set(540, 960, 160);
  GameController* gc = Play(std::vector<std::string>{Board({12, 3}), Board({20, 12})});
  ExpectLaidOut(gc, "12x3 portrait");
  const float portraitSize = Camera::main()->orthographicSize;
  // At an aspect of 0.5625, twelve columns need a half height of at least 12 / (2 * 0.5625), about
  // 10.7.
  EXPECT_GT(portraitSize, 6.5f) << "twelve columns need a wider view than the smallest";

  Screen::Set(1200, 500, 160);  // the window is made wide and low
  // One frame must run for the layout to follow the new window size before it is checked.
  Engine::Frame::Run(1.0f / 60);
  ExpectLaidOut(gc, "12x3 after the resize");
  EXPECT_LT(Camera::main()->orthographicSize, portraitSize) << "a wide window has room: the view closes in again";
  // Column 0 is the leftmost, so its left edge stands for the left edge of the whole board.
  const PixelBox board = ScreenBox(gc->Grid(0, 0)->gameObject());
  EXPECT_LT(ScreenBox(Named("MusicBoxPlace")).x1, board.x0) << "the box beside the board";

  Screen::Set(540, 960, 160);
  ASSERT_TRUE(TapScreen("nextLevelButton"));
  Engine::Frame::Run(1.0f / 60);
  // Makes sure the tap really brought up the second level. Otherwise the check below would measure
  // the first one again.
  ASSERT_EQ(gc->gridSize(), (Vec2i{20, 12}));
  ExpectLaidOut(gc, "20x12 next level");
}
