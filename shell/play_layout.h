// Where things stand on a screen of any shape: the camera, the music box and the win camera are
// placed every frame for the screen's aspect and the board's size, so that the top bar, the
// music box, the board and the level bar (with its tools) are all inside the picture, none over
// another. The board itself stays at the world's origin (the level controller builds it there).
//
// Portrait (and any shape where it makes the pieces larger): the music box above the board, the
// spare height shared out above, between and below them. Landscape: the music box beside the
// board, on its left. A portrait camera never shows less than the designed height (13 units),
// a landscape one less than 8.4, so pieces never grow far past their designed size; a board or
// a screen that needs more shows more. The UI
// canvas keeps at least its reference width (narrow screens make it smaller), and its bars are
// anchored to the screen's edges (Engine::UIAnchor).
#pragma once
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

class PlayLayout : public Engine::Component {
  ENGINE_COMPONENT(PlayLayout)
 public:
  PlayLayout() = default;
  PlayLayout(const PlayLayout&) = default;

  Engine::Ref<Engine::VirtualCamera> gameplayVCam;
  Engine::Ref<Engine::VirtualCamera> winVcam;
  Engine::Ref<Engine::Transform> musicBox;
  Engine::Ref<Engine::UICanvas> canvas;

  // The designed view: half its height in world units. A portrait view never shows less; a
  // landscape one, whose height is short, may show as little as kLandscapeLeastHalfHeight (the
  // box and the board then fill the height beside each other).
  static constexpr float kDesignHalfHeight = 6.5f;
  static constexpr float kLandscapeLeastHalfHeight = 4.2f;
  // The music box around its anchor (world units): its width, and how far it reaches above and
  // below the anchor.
  static constexpr float kBoxWidth = 6.0f;
  static constexpr float kBoxAbove = 2.4f;
  static constexpr float kBoxBelow = 2.2f;
  // The UI's bands (UI units): above the box (its figures stand between the top bar's buttons),
  // the top bar itself (in landscape the box is beside the board, below it), and the bars at
  // the bottom (level bar and tools).
  static constexpr float kTopBandOverBox = 0.95f;
  static constexpr float kTopBar = 1.25f;
  static constexpr float kBottomBars = 2.5f;

  struct Result {
    bool landscape = false;
    float halfHeight = kDesignHalfHeight;  // the camera's orthographic size
    Engine::Vec2 camera;                   // the camera's centre
    Engine::Vec2 box;                      // the music box's anchor
    Engine::Vec2 winCamera;
    float winHalfHeight = 0;
    // World units per UI unit at this view (the canvas's scale).
    float uiScale = 1;
  };
  // The layout for a board of `board` cells (columns, rows) on a screen of `aspect` (width over
  // height), with the canvas's reference sizes (UI units).
  static Result Compute(Engine::Vec2i board, float aspect, float referenceHalfHeight, float referenceHalfWidth);

  // What was placed at the last frame.
  const Result& Last() const { return last_; }
  // Places everything now.
  void Apply();

  void Start() override { Apply(); }
  void Update() override { Apply(); }
  // Before the UI canvas follows the camera.
  int ExecutionOrder() const override { return 9000; }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(gameplayVCam);
    ctx.Remap(winVcam);
    ctx.Remap(musicBox);
    ctx.Remap(canvas);
  }

 private:
  Result last_;
};
