// SPDX-License-Identifier: MIT
// Cameras and the screen. The main camera is orthographic and looks down -z; its size is half
// the height of the world rectangle it shows.
#pragma once
#include "platform/math.h"
#include "platform/scene.h"

namespace Engine {

namespace Screen {
// Pixels of the window or offscreen surface, and its dots per inch.
int width();
int height();
float dpi();
void Set(int width, int height, float dpi);
}  // namespace Screen

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  bool orthographic = true;
  float orthographicSize = 5.0f;
  ColorRGBA backgroundColor{0.12f, 0.12f, 0.16f, 1.0f};
  // The scene's main camera carries this flag (the "MainCamera" tag).
  bool isMain = false;

  // Width over height of the screen.
  float aspect() const;
  // The first active, enabled main camera, or nullptr.
  static Camera* main();

  // Screen pixels have y down, origin at the top-left corner.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // A ray from the camera's near plane through a screen point, along the view direction.
  Ray ScreenPointToRay(const Vec3& screen) const;

  Registry registry() const override { return Registry::Camera; }
};

// A virtual camera: a camera pose the scene can switch to. Code only enables and disables
// them; the enabled one with the highest priority places the main camera.
class VirtualCamera : public Component {
  ENGINE_COMPONENT(VirtualCamera)
 public:
  int priority = 10;
  float orthographicSize = 5.0f;

  Registry registry() const override { return Registry::VirtualCamera; }
};

}  // namespace Engine
