// SPDX-License-Identifier: MIT
#include "puzzle/rules/game_configuration.h"

#include <stdexcept>
#include <string>

#include "puzzle/rules/gear_traits.h"

namespace {
// Rows: driven size class; columns: driver size class (Big, Small, Smallest).
constexpr float kRotationRatio[3][3] = {
    {1.0f, 0.5f, 0.35714287f},
    {2.0f, 1.0f, 0.71428573f},
    {2.8f, 1.4f, 1.0f},
};
}  // namespace

GearElementType GameConfiguration::ElementType(GearType type) { return Traits(type).sizeClass; }

// Both values index the table unchecked, so they must be named members. A Small wheel driven by a
// Big one reads row 1, column 0: 2.0, two degrees for each degree of the driver.
float GameConfiguration::RotationRatio(GearElementType driven, GearElementType driver) {
  return kRotationRatio[static_cast<std::size_t>(driven)][static_cast<std::size_t>(driver)];
}

// Uses find, since operator[] would insert empty entries and cannot be called on a const map. The
// pointer leads into the map and holds only while that entry stays.
const std::vector<float>* GameConfiguration::OffsetList(GearElementType driven, GearElementType driver) const {
  auto outer = elementGearRotateOffsetDict.find(driven);
  if (outer == elementGearRotateOffsetDict.end()) return nullptr;
  auto inner = outer->second.find(driver);
  return inner == outer->second.end() ? nullptr : &inner->second;
}

float GameConfiguration::RotationZ(const std::vector<float>* list, GearElementType driven, GearElementType driver, Direction dir,
                                   float sourceRotationZ) {
  if (!list)
    throw std::out_of_range("key not found: elementGearRotateOffsetDict[" + std::string(ToString(driven)) + "][" +
                            std::string(ToString(driver)) + "]");
  const auto index = static_cast<std::size_t>(dir);
  // A list of four entries serves None to Down (0 to 3) but throws for Left (4).
  if (index >= list->size())
    throw std::out_of_range("index out of range: elementGearRotateOffsetDict[" + std::string(ToString(driven)) + "][" +
                            std::string(ToString(driver)) + "] has " + std::to_string(list->size()) + " entries, index " +
                            std::to_string(index) + " (" + std::string(ToString(dir)) + ")");
  // Meshed wheels turn opposite ways, hence the minus. With an entry of 10, ratio 2 and a driver
  // at 30 degrees the result is 10 - 60 = -50.
  return (*list)[index] - RotationRatio(driven, driver) * sourceRotationZ;
}

float GameConfiguration::GetRotationZ(GearType _curGear, GearType _sourceGear, Direction dir, float sourceRotationZ) const {
  const GearElementType driven = ElementType(_curGear);
  const GearElementType driver = ElementType(_sourceGear);
  return RotationZ(OffsetList(driven, driver), driven, driver, dir, sourceRotationZ);
}

// Unlike a missing offset list, a missing entry here is no error.
float GameConfiguration::GetInsideRotateOffset(GearType _curGear) const {
  auto it = insideRotateOffsetDict.find(_curGear);
  return it == insideRotateOffsetDict.end() ? 0.0f : it->second;
}
