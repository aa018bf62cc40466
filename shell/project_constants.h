// SPDX-License-Identifier: MIT
// The scene's physics layers: each layer's number and its one-bit mask (1 << number), for
// raycasts that look at one layer only.
#pragma once

class ProjectConstants {
 public:
  ProjectConstants() = delete;

  static constexpr int Default = 0;
  static constexpr int TransparentFX = 1;
  static constexpr int Ignore_Raycast = 2;
  static constexpr int Water = 4;
  static constexpr int UI = 5;
  static constexpr int Tile = 8;
  static constexpr int Block = 9;

  static constexpr int DefaultMask = 1 << Default;
  static constexpr int TransparentFXMask = 1 << TransparentFX;
  static constexpr int Ignore_RaycastMask = 1 << Ignore_Raycast;
  static constexpr int WaterMask = 1 << Water;
  static constexpr int UIMask = 1 << UI;
  static constexpr int TileMask = 1 << Tile;
  static constexpr int BlockMask = 1 << Block;
};
