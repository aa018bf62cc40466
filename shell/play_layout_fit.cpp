// SPDX-License-Identifier: MIT
// The layout's arithmetic, apart from the component: pure functions of the board's size, the
// screen's shape and the settings, which tools link without the game's scene
// (`cogsong-levels check` measures every shipped board's tiles with TilePixels).
#include <algorithm>
#include <cmath>

#include "shell/play_layout.h"
#include "shell/screens_scene.h"

namespace {

// Room around the board for wheels whose teeth reach past their tile and for the tiles'
// shadows, as a share of a cell.
constexpr float kBoardMargin = 0.15f;
// Beside the box (world units at the box's scale 1).
constexpr float kBoxSide = 0.1f;
// Between the board and the box, as a share of the play area's height.
constexpr float kGapShare = 0.02f;
// Between the bars and the play area, in UI units.
constexpr float kBarMargin = 0.2f;

// What both arrangements share: the screen's shape and the bars in world units per unit of the
// camera's half height, the board and the box.
struct Frame {
  float a = 1;         // width over height
  float uiShrink = 1;  // a screen narrower than the bars need makes the UI smaller
  float free = 1;      // the play area's height (between the bars and their margins) over h
  float boardW = 0, boardH = 0;  // with the margins
  float boxW = 1, boxH = 1;      // at scale 1, with its sides
};

Frame Measure(const PlayLayoutInput& in) {
  Frame f;
  f.a = in.screenAspect > 0 ? in.screenAspect : 1.0f;
  const float uiH = std::max(in.uiHalfHeight, 1e-3f);
  f.uiShrink = std::min(1.0f, f.a * uiH / std::max(in.uiHalfWidth, 1e-3f));
  // World units per UI unit are h * uiShrink / uiHalfHeight: the bars and their margins take
  // this share of the view's half height.
  const float bars = (in.topBar + in.bottomBar + 2 * kBarMargin) * f.uiShrink / uiH;
  f.free = std::max(2.0f - bars, 0.05f);
  f.boardW = static_cast<float>(std::max(in.grid.x, 0)) * in.cellSize.x + 2 * kBoardMargin * in.cellSize.x;
  f.boardH = static_cast<float>(std::max(in.grid.y, 0)) * in.cellSize.y + 2 * kBoardMargin * in.cellSize.y;
  f.boxW = std::max(in.box.width, 1e-3f) + 2 * kBoxSide;
  f.boxH = std::max(in.box.height, 1e-3f);
  return f;
}

// The camera, the board and the play area for a play area P high, the box placed by the caller.
PlayLayoutResult Place(const PlayLayoutInput& in, const Frame& f, float P) {
  PlayLayoutResult r;
  const float h = P / f.free;
  r.cameraHalfHeight = h;
  const float cols = static_cast<float>(std::max(in.grid.x, 0)), rows = static_cast<float>(std::max(in.grid.y, 0));
  r.board = {-cols * in.cellSize.x * 0.5f, -rows * in.cellSize.y * 0.5f, cols * in.cellSize.x, rows * in.cellSize.y};
  r.tileShare = in.cellSize.y / (2 * h);
  return r;
}

void FinishPlayArea(const PlayLayoutInput& in, const Frame& f, PlayLayoutResult& r) {
  const float h = r.cameraHalfHeight;
  const float ui = h * f.uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  r.uiUnit = ui;
  const float halfW = h * f.a;
  r.playArea = {r.cameraCenter.x - halfW, r.cameraCenter.y - h + in.bottomBar * ui, 2 * halfW,
                2 * h - (in.topBar + in.bottomBar) * ui};
  r.boxBounds = {r.boxPosition.x + in.box.x * r.boxScale, r.boxPosition.y + in.box.y * r.boxScale, in.box.width * r.boxScale,
                 in.box.height * r.boxScale};
  const float left = std::min(r.board.x - kBoardMargin * in.cellSize.x, r.boxBounds.x) - r.cameraCenter.x;
  const float right = std::max(r.board.x + r.board.width + kBoardMargin * in.cellSize.x, r.boxBounds.x + r.boxBounds.width) -
                      r.cameraCenter.x;
  r.rowHalfWidth = std::max(-left, right);
}

// The box's largest height (world units): its area at most 0.9 of the tiles'.
float BoxCap(const PlayLayoutInput& in, const Frame& f) {
  const float tiles = static_cast<float>(std::max(in.grid.x, 0)) * in.cellSize.x * static_cast<float>(std::max(in.grid.y, 0)) * in.cellSize.y;
  return std::sqrt(0.9f * tiles * f.boxH / std::max(in.box.width, 1e-3f));
}

PlayLayoutResult BoxAbove(const PlayLayoutInput& in) {
  const Frame f = Measure(in);
  // The box is never wider than the screen: at most its full share, and a strip at most that.
  const float byWidth = 2 * f.a * 0.96f / (f.free * (f.boxW / f.boxH));
  const float full = std::clamp(std::min(in.boxFull, byWidth), 0.0f, 0.9f);
  const float strip = std::clamp(std::min(in.boxStrip, full), 0.0f, full);
  const float target = std::max(in.tileTarget, 1e-3f) * in.cellSize.y;
  // The box is never larger than the board (a long thin board keeps a smaller box whole).
  const float cap = BoxCap(in, f);
  // The play area's height P with the box whole, and with the box a strip; between them the box
  // gives way as the tiles would fall below the target. (P = board + gap + the box, the box
  // min(share * P, cap): of the two candidates the smaller is the one that holds.)
  const float g = kGapShare;
  const float withFull = std::min(f.boardH / std::max(1 - full - g, 0.05f), (f.boardH + cap) / (1 - g));
  const float withStrip = std::min(f.boardH / std::max(1 - strip - g, 0.05f), (f.boardH + cap) / (1 - g));
  float P = withFull <= target ? std::max(withFull, target / std::max(in.tileMax, 1.0f)) : std::max(target, withStrip);
  // The board within the screen's width.
  P = std::max(P, f.boardW * f.free / (2 * f.a));
  P = std::max(P, 1e-3f);

  PlayLayoutResult r = Place(in, f, P);
  r.arrangement = PlayArrangement::BoxAbove;
  const float gap = kGapShare * P;
  const float b = std::clamp(P - f.boardH - gap, std::min(strip * P, cap), std::min(full * P, cap));
  const float s = b / f.boxH;
  r.boxScale = s;
  const float top = f.boardH * 0.5f;  // with the margin
  r.boxPosition = {-(in.box.x + in.box.width * 0.5f) * s, top + gap - in.box.y * s};
  // The board and the box, stacked, in the middle of the space between the bars.
  const float h = r.cameraHalfHeight;
  const float ui = h * f.uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  r.cameraCenter = {0, (gap + b) * 0.5f + (in.topBar - in.bottomBar) * ui * 0.5f};
  FinishPlayArea(in, f, r);
  return r;
}

PlayLayoutResult BoxBeside(const PlayLayoutInput& in) {
  const Frame f = Measure(in);
  const float aspect = f.boxW / f.boxH;
  const float strip = std::max(in.boxStrip, 0.0f);
  const float beside = std::max(in.boxBeside, strip);
  // The board takes the whole height; the row of the box and the board must fit the width, the
  // box at least half a strip: P * 2a / free >= board + gap + box.
  const float room = 2 * f.a / f.free - kGapShare - 0.5f * strip * aspect;
  float P = std::max(f.boardH, std::max(in.tileTarget, 1e-3f) * in.cellSize.y / std::max(in.tileMaxBeside, 1.0f));
  P = std::max(P, room > 1e-3f ? f.boardW / room : f.boardW * 1e3f);
  P = std::max(P, 1e-3f);

  PlayLayoutResult r = Place(in, f, P);
  r.arrangement = PlayArrangement::BoxBeside;
  const float gap = kGapShare * P;
  const float wanted = std::min(std::max(strip * P, std::min(f.boardH, beside * P)), BoxCap(in, f));
  const float widthLeft = 2 * f.a * P / f.free - f.boardW - gap;
  const float b = std::max(std::min(wanted, widthLeft / aspect), 1e-3f);
  const float s = b / f.boxH;
  r.boxScale = s;
  // The box's right edge a gap left of the board (with its margin), its middle level with the
  // board's.
  const float boxRight = -f.boardW * 0.5f - gap;
  r.boxPosition = {boxRight - (in.box.x + in.box.width) * s - kBoxSide * s, -(in.box.y + in.box.height * 0.5f) * s};
  // The row in the middle of the width, and in the middle of the height between the bars.
  const float rowLeft = boxRight - f.boxW * s;
  const float h = r.cameraHalfHeight;
  const float ui = h * f.uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  r.cameraCenter = {(rowLeft + f.boardW * 0.5f) * 0.5f, (in.topBar - in.bottomBar) * ui * 0.5f};
  FinishPlayArea(in, f, r);
  return r;
}

// No box (the level editor): the board alone in the middle of the play area, with the room asked
// for around it, as large as that allows (small boards' tiles stop at tileMax times the target).
PlayLayoutResult NoBox(const PlayLayoutInput& in) {
  const Frame f = Measure(in);
  // The room on both sides and at both ends, in units of the camera's half height h.
  const float perUi = f.uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  const float across = 2 * std::max(in.sideRoom, 0.0f) * perUi, along = 2 * std::max(in.endRoom, 0.0f) * perUi;
  // Up and down: free * h >= board + along * h; across: 2a * h >= board + across * h.
  float h = std::max(f.boardH / std::max(f.free - along, 0.05f), f.boardW / std::max(2 * f.a - across, 0.05f));
  h = std::max(h, std::max(in.tileTarget, 1e-3f) * in.cellSize.y / std::max(in.tileMax, 1.0f) / f.free);
  PlayLayoutResult r = Place(in, f, std::max(h * f.free, 1e-3f));
  r.arrangement = PlayArrangement::BoxAbove;
  r.boxScale = 0;
  const float ui = r.cameraHalfHeight * f.uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  r.cameraCenter = {0, (in.topBar - in.bottomBar) * ui * 0.5f};
  FinishPlayArea(in, f, r);
  return r;
}

}  // namespace

PlayLayoutResult ComputePlayLayout(const PlayLayoutInput& in) {
  if (in.noBox) return NoBox(in);
  switch (in.arrangement) {
    case PlayArrangement::BoxAbove: return BoxAbove(in);
    case PlayArrangement::BoxBeside: return BoxBeside(in);
    case PlayArrangement::Auto: break;
  }
  // Side by side when that shows the board no smaller (a view no taller) and the box no smaller.
  const PlayLayoutResult above = BoxAbove(in);
  const PlayLayoutResult beside = BoxBeside(in);
  const bool boardLarger = beside.cameraHalfHeight < above.cameraHalfHeight * 1.001f;
  const bool boxAsLarge = beside.boxScale / beside.cameraHalfHeight >= above.boxScale / above.cameraHalfHeight * 0.999f;
  return boardLarger && boxAsLarge ? beside : above;
}

PlayLayoutInput GamePlayLayoutSettings() {
  PlayLayoutInput in;
  in.uiHalfHeight = ScreensOptions{}.referenceHalfHeight;
  in.uiHalfWidth = kScreensHalfWidth;
  in.topBar = kTopBarReach;
  in.bottomBar = kLevelBarReach;
  in.arrangement = PlayArrangement::Auto;
  return in;
}

float TilePixels(Engine::Vec2i grid, Engine::Vec2i window) {
  if (window.x <= 0 || window.y <= 0) return 0;
  PlayLayoutInput in = GamePlayLayoutSettings();
  in.grid = grid;
  in.screenAspect = static_cast<float>(window.x) / static_cast<float>(window.y);
  return ComputePlayLayout(in).tileShare * static_cast<float>(window.y);
}
