// SPDX-License-Identifier: MIT
#include "platform/camera.h"

namespace Engine {

namespace {
// Maps points between world units and pixels for an orthographic view centred on the camera, and
// finds the active main camera. The screen size and dpi are globals shared by every camera; the
// conversions read the size afresh on each call, so a new size from Set counts from the next call
// on.
int g_width = 540;
int g_height = 960;
float g_dpi = 160.0f;
}  // namespace

namespace Screen {
int width() { return g_width; }
int height() { return g_height; }
float dpi() { return g_dpi; }
void Set(int width, int height, float dpi) {
  g_width = width;
  g_height = height;
  g_dpi = dpi;
}
}  // namespace Screen

float Camera::aspect() const {
  // A height of zero or less gives a square aspect instead of a division by zero.
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.0f;
}

Camera* Camera::main() {
  for (Component* c : Scene::Registered(Registry::Camera)) {
    auto* cam = static_cast<Camera*>(c);
    // Registry order decides when several cameras qualify: the first wins.
    if (cam && cam->isMain && cam->isActiveAndEnabled()) return cam;
  }
  return nullptr;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 p = transform()->position();
  float halfH = orthographicSize;
  float halfW = orthographicSize * aspect();
  float sx = (world.x - p.x + halfW) / (2 * halfW) * static_cast<float>(Screen::width());
  // Subtracting from 1 flips y. With size 5, camera at y 0 and height 960, world y 5 gives pixel 0
  // and world y -5 gives 960.
  float sy = (1.0f - (world.y - p.y + halfH) / (2 * halfH)) * static_cast<float>(Screen::height());
  return {sx, sy, world.z - p.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  Vec3 p = transform()->position();
  float halfH = orthographicSize;
  float halfW = orthographicSize * aspect();
  // Exact inverse of WorldToScreenPoint's x: pixel 0 is the left edge, the full width the right
  // edge.
  float wx = p.x - halfW + screen.x / static_cast<float>(Screen::width()) * 2 * halfW;
  float wy = p.y + halfH - screen.y / static_cast<float>(Screen::height()) * 2 * halfH;
  return {wx, wy, p.z + screen.z};
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
  Vec3 o = ScreenToWorldPoint({screen.x, screen.y, 0});
  return {o, {0, 0, 1}};
}

}  // namespace Engine
