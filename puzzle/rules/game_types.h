// SPDX-License-Identifier: MIT
// The board's vocabulary. Every enumeration is one byte with fixed values: they index template
// arrays and offset lists and are stored in level files. What each kind of piece is and does is
// in gear_traits.h.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class Direction : std::uint8_t { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };

enum class GearType : std::uint8_t {
  None = 0,
  Start = 1,
  End = 2,
  FourDir = 3,
  StraightV = 4,
  StartghtH = 5,
  Cross_U_R = 6,
  Cross_R_D = 7,
  Cross_D_L = 8,
  Cross_L_U = 9,
  Block = 10,
};

enum class GearCategory : std::uint8_t { Start = 1, End = 2, Normal = 3 };

enum class GearElementType : std::uint8_t { Big = 0, Small = 1, Smallest = 2 };

enum class GearState : std::uint8_t { Idle = 0, Rotate = 1, Stuck = 2 };

enum class RotateDirection : std::uint8_t { None = 0, Clockwise = 1, CounterClockwise = 2 };

enum class TileType : std::uint8_t { Normal = 0, Locked = 1 };
// Every tile type, in value order (the pooler's tile list, the editor's palette).
inline constexpr std::array<TileType, 2> kAllTileTypes{TileType::Normal, TileType::Locked};

enum class BattleState : std::uint8_t { WaitForInput = 0, GameOver = 1 };

enum class EffectType : std::uint8_t { GearWin = 0 };

enum class SlotEdge : std::uint8_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

enum class ProjectileType : std::uint8_t { CannonBall = 0 };

// Member names, as the state dump writes them.
std::string_view ToString(Direction v);
std::string_view ToString(GearType v);
std::string_view ToString(GearCategory v);
std::string_view ToString(GearElementType v);
std::string_view ToString(GearState v);
std::string_view ToString(RotateDirection v);
std::string_view ToString(TileType v);
std::string_view ToString(BattleState v);
std::string_view ToString(EffectType v);

// Numeric values as stored in level files; empty when the value names no member.
std::optional<TileType> TileTypeFromValue(long long v);
std::optional<GearType> GearTypeFromValue(long long v);
