// SPDX-License-Identifier: MIT
// The level controller's private steps, for tests. Every test file uses this one definition.
#pragma once
#include "puzzle/game_controller.h"

struct GameControllerTestAccess {
  static void RemoveAllObject(GameController* gc) { gc->RemoveAllObject(); }
  // Starts the playback of a check's outcome, as the rotation check does at its end.
  static void CoApplyRotate(GameController* gc, bool isStuck) { gc->StartCoroutine(gc->CoApplyRotate(isStuck)); }
};
