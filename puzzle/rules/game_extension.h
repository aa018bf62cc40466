// SPDX-License-Identifier: MIT
// The two opposite lookups every link of the board goes through.
#pragma once
#include "puzzle/rules/game_types.h"

class GameExtension {
 public:
  // Up<->Down, Right<->Left; None (and any other value) gives Down.
  static Direction GetOppositeDirection(Direction direction) {
    switch (direction) {
      case Direction::Up: return Direction::Down;
      case Direction::Right: return Direction::Left;
      case Direction::Down: return Direction::Up;
      case Direction::Left: return Direction::Right;
      default: return Direction::Down;
    }
  }
  // Clockwise<->CounterClockwise; None (and any other value) stays None.
  static RotateDirection OppositeRotateDirection(RotateDirection direction) {
    switch (direction) {
      case RotateDirection::Clockwise: return RotateDirection::CounterClockwise;
      case RotateDirection::CounterClockwise: return RotateDirection::Clockwise;
      default: return RotateDirection::None;
    }
  }
};
