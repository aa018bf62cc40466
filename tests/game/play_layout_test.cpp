// SPDX-License-Identifier: MIT
// The play layout: the view fitted to the board with the music box above it and both clear of
// the bars, for boards from 1 x 1 to the largest the loader takes and for any window shape.
// The fit itself is checked as arithmetic; the real game scene is checked on the screen: every
// tile, the box and the bars where they belong, after a level start, a resize and a level
// change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/render.h"
#include "shell/board_edit.h"
#include "shell/editor_panel.h"
#include "shell/level_editor.h"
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

TEST(PlayLayoutFit, BoardAndBoxFitBetweenTheBarsForAnyBoardScreenAndArrangement) {
  const Size boards[] = {{1, 1}, {3, 2}, {7, 9}, {9, 7}, {16, 16}, {64, 64}, {1, 40}, {40, 1}, {1000, 1000}, {1000, 1}};
  const Size screens[] = {{540, 960}, {960, 540}, {300, 1000}, {1000, 300}, {800, 800}, {320, 400}, {1366, 768}};
  for (PlayArrangement arrangement : {PlayArrangement::BoxAbove, PlayArrangement::BoxBeside, PlayArrangement::Auto})
    for (Size b : boards)
      for (Size sc : screens) {
        SCOPED_TRACE(Name(b, sc) + " arrangement " + std::to_string(static_cast<int>(arrangement)));
        PlayLayoutInput in = GamePlayLayoutSettings();
        in.arrangement = arrangement;
        in.grid = {b.w, b.h};
        in.screenAspect = static_cast<float>(sc.w) / static_cast<float>(sc.h);
        const PlayLayoutResult r = ComputePlayLayout(in);
        EXPECT_GT(r.boxScale, 0);
        EXPECT_TRUE(Inside(r.board, r.playArea)) << "the board between the bars and inside the sides";
        EXPECT_TRUE(Inside(r.boxBounds, r.playArea)) << "the box too";
        if (r.arrangement == PlayArrangement::BoxAbove) {
          EXPECT_GE(r.boxBounds.y, r.board.y + r.board.height) << "the box above the board, not over it";
        } else {
          EXPECT_LE(r.boxBounds.x + r.boxBounds.width, r.board.x) << "the box left of the board, not over it";
        }
        // The view is the camera's: the play area is inside it.
        const float halfW = r.cameraHalfHeight * in.screenAspect;
        EXPECT_TRUE(Inside(r.playArea, {r.cameraCenter.x - halfW, r.cameraCenter.y - r.cameraHalfHeight, 2 * halfW,
                                        2 * r.cameraHalfHeight}));
        EXPECT_NEAR(r.tileShare, 1.0f / (2 * r.cameraHalfHeight), 1e-6f);
      }
}

// Stacked in a portrait window: small boards leave the box whole and take every pixel the box
// leaves; as a board grows the box gives way, down to a strip, before its tiles fall below the
// target; the board is always the larger.
TEST(PlayLayoutFit, TheBoardTakesTheScreenAndTheBoxGivesWayDownToAStrip) {
  PlayLayoutInput in = GamePlayLayoutSettings();
  in.arrangement = PlayArrangement::BoxAbove;
  in.screenAspect = 540.0f / 960.0f;
  float lastScale = 1e9f;
  for (int rows = 3; rows <= 14; ++rows) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    in.grid = {5, rows};
    const PlayLayoutResult r = ComputePlayLayout(in);
    const float P = r.playArea.height - 2 * 0.2f * r.cameraHalfHeight / in.uiHalfHeight;  // without the bars' margins
    const float boxShare = r.boxBounds.height / P;
    const float onScreen = r.boxBounds.height / r.cameraHalfHeight;
    EXPECT_LE(onScreen, lastScale * 1.0001f) << "a taller board never gets a larger box";
    lastScale = onScreen;
    EXPECT_GE(boxShare, in.boxStrip - 1e-3f) << "the box is at least a strip";
    EXPECT_LE(boxShare, in.boxFull + 1e-3f);
    // P is the play area's height in tiles: the tiles fall below the target (P above it) only
    // once the box is a strip, and while the box is whole they are at the target or larger.
    if (P > in.tileTarget * 1.001f) {
      EXPECT_LE(boxShare, in.boxStrip + 1e-3f);
    }
    if (boxShare > in.boxFull - 1e-3f) {
      EXPECT_LE(P, in.tileTarget * 1.001f);
    }
    EXPECT_GT(r.board.width * r.board.height, r.boxBounds.width * r.boxBounds.height) << "the board is the largest thing";
  }
  // A small board's tiles: no larger than leaves the box whole, and at most tileMax times the
  // target.
  for (Size b : {Size{3, 2}, Size{1, 1}, Size{4, 3}}) {
    SCOPED_TRACE(Name(b, {540, 960}));
    in.grid = {b.w, b.h};
    const PlayLayoutResult small = ComputePlayLayout(in);
    const float P = small.playArea.height - 2 * 0.2f * small.cameraHalfHeight / in.uiHalfHeight;
    const float stack = (small.board.height + 0.3f) + 0.02f * P + small.boxBounds.height;
    EXPECT_LE(stack, P * 1.001f) << "the board and the whole box fit";
    EXPECT_LE(small.boxBounds.height / P, in.boxFull + 1e-3f);
    EXPECT_NEAR(P, in.tileTarget / in.tileMax, 1e-3f) << "the tiles at their largest";
  }
}

TEST(PlayLayoutFit, WideWindowsPutTheBoxBesideTheBoardAndTallOnesAboveIt) {
  struct Case {
    Size board;
    Size screen;
    PlayArrangement want;
  };
  const Case cases[] = {
      {{3, 2}, {540, 960}, PlayArrangement::BoxAbove},   {{7, 9}, {540, 960}, PlayArrangement::BoxAbove},
      {{3, 2}, {300, 1000}, PlayArrangement::BoxAbove},  {{3, 2}, {960, 540}, PlayArrangement::BoxBeside},
      {{7, 9}, {1366, 768}, PlayArrangement::BoxBeside}, {{3, 2}, {1600, 500}, PlayArrangement::BoxBeside},
      {{4, 4}, {800, 800}, PlayArrangement::BoxAbove},   {{40, 1}, {960, 540}, PlayArrangement::BoxAbove},
      {{7, 9}, {800, 800}, PlayArrangement::BoxBeside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.board, c.screen));
    PlayLayoutInput in = GamePlayLayoutSettings();
    in.grid = {c.board.w, c.board.h};
    in.screenAspect = static_cast<float>(c.screen.w) / static_cast<float>(c.screen.h);
    const PlayLayoutResult chosen = ComputePlayLayout(in);
    EXPECT_EQ(chosen.arrangement, c.want);
    // Side by side only where it shows the board at least as large as stacked.
    in.arrangement = PlayArrangement::BoxAbove;
    if (chosen.arrangement == PlayArrangement::BoxBeside) {
      EXPECT_LE(chosen.cameraHalfHeight, ComputePlayLayout(in).cameraHalfHeight * 1.001f);
    }
  }
}

// What tools are told: the tile's side in pixels at the game's layout.
TEST(PlayLayoutFit, TilePixelsAreWhatTheGameLaysOut) {
  struct Case {
    Size board;
    Size window;
    float atLeast, atMost;
  };
  const Case cases[] = {
      {{7, 9}, {540, 960}, 48, 80},     // the largest shipped boards, at the default window
      {{3, 2}, {540, 960}, 100, 115},   // level 1: tileMax times the target, the box whole
      {{7, 9}, {1366, 768}, 48, 80},    // beside the box, the whole height
      {{7, 9}, {320, 400}, 20, 40},     // the smallest window
      {{64, 64}, {540, 960}, 5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.board, c.window));
    const float px = TilePixels({c.board.w, c.board.h}, {c.window.w, c.window.h});
    EXPECT_GE(px, c.atLeast);
    EXPECT_LE(px, c.atMost);
    PlayLayoutInput in = GamePlayLayoutSettings();
    in.grid = {c.board.w, c.board.h};
    in.screenAspect = static_cast<float>(c.window.w) / static_cast<float>(c.window.h);
    EXPECT_FLOAT_EQ(px, ComputePlayLayout(in).tileShare * static_cast<float>(c.window.h));
  }
  EXPECT_EQ(TilePixels({3, 2}, {0, 960}), 0);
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
        const Vec3 c = gc->CellPosition(x, y);
        PixelBox tile;
        tile.Add(cam->WorldToScreenPoint({c.x - 0.5f, c.y - 0.5f, 0}));
        tile.Add(cam->WorldToScreenPoint({c.x + 0.5f, c.y + 0.5f, 0}));
        const bool ok = tile.InsideScreen() && !tile.Overlaps(topBar) && !tile.Overlaps(levelBar) && !tile.Overlaps(box);
        if (!ok && ++bad <= 3) ADD_FAILURE() << "tile (" << x << ", " << y << ") at " << Str(tile);
      }
    // The tiles are the size tools are told, and the board is the largest thing on the screen.
    const float tile = cam->WorldToScreenPoint(gc->CellPosition(1, 0)).x - cam->WorldToScreenPoint(gc->CellPosition(0, 0)).x;
    EXPECT_NEAR(tile, TilePixels(size, {Screen::width(), Screen::height()}), 0.01f * tile);
    PixelBox boardBox;
    boardBox.Add(cam->WorldToScreenPoint(gc->CellPosition(0, 0)));
    boardBox.Add(cam->WorldToScreenPoint(gc->CellPosition(size.x - 1, size.y - 1)));
    const float boardArea = (boardBox.x1 - boardBox.x0 + tile) * (boardBox.y1 - boardBox.y0 + tile);
    EXPECT_GT(boardArea, (box.x1 - box.x0) * (box.y1 - box.y0)) << "board " << Str(boardBox) << " box " << Str(box);
    // A held gear slides on the drag surface: it must reach wherever the view shows.
    GameObject* drag = Named("DragSurface");
    ASSERT_NE(drag, nullptr);
    const Bounds surface = drag->GetComponent<BoxCollider>()->bounds();
    PixelBox reach;
    reach.Add(cam->WorldToScreenPoint(surface.min()));
    reach.Add(cam->WorldToScreenPoint(surface.max()));
    EXPECT_TRUE(reach.x0 <= 0 && reach.y0 <= 0 && reach.x1 >= static_cast<float>(Screen::width()) &&
                reach.y1 >= static_cast<float>(Screen::height()))
        << "drag surface " << Str(reach);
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
  const Size boards[] = {{1, 1}, {3, 2}, {7, 9}, {16, 16}, {24, 4}, {4, 24}, {60, 20}};
  const Size screens[] = {{540, 960}, {960, 540}, {360, 1000}, {800, 800}, {320, 400}, {1366, 768}};
  for (Size b : boards)
    for (Size sc : screens) {
      Engine::Scene::Clear();
      Engine::Time::Reset();
      Screen::Set(sc.w, sc.h, 160);
      GameController* gc = Play(Board(b));
      ExpectLaidOut(gc, Name(b, sc));
    }
}

TEST_F(PlayLayoutScene, AResizedWindowAndANewLevelAreLaidOutAgain) {
  Screen::Set(540, 960, 160);
  GameController* gc = Play(std::vector<std::string>{Board({5, 3}), Board({20, 12})});
  ExpectLaidOut(gc, "5x3 portrait");
  const float portraitSize = Camera::main()->orthographicSize;

  Screen::Set(1200, 500, 160);  // the window is made wide and low
  Engine::Frame::Run(1.0f / 60);
  ExpectLaidOut(gc, "5x3 after the resize");
  EXPECT_LT(Camera::main()->orthographicSize, portraitSize) << "a wide window has room: the view closes in again";
  const PixelBox board = ScreenBox(gc->Grid(0, 0)->gameObject());
  EXPECT_LT(ScreenBox(Named("MusicBoxPlace")).x1, board.x0) << "the box beside the board";

  Screen::Set(540, 960, 160);
  ASSERT_TRUE(TapScreen("nextLevelButton"));
  Engine::Frame::Run(1.0f / 60);
  ASSERT_EQ(gc->gridSize(), (Vec2i{20, 12}));
  ExpectLaidOut(gc, "20x12 next level");
}

// Tools reckon tiles with the box as the layout assumes it; the game measures its own.
TEST_F(PlayLayoutScene, TheMeasuredBoxIsTheOneToolsAssume) {
  Screen::Set(540, 960, 160);
  Play(Board({3, 2}));
  const std::vector<PlayLayout*> layouts = FindObjectsOfType<PlayLayout>();
  ASSERT_EQ(layouts.size(), 1u);
  PlayLayout* layout = layouts[0];
  const Rect measured = layout->settings.box, assumed = PlayLayoutInput{}.box;
  EXPECT_NEAR(measured.x, assumed.x, 0.05f);
  EXPECT_NEAR(measured.y, assumed.y, 0.05f);
  EXPECT_NEAR(measured.width, assumed.width, 0.05f);
  EXPECT_NEAR(measured.height, assumed.height, 0.05f);
}

// In a wide window the top bar's ends move out with the play area: the coin bar over the box's
// left end, the buttons over the board's right end; in a portrait window they stay put.
TEST_F(PlayLayoutScene, AWideWindowSpreadsTheTopBarOverThePlayArea) {
  Screen::Set(540, 960, 160);
  GameController* gc = Play(Board({7, 9}));
  const PixelBox coinTall = ScreenBox(Named("TopBar")->transform()->Find("coinBarPanelGo")->gameObject());
  EXPECT_GT(coinTall.x0, 0);
  Screen::Set(1600, 700, 160);
  Engine::Frame::Run(1.0f / 60);
  ExpectLaidOut(gc, "7x9 wide");
  const PixelBox coin = ScreenBox(Named("TopBar")->transform()->Find("coinBarPanelGo")->gameObject());
  const PixelBox settings = ScreenBox(Named("TopBar")->transform()->Find("settingButGo")->gameObject());
  const PixelBox box = ScreenBox(Named("MusicBoxPlace"));
  const Camera* cam = Camera::main();
  const float boardRight = cam->WorldToScreenPoint(gc->CellPosition(6, 0)).x;
  EXPECT_LT(coin.x0, box.x0 + 0.25f * (box.x1 - box.x0)) << "coin bar " << Str(coin) << " box " << Str(box);
  EXPECT_GT(settings.x1, boardRight) << "settings " << Str(settings);
  EXPECT_TRUE(coin.InsideScreen() && settings.InsideScreen());
  Screen::Set(540, 960, 160);
  Engine::Frame::Run(1.0f / 60);
  EXPECT_NEAR(ScreenBox(Named("TopBar")->transform()->Find("coinBarPanelGo")->gameObject()).x0, coinTall.x0, 0.5f)
      << "back in a portrait window, back in place";
}

namespace {
Transform* FindDeep(Transform* t, const std::string& name) {
  if (t->gameObject()->name() == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* f = FindDeep(t->GetChild(i), name)) return f;
  return nullptr;
}
}  // namespace

// The editor's controls (its bars, the size controls, the tools and every palette entry) on the
// screen, clear of each other and of every tile, under the board in a tall window and beside it
// in a wide one; back in a tall window, back where they were.
TEST_F(PlayLayoutScene, TheEditorsControlsAreOnTheScreenApartFromEachOtherAndTheBoard) {
  Screen::Set(540, 960, 160);
  GameController* gc = Play(Board({3, 2}));
  LevelEditor* editor = LevelEditor::Instance();
  ASSERT_NE(editor, nullptr);
  Transform* panel = nullptr;
  for (GameObject* root : Scene::RootObjects())
    if (!panel) panel = FindDeep(root->transform(), "editorPanel");
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> names = {"closeEditorButton", "editorNameButton", "saveLevelButton", "verdict",
                                    "undoEditButton",    "redoEditButton",   "testLevelButton", "copyCodeButton"};
  for (const char* what : {"add", "remove"})
    for (const char* side : {"RowTop", "RowBottom", "ColumnLeft", "ColumnRight"}) names.push_back(std::string(what) + side + "Button");
  const std::size_t firstEntry = names.size();
  for (std::size_t i = 0; i < BoardEdit::Palette().size(); ++i) names.push_back(EditorPanel::PaletteButtonName(static_cast<int>(i)));
  // Every control's box, checked; the board's last.
  auto laidOut = [&](const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<PixelBox> out;
    for (const std::string& n : names) {
      Transform* t = FindDeep(panel, n);
      EXPECT_NE(t, nullptr) << n;
      out.push_back(t ? ScreenBox(t->gameObject()) : PixelBox{});
      EXPECT_TRUE(out.back().InsideScreen()) << n << " at " << Str(out.back());
    }
    for (std::size_t i = 0; i < out.size(); ++i)
      for (std::size_t j = i + 1; j < out.size(); ++j)
        EXPECT_FALSE(out[i].Overlaps(out[j])) << names[i] << " " << Str(out[i]) << " and " << names[j] << " " << Str(out[j]);
    const Camera* cam = Camera::main();
    const Vec2i size = gc->gridSize();
    PixelBox board;
    board.Add(cam->WorldToScreenPoint(gc->CellPosition(0, 0) - Vec3{0.5f, 0.5f, 0}));
    board.Add(cam->WorldToScreenPoint(gc->CellPosition(size.x - 1, size.y - 1) + Vec3{0.5f, 0.5f, 0}));
    EXPECT_TRUE(board.InsideScreen()) << "board " << Str(board);
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_FALSE(out[i].Overlaps(board)) << names[i] << " " << Str(out[i]) << " board " << Str(board);
    out.push_back(board);
    return out;
  };
  for (Size b : {Size{1, 1}, Size{5, 5}, Size{20, 5}, Size{4, 24}, Size{64, 64}}) {
    editor->OpenCopy(Rules::Board(b.w, b.h), "Layout");
    std::vector<PixelBox> tall;
    for (Size w : {Size{540, 960}, Size{1600, 900}, Size{320, 400}, Size{1130, 1000}, Size{2560, 1080}, Size{540, 960}}) {
      Screen::Set(w.w, w.h, 160);
      for (int f = 0; f < 40; ++f) Engine::Frame::Run(1.0f / 60);
      ASSERT_EQ(gc->gridSize(), (Vec2i{b.w, b.h}));
      const std::string what = Name(b, w);
      const std::vector<PixelBox> now = laidOut(what);
      const PixelBox& board = now.back();
      // The palette under the board in a tall window, beside it (right of it) in a wide one.
      const bool wide = w.w > w.h;
      for (std::size_t i = firstEntry; i < names.size(); ++i)
        if (wide)
          EXPECT_GT(now[i].x0, board.x1) << what << ": " << names[i] << " " << Str(now[i]) << " board " << Str(board);
        else
          EXPECT_FALSE(now[i].y0 < board.y1 && board.y0 < now[i].y1) << what << ": " << names[i] << " " << Str(now[i]) << " board " << Str(board);
      if (w.w != 540) continue;
      if (tall.empty()) {
        tall = now;
        continue;
      }
      for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(std::fabs(now[i].x0 - tall[i].x0) < 0.5f && std::fabs(now[i].y0 - tall[i].y0) < 0.5f)
            << what << ": " << names[i] << " back at " << Str(now[i]) << ", was " << Str(tall[i]);
    }
  }
}
