// SPDX-License-Identifier: MIT
// The sound effects and pieces of music the game asks for by name.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Click: a touch on a piece that cannot be picked up.
enum class SoundType : std::int32_t { None = 0, TakeOff = 1, Place = 2, Click = 3 };

constexpr std::string_view ToString(SoundType t) {
  switch (t) {
    case SoundType::None: return "None";
    case SoundType::TakeOff: return "TakeOff";
    case SoundType::Place: return "Place";
    case SoundType::Click: return "Click";
  }
  return "Unknown";
}

constexpr std::optional<SoundType> SoundTypeFromName(std::string_view name) {
  for (SoundType t : {SoundType::None, SoundType::TakeOff, SoundType::Place, SoundType::Click})
    if (ToString(t) == name) return t;
  return std::nullopt;
}
