// SPDX-License-Identifier: MIT
// Reading the designers' rotation offsets (the tables themselves: puzzle/rules/game_configuration.h)
// from assets/config/game_configuration.json.
#pragma once
#include <memory>
#include <string>

#include "puzzle/rules/game_configuration.h"

namespace GameConfigurationFiles {
// Reads the offset tables. A file that does not fit (unreadable, not JSON, an unknown size class
// or gear type, a list that is not 5 numbers, a missing pair a two-wheel piece needs) is refused
// whole with one DataError naming the file and the field.
std::shared_ptr<GameConfiguration> Load(const std::string& path);
// assets/config/game_configuration.json of the source tree.
std::string DefaultPath();
}  // namespace GameConfigurationFiles
