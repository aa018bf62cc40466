// SPDX-License-Identifier: MIT
#include "shell/piece_art.h"
#include "platform/words.h"

#include <algorithm>
#include <string>

#include "platform/shapes.h"
#include "puzzle/rules/gear_traits.h"
#include "shell/screens_scene.h"
#include "shell/ui_widgets.h"

namespace PieceArt {
namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using namespace Widgets;

// The sides a piece links on, as brass tabs on its tile's edges (a figure of `scale` at (x, y)).
void LinkMarks(Transform* parent, float x, float y, float scale, GearType gear, int order) {
  const GearTraits& traits = Traits(gear);
  for (std::uint8_t i = 0; i < traits.socketCount; ++i) {
    const Direction d = traits.sockets[i];
    const bool across = d == Direction::Up || d == Direction::Down;
    const float dx = d == Direction::Right ? 1.0f : d == Direction::Left ? -1.0f : 0.0f;
    const float dy = d == Direction::Up ? 1.0f : d == Direction::Down ? -1.0f : 0.0f;
    // Just outside the tile's edge, on the board's colour around it.
    GameObject* tab = Child(parent, "LinkMark", x + dx * 0.56f * scale, y + dy * 0.56f * scale);
    const float len = std::max(0.3f * scale, 0.16f), thick = std::max(0.08f * scale, 0.05f);
    const Engine::Vec2 size = across ? Engine::Vec2{len, thick} : Engine::Vec2{thick, len};
    // Over the figure's renderers (raised by the UI order and the panel's).
    Image(tab, UIShape::Rect, size, kBrass, thick / 2, order + 20);
  }
}

}  // namespace

const std::vector<Kind>& Kinds() {
  // The straights and the corners share a picture: one idea turned about.
  static const std::vector<Kind> kinds = {
      {"start", TileType::Normal, {GearType::Start}, TrNoop("Start: turns clockwise and drives the gears linked to it.")},
      {"end", TileType::Normal, {GearType::End}, TrNoop("End: the goal. Every End must turn to win the level.")},
      {"fourDir", TileType::Normal, {GearType::FourDir}, TrNoop("Four-way gear: links to a neighbour on every side.")},
      {"straight", TileType::Normal, {GearType::StraightV, GearType::StartghtH}, TrNoop("Straight: links on its two marked ends.")},
      {"corner",
       TileType::Normal,
       {GearType::Cross_U_R, GearType::Cross_R_D, GearType::Cross_D_L, GearType::Cross_L_U},
       TrNoop("Corner: links on its two marked sides.")},
      {"block", TileType::Normal, {GearType::Block}, TrNoop("Block: moves like a piece, but links nothing.")},
      {"locked", TileType::Locked, {GearType::None}, TrNoop("Locked tile: a piece dropped here stays. Undo takes it back.")},
  };
  return kinds;
}

const Kind* Find(std::string_view name) {
  for (const Kind& k : Kinds())
    if (name == k.name) return &k;
  return nullptr;
}

GameObject* Build(Transform* parent, const Kind& kind, float x, float y, const ScreensOptions& options, int order) {
  GameObject* art = Child(parent, std::string(kind.name) + "Art", x, y);
  Transform* at = art->transform();
  const std::size_t n = kind.gears.size();
  // One figure at 0.8 of a tile, two side by side, four in a square.
  const float scale = n == 1 ? 0.8f : n == 2 ? 0.6f : 0.42f;
  // The board's colour behind the figures, as they stand on the board.
  const Engine::Vec2 swatch = n == 2 ? Engine::Vec2{1.56f, 0.8f} : Engine::Vec2{0.98f, 0.98f};
  Image(Child(at, std::string(kind.name) + "Board", 0, 0), UIShape::Rect, swatch, options.boardColor, 0.12f, order);
  for (std::size_t i = 0; i < n; ++i) {
    float fx = 0, fy = 0;
    if (n == 2) fx = i == 0 ? -0.38f : 0.38f;
    if (n == 4) {
      fx = i % 2 == 0 ? -0.245f : 0.245f;
      fy = i < 2 ? 0.245f : -0.245f;
    }
    Figure(at, std::string(kind.name) + "Figure" + (n > 1 ? std::to_string(i + 1) : ""), fx, fy, scale, options.pieces, kind.tile,
           kind.gears[i], order + 1);
    LinkMarks(at, fx, fy, scale, kind.gears[i], order + 1);
  }
  return art;
}

}  // namespace PieceArt
