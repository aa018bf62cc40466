// The play layout on screens of every shape and boards of every size: the top bar, the music box,
// the board and the bars at the bottom all inside the picture, none over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/play_layout.h"

namespace {

struct Box {
  float x0, y0, x1, y1;
  bool Inside(const Box& o) const { return x0 >= o.x0 - 1e-4f && x1 <= o.x1 + 1e-4f && y0 >= o.y0 - 1e-4f && y1 <= o.y1 + 1e-4f; }
  bool Overlaps(const Box& o) const { return x0 < o.x1 - 1e-4f && o.x0 < x1 - 1e-4f && y0 < o.y1 - 1e-4f && o.y0 < y1 - 1e-4f; }
};

std::string Show(const Box& b) {
  return "[" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + " .. " + std::to_string(b.x1) + ", " + std::to_string(b.y1) + "]";
}

constexpr float kRefHeight = 6.5f;
constexpr float kRefWidth = 3.65f;

TEST(PlayLayoutTest, EverythingFitsApartOnEveryShapeOfScreenAndBoard) {
  const float aspects[] = {9.0f / 16, 0.33f, 0.45f, 0.75f, 1.0f, 4.0f / 3, 16.0f / 9, 3.2f};
  const Engine::Vec2i boards[] = {{3, 2}, {4, 4}, {7, 7}, {10, 3}, {3, 10}, {12, 12}, {1, 1}};
  for (float a : aspects)
    for (Engine::Vec2i b : boards) {
      SCOPED_TRACE("aspect " + std::to_string(a) + ", board " + std::to_string(b.x) + " x " + std::to_string(b.y));
      const PlayLayout::Result r = PlayLayout::Compute(b, a, kRefHeight, kRefWidth);
      const float h = r.halfHeight, w = h * a, s = r.uiScale;
      const Box view{r.camera.x - w, r.camera.y - h, r.camera.x + w, r.camera.y + h};
      const Box board{-b.x / 2.0f, -b.y / 2.0f, b.x / 2.0f, b.y / 2.0f};
      const Box box{r.box.x - PlayLayout::kBoxWidth / 2, r.box.y - PlayLayout::kBoxBelow, r.box.x + PlayLayout::kBoxWidth / 2,
                    r.box.y + PlayLayout::kBoxAbove};
      const float topBand = (r.landscape ? PlayLayout::kTopBar : PlayLayout::kTopBandOverBox) * s;
      const Box free{view.x0, view.y0 + PlayLayout::kBottomBars * s, view.x1, view.y1 - topBand};
      EXPECT_TRUE(board.Inside(free)) << Show(board) << " in " << Show(free);
      EXPECT_TRUE(box.Inside(free)) << Show(box) << " in " << Show(free);
      EXPECT_FALSE(board.Overlaps(box)) << Show(board) << " and " << Show(box);
      // The UI shows at least its reference size, and the camera no less than it was made for.
      EXPECT_GE(w / s + 1e-3f, kRefWidth);
      EXPECT_GE(h / s + 1e-3f, kRefHeight);
      EXPECT_GE(h, r.landscape ? PlayLayout::kLandscapeLeastHalfHeight : PlayLayout::kDesignHalfHeight);
      // The top bar's buttons (UI units from the corners) stay clear of the figures on the box.
      const Box figures{r.box.x - 2.3f, r.box.y + 1.0f, r.box.x + 2.3f, r.box.y + PlayLayout::kBoxAbove};
      const float uiTop = view.y1, left = view.x0, right = view.x1;
      const Box coinBar{left + 0.25f * s, uiTop - 0.91f * s, left + 2.15f * s, uiTop - 0.29f * s};
      const Box buttons{right - 1.98f * s, uiTop - 0.98f * s, right - 0.32f * s, uiTop - 0.22f * s};
      EXPECT_FALSE(coinBar.Overlaps(figures)) << Show(coinBar) << " and " << Show(figures);
      EXPECT_FALSE(buttons.Overlaps(figures)) << Show(buttons) << " and " << Show(figures);
      // The win camera shows the whole box.
      EXPECT_GE(r.winHalfHeight * a, PlayLayout::kBoxWidth / 2);
    }
}

// Whichever arrangement shows the pieces larger: a square screen already takes them side by side.
TEST(PlayLayoutTest, WideScreensPutTheBoxBesideTheBoardAndTallOnesAboveIt) {
  struct Case {
    float aspect;
    Engine::Vec2i board;
    bool landscape;
  };
  for (const Case c : {Case{9.0f / 16, {3, 2}, false}, Case{0.75f, {3, 2}, false}, Case{1.0f, {4, 4}, true}, Case{16.0f / 9, {3, 2}, true},
                       Case{16.0f / 9, {7, 7}, true}, Case{4.0f / 3, {3, 10}, true}, Case{0.5f, {10, 3}, false}}) {
    const PlayLayout::Result r = PlayLayout::Compute(c.board, c.aspect, kRefHeight, kRefWidth);
    EXPECT_EQ(r.landscape, c.landscape) << c.aspect << " " << c.board.x << "x" << c.board.y;
    if (r.landscape) {
      EXPECT_LT(r.box.x + PlayLayout::kBoxWidth / 2, -c.board.x / 2.0f) << "the box on the board's left";
    } else {
      EXPECT_GT(r.box.y - PlayLayout::kBoxBelow, c.board.y / 2.0f) << "the box above the board";
    }
  }
}

}  // namespace
