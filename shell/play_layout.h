// SPDX-License-Identifier: MIT
// Where the play area goes on the screen: the board gets the most of it, with the music box above
// it (or, in a wide window, beside it), between the top bar (coin bar, settings) and the level
// bar, for any board size and any window shape.
//
// The board is the largest thing on the screen. Its tiles grow until the box, at its full size
// (a share of the play area's height), would no longer fit whole beside them (or to tileMax
// times the target, for the smallest boards); a board too tall
// for that takes the room from the box, which shrinks down to a strip, until the tiles reach
// the play area's height over `tileTarget` (64 pixels at the default window); only a board
// taller still makes its tiles smaller than that, the box staying a strip. Side by side, the
// board takes the whole height and the box stands beside it, as tall as the board or as a share
// of the height, whichever is less (and at least a strip). The screens are laid out in UI units
// that follow the camera (platform/ui.h): their bars take a fixed share of the screen's height,
// which the layout leaves free; in a wide window the top bar spreads out over the play area.
//
// PlayLayout (a component of the game scene) applies the layout before the first frame is
// drawn, and again in any frame in which the board's size or the screen's size changed: at
// every level start and when the window is resized.
//
// TilePixels(board, window) is the size of a tile in pixels at the layout the game uses, for
// tools (`cogsong-levels check`: no board of the set needs tiles under 48 px at the default
// window).
#pragma once
#include <vector>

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
  // The music box at scale 1, relative to its origin (world units), as drawn at rest (the game
  // measures it; this is what it measures, test PlayLayoutScene.TheMeasuredBoxIsTheOneToolsAssume).
  Engine::Rect box{-2.9f, -2.16f, 5.8f, 4.72f};
  // The screens, in UI units (UICanvas::referenceHalfHeight units of a camera of that size).
  float uiHalfHeight = 6.5f;      // the UI canvas's referenceHalfHeight
  float uiHalfWidth = 3.6f;       // half the width the bars need (the canvas's referenceHalfWidth)
  float topBar = 1.0f;            // from the top edge down to the bottom of the top bar
  float bottomBar = 2.45f;        // from the bottom edge up to the top of the level bar
  // Shares of the play area's height (between the bars): the box at its full size, and at its
  // smallest (a strip); side by side, the box at most this share.
  float boxFull = 0.34f;
  float boxStrip = 0.09f;
  float boxBeside = 0.62f;
  // The play area's height in tiles at which the box starts to give way: tiles of the play
  // area's height over this are what a tall board keeps while the box can still shrink.
  float tileTarget = 10.5f;
  // Tiles grow at most to this many times the target (a small board is not blown up to fill
  // the screen); side by side, where the box takes no height from the board, to the second.
  float tileMax = 1.7f;
  float tileMaxBeside = 2.4f;
  PlayArrangement arrangement = PlayArrangement::BoxAbove;
  // The level editor's view: no box (it is hidden), and this much room (UI units) kept free
  // beside the board on either side, and above and below it, for the controls there.
  bool noBox = false;
  float sideRoom = 0;
  float endRoom = 0;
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
  // Half the width the board and the box take together, from the camera's centre (world units).
  float rowHalfWidth = 0;
  // World units per UI unit (the screens' size in the world).
  float uiUnit = 1;
  // A tile's side on the screen, as a share of the screen's height.
  float tileShare = 0;
};

// The layout for one board and one screen shape (pure: the component, the tests and the tools
// use it).
PlayLayoutResult ComputePlayLayout(const PlayLayoutInput& in);

// The side of a tile in pixels when the game lays out a board of `grid` columns and rows in a
// window of `window` pixels (the game's own settings: the bars, the box, the arrangement it
// picks).
float TilePixels(Engine::Vec2i grid, Engine::Vec2i window);
// The game's settings of the layout (what the game scene gives its PlayLayout).
PlayLayoutInput GamePlayLayoutSettings();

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
  // The top bar's ends: the coin bar on the left, the buttons on the right; in a window wider
  // than the bars need they move out to the ends of the play area.
  std::vector<Engine::Ref<Engine::Transform>> topBarLeft;
  std::vector<Engine::Ref<Engine::Transform>> topBarRight;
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
  // The level editor's layout while `on` (`editor` gives it for a screen's width over height:
  // its bars, no box, room for the controls around the board), the game's otherwise; applied at
  // once, and again whenever the screen changes.
  using EditorSettings = PlayLayoutInput (*)(float aspect);
  void SetEditing(bool on, EditorSettings editor);
  bool Editing() const { return editing_; }
  const PlayLayoutResult& last() const { return last_; }

 private:
  void MeasureBox();
  void SpreadTopBar();
  bool measured_ = false;
  bool editing_ = false;
  EditorSettings editor_ = nullptr;
  PlayLayoutInput playSettings_;
  std::vector<float> leftX_, rightX_;  // the top bar's ends where the screens put them
  Engine::Vec2i grid_{-1, -1};
  int screenW_ = -1;
  int screenH_ = -1;
  PlayLayoutResult last_;
};
