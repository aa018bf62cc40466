// SPDX-License-Identifier: MIT
// Moves gears with one finger: a touch on a movable gear lifts it, moving the finger carries it
// over the drag surface (a collider on the TransparentFX layer behind the board), lifting the
// finger drops it on the empty tile under the finger or sends it home. Every drop re-runs the
// level controller's rotation check. The keyboard cursor lifts, carries and drops through the
// same steps (Lift, Carry, Drop).
//
// Invariant: isDrag is true exactly while selectedGear is set; a held gear still stands on its
// origin tile in the board's bookkeeping until the drop moves it.
//
// One held gear, held by one finger (or the keyboard): while it is held, every other finger is
// ignored (its touches, moves and lifts), and the gear always lands or goes home: when its finger
// is lifted, when the keyboard drops it or backs out, and when the application is paused (a
// window that loses focus may never report the button going up). A gear lifted from a board that
// was rebuilt since only goes back where it was.
//
// While the level editor edits, a finger paints instead: going down on a tile begins a stroke
// (LevelEditor::BeginStroke), every tile it moves over joins it, lifting it ends it.
//
// A touch on a piece that cannot be picked up (a Start, an End, a piece on a Locked tile) gives a
// small shake and a click. A touch on the board while a won level waits for its result panel
// shows the panel at once.
#pragma once
#include "core/singleton/singleton.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "puzzle/gear.h"

class Tile;

class InputController : public Korvane::Core::Runtime::Singleton::Singleton<InputController> {
  ENGINE_COMPONENT(InputController)
 public:
  // Rays reach this far from the camera.
  static constexpr float kRayDistance = 100.0f;
  // The holder of a gear lifted by the keyboard (fingers have indices from 0).
  static constexpr int kKeyboard = -1;

  InputController() = default;
  // A copy holds no gear and has no subscriptions of its own yet.
  InputController(const InputController& o) : Singleton(o), mainCamera(o.mainCamera) {}

  void Init() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool pause) override;

  bool IsDragging() const { return isDrag; }
  Gear* SelectedGear() const { return selectedGear.get(); }
  // Who holds the gear: a finger's index, or kKeyboard.
  int Holder() const { return holder_; }

  // Lifts the gear of `tile` for `holder` when nothing is held, the level waits for input and the
  // gear can be moved (take-off sound, glows, tile tint, the gear stops turning); a gear that
  // cannot be moved is nudged with a click instead. Returns whether it lifted.
  bool Lift(Tile* tile, int holder);
  // Moves the held gear to a world position (it floats there).
  void Carry(const Engine::Vec3& world);
  // Drops the held gear on `target` (nullptr: it goes home): the move, the check, the place sound.
  void Drop(Tile* target);
  // The held gear goes home, as a drop off the board does; nothing when none is held.
  void CancelDrag();
  // The drop preview shows on the level the game manager plays now (GameSettings::DropPreview);
  // false without a level. Read at every lift, so a change of the switch holds from the next one.
  static bool DropPreviewOn();

 private:
  void OnFingerDown(const Engine::Finger& finger);
  void OnFingerUpdate(const Engine::Finger& finger);
  void OnFingerUp(const Engine::Finger& finger);
  bool Cast(const Engine::Finger& finger, int layerMask, Engine::RaycastHit& hit) const;
  Tile* TileUnder(const Engine::Finger& finger) const;

  Engine::Ref<Engine::Camera> mainCamera;
  bool isDrag = false;
  Engine::Ref<Gear> selectedGear;
  int holder_ = 0;
  // The finger painting a stroke of the level editor, -1 when none.
  int painter_ = -1;

  int downSubscription_ = 0;
  int upSubscription_ = 0;
  int updateSubscription_ = 0;
};
