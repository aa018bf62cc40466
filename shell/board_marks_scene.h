// SPDX-License-Identifier: MIT
// The marks the game draws over the board, in the board's own world: the hint's glow and arrow,
// the keyboard's cursor; and the keyboard's ring over a panel's button, under the UI root.
#pragma once

class HintController;
class GameKeys;
namespace Engine {
class Transform;
}

// Creates the hint controller with its glow (under the piece) and its arrow (over the board),
// both hidden (call it inside a scene build).
HintController* BuildHintMarks();
// Creates the keyboard's handler with its cursor ring (over the board) and its button ring
// (under `uiRoot`, the UI root BuildScreens made), both hidden.
GameKeys* BuildKeys(Engine::Transform* uiRoot);
