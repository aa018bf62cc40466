#include "shell/play_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render.h"
#include "puzzle/game_controller.h"

namespace {

// Room around the board for wheels whose teeth reach past their tile and for the tiles'
// shadows, as a share of a cell.
constexpr float kBoardMargin = 0.15f;
// Between the board's top edge and the bottom of the box, and beside the box (world units at
// the box's scale 1).
constexpr float kBoxGap = 0.2f;
constexpr float kBoxSide = 0.1f;
// Between the bars and the play area, in UI units.
constexpr float kBarMargin = 0.2f;

PlayLayoutResult BoxAbove(const PlayLayoutInput& in) {
  const float a = in.screenAspect > 0 ? in.screenAspect : 1.0f;
  const float h0 = std::max(in.minHalfHeight, 1e-3f);
  const float boardW = static_cast<float>(std::max(in.grid.x, 0)) * in.cellSize.x + 2 * kBoardMargin * in.cellSize.x;
  const float boardH = static_cast<float>(std::max(in.grid.y, 0)) * in.cellSize.y + 2 * kBoardMargin * in.cellSize.y;
  const float boxW = std::max(in.box.width, 1e-3f) + 2 * kBoxSide;
  const float boxH = std::max(in.box.height, 0.0f) + kBoxGap;
  // A screen narrower than the bars need makes the whole UI smaller (UICanvas does the same).
  const float uiShrink = std::min(1.0f, a * in.uiHalfHeight / std::max(in.uiHalfWidth, 1e-3f));
  // World units per UI unit are h * uiShrink / uiHalfHeight: the bars and their margins take
  // this share of the view's half height.
  const float bars = (in.topBar + in.bottomBar + 2 * kBarMargin) * uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  const float free = std::max(2.0f - bars, 0.05f);  // of 2h, what is left for the board and the box

  // The box keeps its size on the screen once the view zooms out (scale h / h0), and is
  // never wider than the screen. The fit needs only a few rounds: each one changes the box
  // by less than half of what it changed the view.
  float h = h0, s = 1;
  for (int i = 0; i < 100; ++i) {
    s = std::min(std::max(1.0f, h / h0), std::max((2 * h * a) / boxW, 1e-3f));
    const float needV = (boardH + boxH * s) / free;
    const float needH = boardW / (2 * a);
    const float next = std::max({h0, needV, needH});
    const bool settled = std::fabs(next - h) <= 1e-5f * next;
    h = next;
    if (settled) break;
  }
  s = std::min(std::max(1.0f, h / h0), std::max((2 * h * a) / boxW, 1e-3f));

  const float ui = h * uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  const float top = boardH * 0.5f;  // with the margin
  PlayLayoutResult r;
  r.arrangement = PlayArrangement::BoxAbove;
  r.cameraHalfHeight = h;
  // The board and the box, stacked, sit in the middle of the space between the bars.
  const float stackMid = boxH * s * 0.5f;
  r.cameraCenter = {0, stackMid + (in.topBar - in.bottomBar) * ui * 0.5f};
  r.boxScale = s;
  r.boxPosition = {-(in.box.x + in.box.width * 0.5f) * s, top + kBoxGap * s - in.box.y * s};
  const float cols = static_cast<float>(std::max(in.grid.x, 0)), rows = static_cast<float>(std::max(in.grid.y, 0));
  r.board = {-cols * in.cellSize.x * 0.5f, -rows * in.cellSize.y * 0.5f, cols * in.cellSize.x, rows * in.cellSize.y};
  r.boxBounds = {r.boxPosition.x + in.box.x * s, r.boxPosition.y + in.box.y * s, in.box.width * s, in.box.height * s};
  const float halfW = h * a;
  r.playArea = {r.cameraCenter.x - halfW, r.cameraCenter.y - h + in.bottomBar * ui, 2 * halfW,
                2 * h - (in.topBar + in.bottomBar) * ui};
  return r;
}

// Between the box and the board when they stand side by side (world units at the box's scale 1).
constexpr float kRowGap = 0.6f;

PlayLayoutResult BoxBeside(const PlayLayoutInput& in) {
  const float a = in.screenAspect > 0 ? in.screenAspect : 1.0f;
  const float h0 = std::max(in.minHalfHeightBeside, 1e-3f);
  const float boardW = static_cast<float>(std::max(in.grid.x, 0)) * in.cellSize.x + 2 * kBoardMargin * in.cellSize.x;
  const float boardH = static_cast<float>(std::max(in.grid.y, 0)) * in.cellSize.y + 2 * kBoardMargin * in.cellSize.y;
  const float boxW = std::max(in.box.width, 1e-3f) + 2 * kBoxSide;
  const float boxH = std::max(in.box.height, 1e-3f);
  const float uiShrink = std::min(1.0f, a * in.uiHalfHeight / std::max(in.uiHalfWidth, 1e-3f));
  const float bars = (in.topBar + in.bottomBar + 2 * kBarMargin) * uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  const float free = std::max(2.0f - bars, 0.05f);

  // The row of the box and the board fills the width or the height between the bars; the box
  // keeps its size on the screen as the view zooms out, as long as it fits the height and the
  // width the board leaves (a narrow screen shrinks it: that arrangement is then not chosen).
  auto scale = [&](float h) {
    const float byWidth = std::max((2 * h * a - boardW) / (boxW + kRowGap), 1e-3f);
    return std::min({std::max(1.0f, h / h0), free * h / boxH, byWidth});
  };
  float h = h0, s = 1;
  for (int i = 0; i < 100; ++i) {
    s = scale(h);
    const float needV = std::max(boardH, boxH * s) / free;
    const float needH = (boardW + (boxW + kRowGap) * s) / (2 * a);
    const float next = std::max({h0, needV, needH});
    const bool settled = std::fabs(next - h) <= 1e-5f * next;
    h = next;
    if (settled) break;
  }
  s = scale(h);

  const float ui = h * uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  PlayLayoutResult r;
  r.arrangement = PlayArrangement::BoxBeside;
  r.cameraHalfHeight = h;
  r.boxScale = s;
  const float cols = static_cast<float>(std::max(in.grid.x, 0)), rows = static_cast<float>(std::max(in.grid.y, 0));
  r.board = {-cols * in.cellSize.x * 0.5f, -rows * in.cellSize.y * 0.5f, cols * in.cellSize.x, rows * in.cellSize.y};
  // The box's right edge a gap left of the board (with its margin), its middle level with the
  // board's.
  const float boxRight = -boardW * 0.5f - kRowGap * s;
  r.boxPosition = {boxRight - (in.box.x + in.box.width) * s, -(in.box.y + in.box.height * 0.5f) * s};
  r.boxBounds = {r.boxPosition.x + in.box.x * s, r.boxPosition.y + in.box.y * s, in.box.width * s, in.box.height * s};
  // The row in the middle of the width, and in the middle of the height between the bars.
  const float rowLeft = r.boxBounds.x - kBoxSide * s;
  r.cameraCenter = {(rowLeft + boardW * 0.5f) * 0.5f, (in.topBar - in.bottomBar) * ui * 0.5f};
  const float halfW = h * a;
  r.playArea = {r.cameraCenter.x - halfW, r.cameraCenter.y - h + in.bottomBar * ui, 2 * halfW,
                2 * h - (in.topBar + in.bottomBar) * ui};
  return r;
}

}  // namespace

PlayLayoutResult ComputePlayLayout(const PlayLayoutInput& in) {
  switch (in.arrangement) {
    case PlayArrangement::BoxAbove: return BoxAbove(in);
    case PlayArrangement::BoxBeside: return BoxBeside(in);
    case PlayArrangement::Auto: break;
  }
  // Side by side when that shows the board larger (a shorter view) and the box no smaller.
  const PlayLayoutResult above = BoxAbove(in);
  const PlayLayoutResult beside = BoxBeside(in);
  const bool boardLarger = beside.cameraHalfHeight < above.cameraHalfHeight * 0.999f;
  const bool boxAsLarge = beside.boxScale / beside.cameraHalfHeight >= above.boxScale / above.cameraHalfHeight * 0.999f;
  return boardLarger && boxAsLarge ? beside : above;
}

void PlayLayout::Start() { Apply(); }

void PlayLayout::Update() {
  GameController* gc = GameController::Instance();
  if (!gc) return;
  if (gc->gridSize() != grid_ || Engine::Screen::width() != screenW_ || Engine::Screen::height() != screenH_) Apply();
}

void PlayLayout::MeasureBox() {
  measured_ = true;
  Engine::Transform* root = musicBox.get();
  if (!root) return;
  // The box as drawn now (at rest: the level has just started), relative to its node.
  const Engine::Vec3 origin = root->position();
  const Engine::Vec3 scale = root->lossyScale();
  std::vector<Engine::Renderer*> renderers;
  root->gameObject()->GetComponentsInChildren(renderers);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Engine::Renderer* r : renderers) {
    Engine::Rect b;
    if (!r->LocalBounds(b)) continue;  // particles fly where they like
    Engine::Transform* t = r->transform();
    for (float lx : {b.x, b.x + b.width})
      for (float ly : {b.y, b.y + b.height}) {
        const Engine::Vec3 w = t->TransformPoint({lx, ly, 0});
        x0 = std::min(x0, (w.x - origin.x) / scale.x);
        x1 = std::max(x1, (w.x - origin.x) / scale.x);
        y0 = std::min(y0, (w.y - origin.y) / scale.y);
        y1 = std::max(y1, (w.y - origin.y) / scale.y);
      }
  }
  if (x0 <= x1) settings.box = {x0, y0, x1 - x0, y1 - y0};
}

void PlayLayout::Apply() {
  GameController* gc = GameController::Instance();
  if (!gc) return;
  grid_ = gc->gridSize();
  screenW_ = Engine::Screen::width();
  screenH_ = Engine::Screen::height();
  if (grid_.x <= 0 || grid_.y <= 0 || screenW_ <= 0 || screenH_ <= 0) return;
  if (!measured_) MeasureBox();

  PlayLayoutInput in = settings;
  in.grid = grid_;
  in.cellSize = gc->cellSize;
  in.screenAspect = static_cast<float>(screenW_) / static_cast<float>(screenH_);
  last_ = ComputePlayLayout(in);

  const float h = last_.cameraHalfHeight;
  if (Engine::VirtualCamera* cam = gameplayVCam.get()) {
    const float z = cam->transform()->position().z;
    cam->transform()->position({last_.cameraCenter.x, last_.cameraCenter.y, z});
    cam->orthographicSize = h;
  }
  if (Engine::Transform* box = musicBox.get()) {
    const float z = box->position().z;
    box->position({last_.boxPosition.x, last_.boxPosition.y, z});
    box->localScale({last_.boxScale, last_.boxScale, 1});
  }
  if (Engine::VirtualCamera* win = winVCam.get()) {
    const Engine::Rect& b = last_.boxBounds;
    const float z = win->transform()->position().z;
    win->transform()->position({b.x + b.width * 0.5f, b.y + b.height * 0.5f, z});
    win->orthographicSize = b.height * 0.5f / std::max(winViewShare, 1e-3f);
  }
  if (Engine::BoxCollider* drag = dragSurface.get()) {
    Engine::Transform* t = drag->transform();
    const float z = t->position().z;
    t->position({last_.cameraCenter.x, last_.cameraCenter.y, z});
    drag->size = {2 * h * in.screenAspect + 2, 2 * h + 2, drag->size.z};
  }
}
