// SPDX-License-Identifier: MIT
// One row per GearType: everything the rule and the game read about a kind of piece. Every
// switch or numeric range over gear types reads this table instead, so a new kind is one new
// row (and its template; see HACKING.md, "Adding a gear type").
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "puzzle/rules/game_types.h"

struct GearTraits {
  GearType type;
  std::string_view name;
  // The sockets in template order: every per-socket loop runs in this order, and on a
  // two-wheel piece wheel i sits at socket i.
  std::array<Direction, 4> sockets;
  std::uint8_t socketCount;
  // 1 for the single-wheel pieces (Start, End, FourDir), 2 for the two-wheel pieces, 0 for
  // None and Block (the Block's art has no wheel).
  std::uint8_t wheels;
  // The size class of the wheels: the angle ratio and offset lists of the rule, and the speed.
  GearElementType sizeClass;
  // Turning speed as a multiple of the level controller's RotateSpeed.
  float speedFactor;
  // The category list the level controller files the piece in; hasCategory false for none.
  bool hasCategory;
  GearCategory category;
  // A player may pick the piece up (on a Normal tile).
  bool movable;
  // The wheels keep their own art: white where other pieces take the idle or turning colour.
  bool fixedColour;
  // The piece in a board drawn as text (`cogsong-levels`' pictures): one character, in UTF-8.
  std::string_view glyph;

  // One bit per socket, bit (Direction value - 1).
  constexpr std::uint8_t SocketMask() const {
    std::uint8_t m = 0;
    for (std::uint8_t i = 0; i < socketCount; ++i) m = static_cast<std::uint8_t>(m | (1u << (static_cast<unsigned>(sockets[i]) - 1)));
    return m;
  }
  constexpr bool HasSocket(Direction d) const;
  // Index of a socket in template order, -1 when the piece has none there.
  constexpr int SocketIndex(Direction d) const {
    for (std::uint8_t i = 0; i < socketCount; ++i)
      if (sockets[i] == d) return i;
    return -1;
  }
  constexpr bool IsSingleWheel() const { return wheels == 1; }
  constexpr bool IsTwoWheel() const { return wheels == 2; }
};

namespace GearTraitsTable {
using D = Direction;
using G = GearType;
using E = GearElementType;
using C = GearCategory;
constexpr std::array<Direction, 4> kAllFour{D::Up, D::Right, D::Down, D::Left};
constexpr std::array<Direction, 4> kNone{};

// Indexed by GearType value.
inline constexpr std::array<GearTraits, 11> kRows{{
    // type          name          sockets                               n  wheels size      speed cat?   category   movable fixed  glyph
    {G::None,      "None",      kNone,                                 0, 0, E::Big,      0.0f, false, C::Normal, false, false, "."},
    {G::Start,     "Start",     kAllFour,                              4, 1, E::Big,      1.0f, true,  C::Start,  false, true,  "S"},
    {G::End,       "End",       kAllFour,                              4, 1, E::Big,      1.0f, true,  C::End,    false, true,  "E"},
    {G::FourDir,   "FourDir",   kAllFour,                              4, 1, E::Big,      1.0f, true,  C::Normal, true,  false, "F"},
    {G::StraightV, "StraightV", {D::Up, D::Down, D::None, D::None},    2, 2, E::Small,    2.0f, true,  C::Normal, true,  false, "V"},
    {G::StartghtH, "StartghtH", {D::Left, D::Right, D::None, D::None}, 2, 2, E::Small,    2.0f, true,  C::Normal, true,  false, "H"},
    {G::Cross_U_R, "Cross_U_R", {D::Up, D::Right, D::None, D::None},   2, 2, E::Smallest, 2.8f, true,  C::Normal, true,  false, "\u2514"},
    {G::Cross_R_D, "Cross_R_D", {D::Right, D::Down, D::None, D::None}, 2, 2, E::Smallest, 2.8f, true,  C::Normal, true,  false, "\u250C"},
    {G::Cross_D_L, "Cross_D_L", {D::Down, D::Left, D::None, D::None},  2, 2, E::Smallest, 2.8f, true,  C::Normal, true,  false, "\u2510"},
    {G::Cross_L_U, "Cross_L_U", {D::Left, D::Up, D::None, D::None},    2, 2, E::Smallest, 2.8f, true,  C::Normal, true,  false, "\u2518"},
    {G::Block,     "Block",     kNone,                                 0, 0, E::Big,      0.0f, false, C::Normal, true,  false, "B"},
}};

constexpr bool InValueOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<std::size_t>(kRows[i].type) != i) return false;
  return true;
}
static_assert(InValueOrder(), "the rows of the gear traits are indexed by GearType value");

// Each row's socket mask, worked out once: the rule asks for it at every link it follows.
inline constexpr std::array<std::uint8_t, kRows.size()> kSocketMasks = [] {
  std::array<std::uint8_t, kRows.size()> m{};
  for (std::size_t i = 0; i < kRows.size(); ++i) m[i] = kRows[i].SocketMask();
  return m;
}();
}  // namespace GearTraitsTable

constexpr bool GearTraits::HasSocket(Direction d) const {
  const auto v = static_cast<unsigned>(d);
  return v >= 1 && v <= 4 && (GearTraitsTable::kSocketMasks[static_cast<std::size_t>(type)] & (1u << (v - 1))) != 0;
}

// The row of a gear type. A value no member names (only a cast can make one) reads as None.
constexpr const GearTraits& Traits(GearType t) {
  const auto v = static_cast<std::size_t>(t);
  return GearTraitsTable::kRows[v < GearTraitsTable::kRows.size() ? v : 0];
}

// Every gear type, in value order.
constexpr std::array<GearType, 11> kAllGearTypes{GearType::None,      GearType::Start,     GearType::End,       GearType::FourDir,
                                                 GearType::StraightV, GearType::StartghtH, GearType::Cross_U_R, GearType::Cross_R_D,
                                                 GearType::Cross_D_L, GearType::Cross_L_U, GearType::Block};

namespace GearTraitsTable {
template <class Keep>
constexpr std::size_t CountKinds(Keep keep) {
  std::size_t n = 0;
  for (const GearTraits& t : kRows) n += keep(t) ? 1 : 0;
  return n;
}
template <std::size_t N, class Keep>
constexpr std::array<GearType, N> Kinds(Keep keep) {
  std::array<GearType, N> out{};
  std::size_t n = 0;
  for (const GearTraits& t : kRows)
    if (keep(t)) out[n++] = t.type;
  return out;
}
constexpr bool MovableWithWheels(const GearTraits& t) { return t.movable && t.wheels > 0; }
constexpr bool MovableTwoWheel(const GearTraits& t) { return t.movable && t.wheels == 2; }
}  // namespace GearTraitsTable

// The kinds a chain of the generator is made of: every movable piece with wheels (the FourDir
// and the two-wheel pieces), and the two-wheel ones alone, each in value order.
inline constexpr auto kMovableWheelTypes =
    GearTraitsTable::Kinds<GearTraitsTable::CountKinds(GearTraitsTable::MovableWithWheels)>(GearTraitsTable::MovableWithWheels);
inline constexpr auto kTwoWheelTypes =
    GearTraitsTable::Kinds<GearTraitsTable::CountKinds(GearTraitsTable::MovableTwoWheel)>(GearTraitsTable::MovableTwoWheel);

// The piece families of the rule.
constexpr bool IsSingleWheel(GearType t) { return Traits(t).IsSingleWheel(); }
constexpr bool IsTwoWheel(GearType t) { return Traits(t).IsTwoWheel(); }
