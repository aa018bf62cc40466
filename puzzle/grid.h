// SPDX-License-Identifier: MIT
// Editor layout helper: draws a grid guide in the editor; nothing at play time.
#pragma once
#include "platform/scene.h"

class Grid : public Engine::Component {
  ENGINE_COMPONENT(Grid)
 public:
  Engine::Vec2i gridSize{};
  Engine::Vec2 tileSize{};
  void DrawGrid() {}
};
