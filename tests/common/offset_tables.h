// SPDX-License-Identifier: MIT
// Offset tables for tests of the rotation check.
#pragma once
#include <random>

#include "puzzle/rules/game_configuration.h"

namespace OffsetTables {

// Tables whose entries all differ, so a test can tell which entry was read.
inline GameConfiguration Distinct() {
  using E = GearElementType;
  using G = GearType;
  GameConfiguration c;
  float base = 0;
  for (E driven : {E::Big, E::Small, E::Smallest})
    for (E driver : {E::Big, E::Small, E::Smallest}) {
      base += 100;
      c.elementGearRotateOffsetDict[driven][driver] = {base, base + 11, base + 22, base + 33, base + 44};
    }
  float inner = 5;
  for (G t : {G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U})
    c.insideRotateOffsetDict[t] = (inner += 7);
  return c;
}

// Fills `c` with any values: every pair's five angles, and the inner offsets of some pieces.
inline void Randomise(GameConfiguration& c, std::mt19937& rng) {
  using E = GearElementType;
  using G = GearType;
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (E driven : {E::Big, E::Small, E::Smallest})
    for (E driver : {E::Big, E::Small, E::Smallest}) {
      auto& list = c.elementGearRotateOffsetDict[driven][driver];
      list.assign(5, 0.0f);
      for (float& v : list) v = uniform(-720, 720);
    }
  c.insideRotateOffsetDict.clear();
  for (G t : {G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U})
    if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) c.insideRotateOffsetDict[t] = uniform(-360, 360);
}

}  // namespace OffsetTables
