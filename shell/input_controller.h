// Moves gears with one finger: a touch on a movable gear lifts it, moving the finger carries it
// over the drag surface (a collider on the TransparentFX layer behind the board), lifting the
// finger drops it on the empty tile under the finger or sends it home. Every drop re-runs the
// level controller's rotation check.
//
// Invariant: isDrag is true exactly while selectedGear is set; a held gear still stands on its
// origin tile in the board's bookkeeping until the drop moves it.
//
// One held gear, fingers are not told apart: an update or a release of any finger acts on the
// held gear, and a second finger touching another movable gear makes that one the held gear.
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

  InputController() = default;
  // A copy holds no gear and has no subscriptions of its own yet.
  InputController(const InputController& o) : Singleton(o), mainCamera(o.mainCamera) {}

  void Init() override;
  void Start() override;
  void OnDestroy() override;

  bool IsDragging() const { return isDrag; }
  Gear* SelectedGear() const { return selectedGear.get(); }
  // The drop preview shows on the level the game manager plays now (GameSettings::DropPreview);
  // false without a level. Read at every lift, so a change of the switch holds from the next one.
  static bool DropPreviewOn();

 private:
  void OnFingerDown(const Engine::Finger& finger);
  void OnFingerUpdate(const Engine::Finger& finger);
  void OnFingerUp(const Engine::Finger& finger);
  bool Cast(const Engine::Finger& finger, int layerMask, Engine::RaycastHit& hit) const;

  Engine::Ref<Engine::Camera> mainCamera;
  bool isDrag = false;
  Engine::Ref<Gear> selectedGear;

  int downSubscription_ = 0;
  int upSubscription_ = 0;
  int updateSubscription_ = 0;
};
