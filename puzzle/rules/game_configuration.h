// SPDX-License-Identifier: MIT
// The designers' rotation offsets: the angle at which a driven wheel starts so that its teeth
// fall into the gaps of the wheel that drives it. The data lives in
// assets/config/game_configuration.json (how its numbers follow from the wheel art:
// assets/config/game_configuration.md); puzzle/game_configuration.h reads the file.
#pragma once
#include <map>
#include <vector>

#include "puzzle/rules/game_types.h"

class GameConfiguration {
 public:
  // [size class of the driven gear][size class of the driver] -> angles in degrees, indexed by
  // the Direction value of the driven gear's socket that faces the driver (index 0 unused, so a
  // complete list has 5 entries).
  std::map<GearElementType, std::map<GearElementType, std::vector<float>>> elementGearRotateOffsetDict;
  // Per two-wheel piece: the sum of its two wheels' angles that makes them interlock.
  std::map<GearType, float> insideRotateOffsetDict;

  // The driven wheel's angle: list[dir] - ratio * sourceRotationZ, not brought into any range.
  // A missing pair of size classes throws std::out_of_range ("key not found"), as does a list
  // too short for dir.
  float GetRotationZ(GearType _curGear, GearType _sourceGear, Direction dir, float sourceRotationZ) const;
  // The inner offset of a two-wheel piece; 0 when the table has none.
  float GetInsideRotateOffset(GearType _curGear) const;

  // The size class of a gear type's wheels.
  static GearElementType ElementType(GearType type);
  // (driver size) / (driven size) for sizes Big : Small : Smallest = 14 : 7 : 5, as fixed
  // single-precision constants.
  static float RotationRatio(GearElementType driven, GearElementType driver);

  // The offset list of a pair of size classes, or nullptr when the table has none.
  const std::vector<float>* OffsetList(GearElementType driven, GearElementType driver) const;
  // GetRotationZ on a list already looked up (nullptr: the pair is missing), so that a caller
  // can look the lists up once; the same result and the same errors.
  static float RotationZ(const std::vector<float>* list, GearElementType driven, GearElementType driver, Direction dir,
                         float sourceRotationZ);
};
