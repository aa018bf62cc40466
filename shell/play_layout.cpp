// SPDX-License-Identifier: MIT
#include "shell/play_layout.h"

#include <algorithm>
#include <vector>

#include "platform/render.h"
#include "puzzle/game_controller.h"

// Fits the play screen to the window: it measures the music box, has ComputePlayLayout work out
// the places, then moves the cameras, the box, the top bar and the drag surface. Start notes the
// bar's resting x positions, with 0 for a null entry so that the indexes still match, and makes
// the first pass through Apply. Update repeats Apply when the grid or the window has changed, and
// SetEditing when it swaps the settings. Apply leaves its result in last_, which SpreadTopBar
// reads, so the bar must come after the computation.
void PlayLayout::Start() {
  for (const auto& t : topBarLeft) leftX_.push_back(t ? t->localPosition().x : 0);
  for (const auto& t : topBarRight) rightX_.push_back(t ? t->localPosition().x : 0);
  Apply();
}

void PlayLayout::SpreadTopBar() {
  // How far the bar's ends move out (UI units): to the ends of the row of the board and the box,
  // where that is wider than the bars need, and never off the screen.
  const PlayLayoutInput& in = settings;
  const float a = Engine::Screen::height() > 0 ? static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height()) : 1;
  // Below 1 when the window is too narrow for the UI's full width: half sizes 9 by 5 at aspect 1
  // give 0.56, at aspect 2 they give 1.
  const float uiShrink = std::min(1.0f, a * in.uiHalfHeight / std::max(in.uiHalfWidth, 1e-3f));
  const float ui = last_.cameraHalfHeight * uiShrink / std::max(in.uiHalfHeight, 1e-3f);
  const float screenHalf = a * in.uiHalfHeight / uiShrink;
  const float row = ui > 0 ? last_.rowHalfWidth / ui : 0;
  // With half sizes 9 by 5, aspect 2 and a camera half height of 10, one UI unit is 2 world units
  // and the screen's half width is 10. A row half width of 19 is 9.5 in the UI, so the ends move
  // out 0.5, of at most 0.9. The inner max keeps the upper bound from falling below the lower,
  // which clamp does not allow.
  const float spread = std::clamp(row - in.uiHalfWidth, 0.0f, std::max(screenHalf - in.uiHalfWidth - 0.1f, 0.0f));
  // Counts from the noted positions, so repeated calls do not add up.
  for (std::size_t i = 0; i < topBarLeft.size() && i < leftX_.size(); ++i)
    if (Engine::Transform* t = topBarLeft[i].get()) t->localPosition({leftX_[i] - spread, t->localPosition().y, t->localPosition().z});
  for (std::size_t i = 0; i < topBarRight.size() && i < rightX_.size(); ++i)
    if (Engine::Transform* t = topBarRight[i].get()) t->localPosition({rightX_[i] + spread, t->localPosition().y, t->localPosition().z});
}

void PlayLayout::SetEditing(bool on, EditorSettings editor) {
  // A second call with the same state must stop here, or the editor's settings would be kept as
  // the play settings.
  if (on == editing_) return;
  if (on)
    playSettings_ = settings;
  else
    settings = playSettings_;
  editing_ = on;
  editor_ = editor;
  if (Engine::Transform* box = musicBox.get()) box->gameObject()->SetActive(!on);
  Apply();
}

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
  // The inverted start values let the test at the end tell whether any corner was seen; if none
  // was, the box given in the settings stays.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Engine::Renderer* r : renderers) {
    Engine::Rect b;
    if (!r->LocalBounds(b)) continue;  // particles fly where they like
    Engine::Transform* t = r->transform();
    // All four corners are taken, as a turned part can reach furthest with any of them. Dividing
    // by the root's scale undoes its present size: root at 3, scale 2, corner at 7 gives 2.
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
  if (editing_ && editor_) {
    // The editor's settings replace the whole struct, so the measured box is carried across.
    const Engine::Rect box = settings.box;
    settings = editor_(static_cast<float>(screenW_) / static_cast<float>(screenH_));
    settings.box = box;
  }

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
    // The orthographic size is half the view's height: a box 6 high with a share of 0.75 gives 4,
    // a view 8 high.
    win->orthographicSize = b.height * 0.5f / std::max(winViewShare, 1e-3f);
  }
  SpreadTopBar();
  if (Engine::BoxCollider* drag = dragSurface.get()) {
    Engine::Transform* t = drag->transform();
    const float z = t->position().z;
    t->position({last_.cameraCenter.x, last_.cameraCenter.y, z});
    // One unit beyond each screen edge: h 5 at aspect 2 gives 22 by 12.
    drag->size = {2 * h * in.screenAspect + 2, 2 * h + 2, drag->size.z};
  }
}
