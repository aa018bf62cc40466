/*
 * Turns the puzzle's enum values into their names, and whole numbers back into tile and gear
 * types. Each ToString answers "?" for a value that none of its cases names, so it can be called
 * on a value cast from a bad number. The views returned point at string literals and stay valid
 * without a copy. The two FromValue functions check the number before casting and return nullopt
 * when it is out of range, leaving the caller to decide what a bad number means.
 */
#include "puzzle/game_types.h"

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
  switch (v) {
    case GearType::None: return "None";
    case GearType::Start: return "Start";
    case GearType::End: return "End";
    case GearType::FourDir: return "FourDir";
    case GearType::StraightV: return "StraightV";
    case GearType::StartghtH: return "StartghtH";
    case GearType::Cross_U_R: return "Cross_U_R";
    case GearType::Cross_R_D: return "Cross_R_D";
    case GearType::Cross_D_L: return "Cross_D_L";
    case GearType::Cross_L_U: return "Cross_L_U";
    case GearType::Block: return "Block";
  }
  return "?";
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
  // Tested at full width, before the cast: 4294967296 cut to 32 bits first would pass as 0.
  if (v == 0 || v == 1) return static_cast<TileType>(v);
  return std::nullopt;
}

std::optional<GearType> GearTypeFromValue(long long v) {
  // Accepts eleven numbers, as many as ToString(GearType) has cases. A further kind numbered 11
  // needs this bound raised as well as a case there.
  if (v >= 0 && v <= 10) return static_cast<GearType>(v);
  return std::nullopt;
}
