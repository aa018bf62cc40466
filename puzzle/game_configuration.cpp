#include "puzzle/game_configuration.h"

#include <cmath>
#include "platform/data_file.h"
#include <optional>
#include <stdexcept>

#include "platform/assets.h"
#include "platform/json.h"
#include "puzzle/level_data.h"

namespace {
// Rows: driven size class; columns: driver size class (Big, Small, Smallest).
constexpr float kRotationRatio[3][3] = {
    {1.0f, 0.5f, 0.35714287f},
    {2.0f, 1.0f, 0.71428573f},
    {2.8f, 1.4f, 1.0f},
};

constexpr GearElementType kElementTypes[] = {GearElementType::Big, GearElementType::Small, GearElementType::Smallest};

std::string KeyNotFound(GearElementType driven, GearElementType driver) {
  return "key not found: elementGearRotateOffsetDict[" + std::string(ToString(driven)) + "][" + std::string(ToString(driver)) + "]";
}
}  // namespace

GearElementType GameConfiguration::ElementType(GearType type) {
  switch (type) {
    case GearType::StraightV:
    case GearType::StartghtH: return GearElementType::Small;
    case GearType::Cross_U_R:
    case GearType::Cross_R_D:
    case GearType::Cross_D_L:
    case GearType::Cross_L_U: return GearElementType::Smallest;
    default: return GearElementType::Big;
  }
}

float GameConfiguration::RotationRatio(GearElementType driven, GearElementType driver) {
  return kRotationRatio[static_cast<std::size_t>(driven)][static_cast<std::size_t>(driver)];
}

float GameConfiguration::GetRotationZ(GearType _curGear, GearType _sourceGear, Direction dir, float sourceRotationZ) const {
  const GearElementType driven = ElementType(_curGear);
  const GearElementType driver = ElementType(_sourceGear);
  const float ratio = RotationRatio(driven, driver);
  auto outer = elementGearRotateOffsetDict.find(driven);
  if (outer == elementGearRotateOffsetDict.end()) throw std::out_of_range(KeyNotFound(driven, driver));
  auto inner = outer->second.find(driver);
  if (inner == outer->second.end()) throw std::out_of_range(KeyNotFound(driven, driver));
  const std::vector<float>& list = inner->second;
  const auto index = static_cast<std::size_t>(dir);
  if (index >= list.size())
    throw std::out_of_range("index out of range: elementGearRotateOffsetDict[" + std::string(ToString(driven)) + "][" +
                            std::string(ToString(driver)) + "] has " + std::to_string(list.size()) + " entries, index " +
                            std::to_string(index) + " (" + std::string(ToString(dir)) + ")");
  return list[index] - ratio * sourceRotationZ;
}

float GameConfiguration::GetInsideRotateOffset(GearType _curGear) const {
  auto it = insideRotateOffsetDict.find(_curGear);
  return it == insideRotateOffsetDict.end() ? 0.0f : it->second;
}

namespace GameConfigurationFiles {
namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw DataError("Game configuration " + path + ": field \"" + field + "\": " + what);
}

std::optional<GearElementType> ElementFromName(const std::string& s) {
  for (GearElementType e : kElementTypes)
    if (ToString(e) == s) return e;
  return std::nullopt;
}

std::optional<GearType> GearTypeFromName(const std::string& s) {
  for (int v = 0; v <= 10; ++v) {
    auto t = static_cast<GearType>(v);
    if (ToString(t) == s) return t;
  }
  return std::nullopt;
}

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
      for (std::size_t k = 0; k < list.size(); ++k) angles.push_back(ReadAngle(list[k], path, field + "[" + std::to_string(k) + "]"));
      row[*driver] = std::move(angles);
    }
  }
  // Every two-wheel piece (Small, Smallest) can be driven by a wheel of any size class.
  for (GearElementType driven : {GearElementType::Small, GearElementType::Smallest})
    for (GearElementType driver : kElementTypes) {
      auto r = config->elementGearRotateOffsetDict.find(driven);
      if (r == config->elementGearRotateOffsetDict.end() || !r->second.count(driver))
        Fail(path, std::string(kOffsets) + "." + std::string(ToString(driven)) + "." + std::string(ToString(driver)),
             "missing (a " + std::string(ToString(driven)) + " piece can be driven by a " + std::string(ToString(driver)) + " wheel)");
    }

  const char* kInside = "insideRotateOffsetDict";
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
  return config;
}

std::string DefaultPath() { return Engine::Assets::Path("config/game_configuration.json"); }
}  // namespace GameConfigurationFiles
