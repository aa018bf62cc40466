// The designers' rotation offsets: the angle at which a driven wheel starts so that its teeth
// fall into the gaps of the wheel that drives it. The data lives in
// assets/config/game_configuration.json (how its numbers follow from the wheel art:
// assets/config/game_configuration.md).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "puzzle/game_types.h"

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
};

namespace GameConfigurationFiles {
// Reads the offset tables. A file that does not fit (unreadable, not JSON, an unknown size class
// or gear type, a list that is not 5 numbers, a missing pair a two-wheel piece needs) is refused
// whole with one DataError naming the file and the field.
std::shared_ptr<GameConfiguration> Load(const std::string& path);
// assets/config/game_configuration.json of the source tree.
std::string DefaultPath();
}  // namespace GameConfigurationFiles
