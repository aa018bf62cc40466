// SPDX-License-Identifier: MIT
// The game's state as one JSON object, for --dump-state and the script's dump command.
#pragma once
#include <string>

namespace App {
std::string DumpStateText();
// Writes the dump; false (with an error line) when the file cannot be written.
bool WriteStateDump(const std::string& path);
}  // namespace App
