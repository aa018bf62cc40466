// SPDX-License-Identifier: MIT
#include "puzzle/rules/game_types.h"

#include "puzzle/rules/gear_traits.h"

// Turns enumeration values into their names, and numbers from level files back into tile and gear
// types. The switches have no default, so a value outside the enumeration falls through to "?".
// Gear names come from the traits table instead, so a new row there brings its name along. The
// conversions from numbers check the range before they cast.
std::string_view ToString(Direction v) {
  switch (v) {
    case Direction::None: return "None";
    case Direction::Up: return "Up";
    case Direction::Right: return "Right";
    case Direction::Down: return "Down";
    case Direction::Left: return "Left";
  }
  return "?";
}

std::string_view ToString(GearType v) {
  // The range is tested first because Traits reads an unknown value as None, which would print
  // "None" here instead of "?".
  return static_cast<std::size_t>(v) < GearTraitsTable::kRows.size() ? Traits(v).name : "?";
}

std::string_view ToString(GearCategory v) {
  switch (v) {
    case GearCategory::Start: return "Start";
    case GearCategory::End: return "End";
    case GearCategory::Normal: return "Normal";
  }
  return "?";
}

std::string_view ToString(GearElementType v) {
  switch (v) {
    case GearElementType::Big: return "Big";
    case GearElementType::Small: return "Small";
    case GearElementType::Smallest: return "Smallest";
  }
  return "?";
}

std::string_view ToString(GearState v) {
  switch (v) {
    case GearState::Idle: return "Idle";
    case GearState::Rotate: return "Rotate";
    case GearState::Stuck: return "Stuck";
  }
  return "?";
}

std::string_view ToString(RotateDirection v) {
  switch (v) {
    case RotateDirection::None: return "None";
    case RotateDirection::Clockwise: return "Clockwise";
    case RotateDirection::CounterClockwise: return "CounterClockwise";
  }
  return "?";
}

std::string_view ToString(TileType v) {
  switch (v) {
    case TileType::Normal: return "Normal";
    case TileType::Locked: return "Locked";
  }
  return "?";
}

std::string_view ToString(BattleState v) {
  switch (v) {
    case BattleState::WaitForInput: return "WaitForInput";
    case BattleState::GameOver: return "GameOver";
  }
  return "?";
}

std::string_view ToString(EffectType v) {
  switch (v) {
    case EffectType::GearWin: return "GearWin";
  }
  return "?";
}

std::optional<TileType> TileTypeFromValue(long long v) {
  // The test runs on the wide value: cast to a byte first, 256 would wrap to 0 and pass as Normal.
  if (v >= 0 && v < static_cast<long long>(kAllTileTypes.size())) return static_cast<TileType>(v);
  return std::nullopt;
}

std::optional<GearType> GearTypeFromValue(long long v) {
  // Accepts 0 to 10, None and Block included, and relies on the values running from 0 without
  // gaps.
  if (v >= 0 && v < static_cast<long long>(kAllGearTypes.size())) return static_cast<GearType>(v);
  return std::nullopt;
}
