// SPDX-License-Identifier: MIT
// The rotation offset tables on any file: loaded tables hold five finite angles per list and a
// list for every pair a two-wheel piece needs, or the file is refused with a DataError.
#include <cmath>
#include <cstdint>

#include "fuzz_support.h"
#include "puzzle/game_configuration.h"
#include "puzzle/level_data.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  const std::string path = FuzzSupport::Write("config.json", data, size);
  try {
    auto c = GameConfigurationFiles::Load(path);
    for (const auto& [driven, row] : c->elementGearRotateOffsetDict)
      for (const auto& [driver, list] : row) {
        Expect(list.size() == 5, "five angles per list");
        for (float a : list) Expect(std::isfinite(a), "finite angles");
      }
    for (GearType t : {GearType::StraightV, GearType::Cross_U_R})
      for (GearType from : {GearType::Start, GearType::StartghtH, GearType::Cross_L_U})
        for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left})
          Expect(std::isfinite(c->GetRotationZ(t, from, d, 359.0f)), "every needed pair is there");
  } catch (const DataError&) {
  }
  return 0;
}
