// SPDX-License-Identifier: MIT
// The colours (and sprite names) the board code applies; designers' data.
#pragma once
#include <string>

#include "platform/math.h"

class SpriteCollection {
 public:
  std::string roundedLeftBg;
  std::string backRoundedLeftBg;
  std::string squareBg;
  std::string lightOffSprite;
  std::string lightOnSprite;
  Engine::ColorRGBA backgroundColor{};
  // Wheel colours of an idle, a turning and a stuck gear.
  Engine::ColorRGBA idleGearColor{};
  Engine::ColorRGBA rotateGearColor{};
  Engine::ColorRGBA stuckGearColor{};
  // Face colour of the tile under a picked-up gear.
  Engine::ColorRGBA pickupBgColor{};
};
