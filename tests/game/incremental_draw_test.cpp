// SPDX-License-Identifier: MIT
// Drawing only what changed gives the same pictures as drawing everything: a level played with
// drags, a gear held and carried over the drop preview's marks, a jam with its chains and
// hatched centres, turning wheels with their rim ticks, a win with the End's heart filled, its
// fireworks and the result panel, and the tap that builds the level again, drawn after every
// frame both ways and compared pixel for pixel. (With COGSONG_DRAW_DIFF=DIR a failing frame
// leaves both pictures in DIR.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board_fixture.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "puzzle/drop_preview_marks.h"
#include "puzzle/jam_highlight.h"
#include "shell/screens_scene.h"

using namespace Engine;

namespace {

// 5 x 2. Start A (0,0) drives the FourDir X (1,0); Start B (3,0) stands alone; FourDir Y waits
// at (2,1); the End (4,1) is not driven. Y dropped at (2,0) jams (X and B drive it both ways);
// Y dropped at (4,0) turns with B and drives the End: won.
const char* kLevel = R"({ "size": {"x": 5, "y": 2},
  "Tiles": [[0, 0], [0, 0], [0, 0], [0, 0], [0, 0]],
  "Gears": [[1, 0], [3, 0], [0, 3], [1, 0], [0, 2]] })";

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class IncrementalDrawTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    w0_ = Screen::width();
    h0_ = Screen::height();
    Screen::Set(kWidth, kHeight, 160);
    Rendering::Install();  // (its exit handler frees the font caches the canvases fill)
    for (CairoCanvas* c : {&partial_, &still_, &whole_}) {
      ASSERT_TRUE(c->Resize(kWidth, kHeight));
      c->recordsPerFrame(1 << 20);  // every picture exact at once: no stand-ins to differ
    }
  }
  void TearDown() override {
    Rendering::Uninstall();
    Screen::Set(w0_, h0_, 160);
    BoardFixture::TearDown();
  }

  // One frame, then the picture drawn both ways; false (with the place) when they differ.
  ::testing::AssertionResult Step(const std::string& when) {
    Frame::Run(1.0f / 60);
    ++frame_;
    const DirtyRegion& region = redraw_.Draw(partial_, kWidth, kHeight, &still_);
    painted_ += region.area();
    if (!region.empty() && !region.full()) ++partialFrames_;
    DrawScene(whole_, kWidth, kHeight);
    const Rendering::PixelBuffer a = partial_.pixels(), b = whole_.pixels();
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* ra = a.data + static_cast<std::size_t>(y) * a.stride;
      const std::uint8_t* rb = b.data + static_cast<std::size_t>(y) * b.stride;
      if (std::memcmp(ra, rb, kWidth * 4) == 0) continue;
      int x = 0;
      while (std::memcmp(ra + x * 4, rb + x * 4, 4) == 0) ++x;
      if (const char* dir = std::getenv("COGSONG_DRAW_DIFF")) {
        std::string why;
        partial_.WritePng(std::string(dir) + "/partial.png", &why);
        whole_.WritePng(std::string(dir) + "/whole.png", &why);
      }
      return ::testing::AssertionFailure() << when << ", frame " << frame_ << ": pixel (" << x << ", " << y
                                           << ") differs from the whole repaint";
    }
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Frames(int n, const std::string& when) {
    for (int i = 0; i < n; ++i)
      if (auto r = Step(when); !r) return r;
    return ::testing::AssertionSuccess();
  }

  // The wheels showing a mark, and the badges (the End's heart) filled.
  static int WheelsMarked(GameController* gc, WheelMark mark) {
    int n = 0;
    for (auto& gear : gc->gearList)
      for (auto& r : gear->meshRenderers)
        if (auto* wheel = dynamic_cast<WheelRenderer*>(r.get()); wheel && wheel->mark == mark) ++n;
    return n;
  }
  static int BadgesFilled(GameController* gc) {
    int n = 0;
    for (auto& gear : gc->gearList)
      for (auto& badge : gear->turnBadges)
        if (badge && badge->filled) ++n;
    return n;
  }

  Vec3 TileOnScreen(int x, int y) const {
    return Camera::main()->WorldToScreenPoint(GameController::Instance()->CellPosition(x, y));
  }
  // A finger drags the gear of one tile to another over ten frames, as a script's drag does.
  ::testing::AssertionResult Drag(int x1, int y1, int x2, int y2) {
    const Vec3 a = TileOnScreen(x1, y1), b = TileOnScreen(x2, y2);
    const std::string when = "drag (" + std::to_string(x1) + ", " + std::to_string(y1) + ") to (" +
                             std::to_string(x2) + ", " + std::to_string(y2) + ")";
    Touch::InjectDown(a.x, a.y);
    if (auto r = Step(when); !r) return r;
    for (int i = 1; i <= 10; ++i) {
      const float t = static_cast<float>(i) / 10;
      Touch::InjectMove(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      if (auto r = Step(when); !r) return r;
    }
    Touch::InjectUp(b.x, b.y);
    return Step(when);
  }

  CairoCanvas partial_, still_, whole_;  // the picture drawn where it changed (over a still layer), and whole
  SceneRedraw redraw_;
  int frame_ = 0;
  int partialFrames_ = 0;
  std::int64_t painted_ = 0;

 private:
  int w0_ = 0, h0_ = 0;
};

}  // namespace

TEST_F(IncrementalDrawTest, APlayedLevelLooksTheSameFrameByFrameAsWholeRepaints) {
  GameController* gc = Play(kLevel, 0);
  ASSERT_TRUE(Frames(30, "the level starts"));
  EXPECT_EQ(WheelsMarked(gc, WheelMark::RimTick), 3) << "the Starts and X turn, ticks on their rims";

  // Y held up and carried slowly over the empty tiles, where the preview's marks lie (a jam's
  // cross at (2, 0), the goal's ring at (4, 0)), then held still, and put back.
  {
    const Vec3 home = TileOnScreen(2, 1), jam = TileOnScreen(2, 0), win = TileOnScreen(4, 0);
    Touch::InjectDown(home.x, home.y);
    ASSERT_TRUE(Step("a gear lifted"));
    ASSERT_TRUE(gc->dropPreview && gc->dropPreview->Shown()) << "the preview shows while a gear is held";
    for (const Vec3& to : {jam, win, home}) {
      const Vec3 from = Camera::main()->WorldToScreenPoint(GearAt(gc, 2, 1)->transform()->position());
      for (int i = 1; i <= 24; ++i) {
        const float t = static_cast<float>(i) / 24;
        Touch::InjectMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        ASSERT_TRUE(Step("carried over the preview"));
      }
    }
    ASSERT_TRUE(Frames(20, "held still over its home"));
    Touch::InjectUp(home.x, home.y);
    ASSERT_TRUE(Step("put back"));
    EXPECT_FALSE(gc->dropPreview->Shown());
  }

  ASSERT_TRUE(Drag(2, 1, 2, 0));
  ASSERT_TRUE(gc->jamHighlight && gc->jamHighlight->Shown()) << "the jam's chains light up";
  ASSERT_TRUE(Frames(2, "the jam shakes the board"));
  EXPECT_GT(WheelsMarked(gc, WheelMark::HatchedCentre), 0) << "jammed wheels show hatched centres";
  // The chains stay while the board shakes, and go with the next lift.
  ASSERT_TRUE(Frames(100, "the jam shakes the board"));
  EXPECT_TRUE(gc->jamHighlight->Shown());
  EXPECT_EQ(gc->battleState, BattleState::WaitForInput);
  EXPECT_EQ(BadgesFilled(gc), 0) << "the End stands still";
  ASSERT_TRUE(Drag(2, 0, 4, 0));
  EXPECT_EQ(gc->battleState, BattleState::GameOver) << "the second drop wins";
  ASSERT_TRUE(Frames(2, "the goal turns"));
  EXPECT_GT(BadgesFilled(gc), 0) << "the End's heart is filled while it turns";
  // The win: music box timeline, fireworks from 2.1 s, the result panel at 5 s, fading in.
  ASSERT_TRUE(Frames(5 * 60 + 40, "the win"));
  ASSERT_TRUE(TapScreen("gameoverPanel"));
  ASSERT_TRUE(Frames(40, "the level is built again"));
  EXPECT_EQ(gc->battleState, BattleState::WaitForInput);

  // And drawing only what changed paid off: most frames painted a part of the picture.
  EXPECT_GT(partialFrames_, frame_ / 2);
  EXPECT_LT(painted_, static_cast<std::int64_t>(frame_) * kWidth * kHeight / 2);
}
