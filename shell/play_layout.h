// Where the play area goes on the screen: the camera is fitted to the board, with the music box
// above it (or, in a wide window, beside it), between the top bar (coin bar, settings) and the
// level bar, for any board size and any window shape.
//
// The board stays centred on its node at the origin (the tiles are placed from it). The view
// shows at least `minHalfHeight` world units above and below its centre, so small boards keep
// the size they were drawn for; a larger board zooms the view out until the board and the box
// fit, and the box grows with the zoom (it keeps its size on the screen) as far as the width
// allows. The screens are laid out in UI units that follow the camera (platform/ui.h): their
// bars take a fixed share of the screen's height, which the layout leaves free.
//
// PlayLayout (a component of the game scene) applies the layout before the first frame is
// drawn, and again in any frame in which the board's size or the screen's size changed: at
// every level start and when the window is resized.
#pragma once
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"

// How the board and the box share the screen: stacked (the box above the board), side by side
// (the box on the board's left, for wide windows), or the game's choice: side by side when that
// shows the board larger and the box no smaller, stacked otherwise.
enum class PlayArrangement : std::uint8_t { BoxAbove, BoxBeside, Auto };

struct PlayLayoutInput {
  Engine::Vec2i grid;             // columns and rows of the board
  Engine::Vec2 cellSize{1, 1};    // world units
  float screenAspect = 0.5625f;   // width over height, in pixels
  // The music box at scale 1, relative to its origin (world units), as drawn at rest.
  Engine::Rect box{-3, -2, 6, 4.5f};
  // The screens, in UI units (UICanvas::referenceHalfHeight units of a camera of that size).
  float uiHalfHeight = 6.5f;      // the UI canvas's referenceHalfHeight
  float uiHalfWidth = 3.6f;       // half the width the bars need (the canvas's referenceHalfWidth)
  float topBar = 1.0f;            // from the top edge down to the bottom of the top bar
  float bottomBar = 1.45f;        // from the bottom edge up to the top of the level bar
  float minHalfHeight = 6.5f;     // the view never shows less than this (world units)
  // Side by side, the view is short: it may show as little as this (the box at its drawn size
  // then fills most of the height beside the board).
  float minHalfHeightBeside = 4.2f;
  PlayArrangement arrangement = PlayArrangement::BoxAbove;
};

struct PlayLayoutResult {
  PlayArrangement arrangement = PlayArrangement::BoxAbove;  // the one laid out (never Auto)
  Engine::Vec2 cameraCenter;      // the gameplay camera's world x, y
  float cameraHalfHeight = 0;     // its orthographicSize
  Engine::Vec2 boxPosition;       // the music box's origin
  float boxScale = 1;
  // World rectangles (lower-left corner, size): the board and the box as placed, and the
  // part of the view between the bars.
  Engine::Rect board;
  Engine::Rect boxBounds;
  Engine::Rect playArea;
};

// The layout for one board and one screen shape (pure: the component and the tests use it).
PlayLayoutResult ComputePlayLayout(const PlayLayoutInput& in);

class PlayLayout : public Engine::Component {
  ENGINE_COMPONENT(PlayLayout)
 public:
  // What it places. The music box node is moved and scaled; the gameplay camera gets the view;
  // the win camera looks at the box; the drag surface is stretched over the whole view, so a
  // held gear follows the finger anywhere on the board.
  Engine::Ref<Engine::Transform> musicBox;
  Engine::Ref<Engine::VirtualCamera> gameplayVCam;
  Engine::Ref<Engine::VirtualCamera> winVCam;
  Engine::Ref<Engine::BoxCollider> dragSurface;
  // Everything but the board, the box and the screen (those are read when applying).
  PlayLayoutInput settings;
  // The win camera's view is this share of the box's height above and below its centre.
  float winViewShare = 0.7f;

  // After the level controller built the board (Start runs in execution order), before the UI
  // canvas follows the camera.
  int ExecutionOrder() const override { return 9000; }
  void Start() override;
  void Update() override;

  // Lays everything out now for the current board and screen.
  void Apply();
  const PlayLayoutResult& last() const { return last_; }

 private:
  void MeasureBox();
  bool measured_ = false;
  Engine::Vec2i grid_{-1, -1};
  int screenW_ = -1;
  int screenH_ = -1;
  PlayLayoutResult last_;
};
