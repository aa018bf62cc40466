#include "shell/play_layout.h"

#include <algorithm>

#include "puzzle/game_controller.h"

namespace {
// Room kept between things and around them (world units).
constexpr float kGap = 0.45f;
constexpr float kSideMargin = 0.35f;
constexpr float kRowGap = 0.8f;
}  // namespace

PlayLayout::Result PlayLayout::Compute(Engine::Vec2i board, float aspect, float referenceHalfHeight, float referenceHalfWidth) {
  const float w = static_cast<float>(std::max(board.x, 1));
  const float h = static_cast<float>(std::max(board.y, 1));
  const float a = aspect > 0 ? aspect : 1.0f;
  // World units per UI unit is k times the camera's half height.
  const float k = 1.0f / std::max(referenceHalfHeight, referenceHalfWidth > 0 ? referenceHalfWidth / a : 0.0f);
  const float boxHeight = kBoxAbove + kBoxBelow;

  // Portrait: the box over the board.
  const float columnHeight = h + kGap + boxHeight;
  const float portraitBands = kTopBandOverBox + kBottomBars;
  const float hp = std::max({kDesignHalfHeight, (columnHeight + 2 * kGap) / (2 - portraitBands * k),
                             (std::max(kBoxWidth, w) + 2 * kSideMargin) / (2 * a)});
  // Landscape: the box to the left of the board.
  const float rowWidth = kBoxWidth + kRowGap + w;
  const float rowHeight = std::max(h, boxHeight);
  const float landscapeBands = kTopBar + kBottomBars;
  const float hl = std::max({kLandscapeLeastHalfHeight, (rowHeight + 2 * kGap) / (2 - landscapeBands * k),
                             (rowWidth + 2 * kSideMargin) / (2 * a)});

  Result r;
  r.landscape = hl < hp || (hl == hp && a > 1.0f);
  if (!r.landscape) {
    r.halfHeight = hp;
    const float top = kTopBandOverBox * k * hp;
    const float bottom = kBottomBars * k * hp;
    const float spare = std::max(0.0f, 2 * hp - top - bottom - columnHeight);
    // A quarter of the spare height above the box, half between it and the board, a quarter below.
    const float gap = kGap + spare / 2;
    const float above = spare / 4;
    r.camera = {0, h / 2 + gap + boxHeight + top + above - hp};
    r.box = {0, h / 2 + gap + kBoxBelow};
  } else {
    r.halfHeight = hl;
    const float top = kTopBar * k * hl;
    const float bottom = kBottomBars * k * hl;
    r.box = {-(w / 2 + kRowGap + kBoxWidth / 2), (kBoxBelow - kBoxAbove) / 2};
    r.camera = {-(kRowGap + kBoxWidth) / 2, (top - bottom) / 2};
  }
  r.uiScale = k * r.halfHeight;
  r.winCamera = {r.box.x, r.box.y - 1.0f};
  r.winHalfHeight = std::max(kDesignHalfHeight * 0.7f, (kBoxWidth / 2 + kSideMargin) / a);
  return r;
}

void PlayLayout::Apply() {
  const GameController* gc = GameController::Instance();
  const Engine::Vec2i board = gc && gc->gridSize().x > 0 ? gc->gridSize() : Engine::Vec2i{3, 2};
  const float aspect = Engine::Screen::height() > 0 ? static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height()) : 1.0f;
  const Engine::UICanvas* c = canvas.get();
  last_ = Compute(board, aspect, c ? c->referenceHalfHeight : kDesignHalfHeight, c ? c->referenceHalfWidth : 0.0f);
  if (Engine::VirtualCamera* v = gameplayVCam.get()) {
    const Engine::Vec3 p = v->transform()->position();
    v->transform()->position({last_.camera.x, last_.camera.y, p.z});
    v->orthographicSize = last_.halfHeight;
  }
  if (Engine::Transform* box = musicBox.get()) {
    const Engine::Vec3 p = box->position();
    box->position({last_.box.x, last_.box.y, p.z});
  }
  if (Engine::VirtualCamera* v = winVcam.get()) {
    const Engine::Vec3 p = v->transform()->position();
    v->transform()->position({last_.winCamera.x, last_.winCamera.y, p.z});
    v->orthographicSize = last_.winHalfHeight;
  }
}
