// SPDX-License-Identifier: MIT
// How to play's pictures: each kind of piece and tile drawn by the board's own templates, on the
// board's colour, with the sides it links on marked as brass tabs outside the tile. How to play
// shows them all beside a line each; a chapter's card shows those its database entry names
// (Rules::kCardArt are their names).
#pragma once
#include <string_view>
#include <vector>

#include "puzzle/rules/game_types.h"

struct ScreensOptions;
namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace PieceArt {

struct Kind {
  const char* name;
  TileType tile;
  // One figure, two side by side (the straights) or four in a square (the corners).
  std::vector<GearType> gears;
  // What How to play says of it.
  const char* line;
};

// In How to play's order; their names are Rules::kCardArt's.
const std::vector<Kind>& Kinds();
// The kind named `name`, or nullptr.
const Kind* Find(std::string_view name);

// Builds the picture of `kind` under `parent`, centred at (x, y): an object named NAME + "Art"
// holding the swatch (NAME + "Board"), the figures (NAME + "Figure", or "Figure1" ...) and the
// link marks, at UI order `order` and above. Without templates (options.pieces) the swatch and
// the marks only.
Engine::GameObject* Build(Engine::Transform* parent, const Kind& kind, float x, float y, const ScreensOptions& options, int order);

}  // namespace PieceArt
