// SPDX-License-Identifier: MIT
#include "puzzle/game_configuration.h"

#include <cmath>
#include "platform/data_file.h"
#include <optional>
#include <stdexcept>

#include "platform/assets.h"
#include "platform/json.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/gear_traits.h"

namespace {
// Both the name lookup and the completeness check at the end of Load walk this list, so a class
// added here becomes at once a legal key and a required driver of Small and Smallest pieces.
constexpr GearElementType kElementTypes[] = {GearElementType::Big, GearElementType::Small, GearElementType::Smallest};
}  // namespace

namespace GameConfigurationFiles {
namespace {
// Callers count on this never returning: after a failed test they go straight on to dereference an
// optional or index a value, with no else branch.
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw DataError("Game configuration " + path + ": field \"" + field + "\": " + what);
}

// The match is exact, case included, against what ToString gives; any other spelling yields
// nullopt, which Load turns into an error naming the field.
std::optional<GearElementType> ElementFromName(const std::string& s) {
  for (GearElementType e : kElementTypes)
    if (ToString(e) == s) return e;
  return std::nullopt;
}

std::optional<GearType> GearTypeFromName(const std::string& s) {
  for (GearType t : kAllGearTypes)
    if (ToString(t) == s) return t;
  return std::nullopt;
}

// The number is tested as a double before it is narrowed, so the cast to float cannot overflow.
// Angles are kept as written, not wrapped to one turn: -90 and 450 both pass unchanged.
float ReadAngle(const Engine::Json& v, const std::string& path, const std::string& field) {
  if (!v.is_number()) Fail(path, field, "expected an angle in degrees");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(path, field, "expected a finite angle in degrees");
  return static_cast<float>(d);
}
}  // namespace

std::shared_ptr<GameConfiguration> Load(const std::string& path) {
  const Engine::Json root = Engine::ReadJsonFile(path, "Game configuration");
  if (!root.is_object()) throw DataError("Game configuration " + path + ": expected a JSON object");
  // Unknown keys are refused before any table is read. Otherwise a misspelt
  // insideRotateOffsetDict, which is optional, would pass for an absent one and its offsets would
  // be lost silently.
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "elementGearRotateOffsetDict" && it.key() != "insideRotateOffsetDict")
      Fail(path, it.key(), "unknown field (expected elementGearRotateOffsetDict and insideRotateOffsetDict)");

  auto config = std::make_shared<GameConfiguration>();

  const char* kOffsets = "elementGearRotateOffsetDict";
  if (!root.contains(kOffsets)) Fail(path, kOffsets, "missing");
  const Engine::Json& outer = root[kOffsets];
  if (!outer.is_object()) Fail(path, kOffsets, "expected an object keyed by the driven gear's size class");
  for (auto o = outer.begin(); o != outer.end(); ++o) {
    const std::string drivenField = std::string(kOffsets) + "." + o.key();
    auto driven = ElementFromName(o.key());
    if (!driven) Fail(path, drivenField, "unknown size class (expected Big, Small or Smallest)");
    if (!o.value().is_object()) Fail(path, drivenField, "expected an object keyed by the driver's size class");
    // The row exists from here on even when its object is empty. The completeness check below
    // catches that for Small and Smallest; a Big row may stay empty or partial.
    auto& row = config->elementGearRotateOffsetDict[*driven];
    for (auto i = o.value().begin(); i != o.value().end(); ++i) {
      const std::string field = drivenField + "." + i.key();
      auto driver = ElementFromName(i.key());
      if (!driver) Fail(path, field, "unknown size class (expected Big, Small or Smallest)");
      const Engine::Json& list = i.value();
      if (!list.is_array() || list.size() != 5)
        Fail(path, field, "expected a list of 5 angles in degrees (index = Direction value, index 0 unused)");
      std::vector<float> angles;
      angles.reserve(5);
      // Entry k of the file lands at index k, so a Direction value indexes the result directly.
      // Entry 0 is unused but must still be a valid angle. An error names the exact entry, such as
      // elementGearRotateOffsetDict.Small.Big[2].
      for (std::size_t k = 0; k < list.size(); ++k) angles.push_back(ReadAngle(list[k], path, field + "[" + std::to_string(k) + "]"));
      row[*driver] = std::move(angles);
    }
  }
  // Every two-wheel piece (Small, Smallest) can be driven by a wheel of any size class.
  for (GearElementType driven : {GearElementType::Small, GearElementType::Smallest})
    for (GearElementType driver : kElementTypes) {
      // Six pairs are checked, two driven classes by three drivers, and the first gap is reported:
      // a Small row holding only Big stops at Small.Small.
      auto r = config->elementGearRotateOffsetDict.find(driven);
      if (r == config->elementGearRotateOffsetDict.end() || !r->second.count(driver))
        Fail(path, std::string(kOffsets) + "." + std::string(ToString(driven)) + "." + std::string(ToString(driver)),
             "missing (a " + std::string(ToString(driven)) + " piece can be driven by a " + std::string(ToString(driver)) + " wheel)");
    }

  const char* kInside = "insideRotateOffsetDict";
  // This table is optional: when it is absent the config keeps the inner offsets it was
  // constructed with.
  if (root.contains(kInside)) {
    const Engine::Json& inside = root[kInside];
    if (!inside.is_object()) Fail(path, kInside, "expected an object keyed by gear type");
    for (auto it = inside.begin(); it != inside.end(); ++it) {
      const std::string field = std::string(kInside) + "." + it.key();
      auto type = GearTypeFromName(it.key());
      if (!type) Fail(path, field, "unknown gear type");
      if (!IsTwoWheel(*type)) Fail(path, field, "only two-wheel pieces (StraightV to Cross_L_U) have an inner offset");
      config->insideRotateOffsetDict[*type] = ReadAngle(it.value(), path, field);
    }
  }
  // Reached only when every check has passed; each failure throws, so a caller never receives a
  // half-filled table.
  return config;
}

std::string DefaultPath() { return Engine::Assets::Path("config/game_configuration.json"); }
}  // namespace GameConfigurationFiles
