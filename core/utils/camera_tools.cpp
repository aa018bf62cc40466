// SPDX-License-Identifier: MIT
#include "core/utils/camera_tools.h"

#include "platform/log.h"

namespace Korvane::Core::Runtime::Utils {

// Turns an orthographic camera's size, aspect and position into the world rectangle it shows.
Engine::Rect CameraTools::GetScreenRect() {
  const Engine::Camera* cam = Engine::Camera::main();
  if (!cam) {
    Engine::Log::Error("CameraTools.GetScreenRect: the scene has no main camera");
    return {};
  }
  return GetScreenRect(*cam);
}

Engine::Rect CameraTools::GetScreenRect(const Engine::Camera& cam) {
  const float h = 2.0f * cam.orthographicSize;
  const float w = h * cam.aspect();
  const Engine::Vec3 p = cam.transform()->position();
  // The position is the centre, so half of each side is subtracted: size 5 and aspect 1.5 at the
  // origin give (-7.5, -5, 15, 10).
  return {p.x - w / 2.0f, p.y - h / 2.0f, w, h};
}

}  // namespace Korvane::Core::Runtime::Utils
