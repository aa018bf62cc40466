// SPDX-License-Identifier: MIT
// The script's `edit` commands on the game's level editor (README, "Script commands").
#pragma once
#include <string>

#include "app/script.h"

namespace App {

// Runs one `edit VERB ...` command; why it could not be done now, or empty.
std::string RunEditCommand(const ScriptCommand& c);

}  // namespace App
