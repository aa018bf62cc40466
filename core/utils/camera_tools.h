// SPDX-License-Identifier: MIT
// The world rectangle an orthographic camera shows.
#pragma once
#include "platform/camera.h"
#include "platform/math.h"

namespace Korvane::Core::Runtime::Utils {

class CameraTools {
 public:
  CameraTools() = delete;

  // GetScreenRect of the scene's main camera; without one, an error is logged and the rectangle
  // is empty.
  static Engine::Rect GetScreenRect();
  // Height 2 × orthographic size, width height × aspect, centred on the camera's world position;
  // x and y are the lower-left corner, in world units.
  static Engine::Rect GetScreenRect(const Engine::Camera& cam);
};

}  // namespace Korvane::Core::Runtime::Utils
