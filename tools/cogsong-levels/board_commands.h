// SPDX-License-Identifier: MIT
// The level tool's commands that make or remake one board (README, "The level tool"):
//   endless K         the game's endless board K, as a level file
//   daily YYYY-MM-DD  that date's daily board, as a level file
//   minimise FILE     the level without what changes neither its answers nor its par
//   decode CODE       the level of a share code
// Each writes its level file to -o FILE (whole or not at all, never over a file unless --force),
// or prints it when no -o is given, and says what it made on standard output.
#pragma once
#include <cstdint>
#include <string>

#include "tools/cogsong-levels/levels_tool.h"

namespace LevelsTool {

struct BoardOutput {
  std::string path;  // empty: the level file goes to standard output
  bool force = false;
};

int Endless(std::uint64_t number, const BoardOutput& out, const Io& io);
int Daily(const std::string& date, const BoardOutput& out, const Io& io);
int Minimise(const std::string& file, const BoardOutput& out, std::size_t maxStates, const Io& io);
// A code that does not read, or whose level is not shared (not solvable, won at its start), is
// one line on standard error and nothing is written.
int Decode(const std::string& code, const BoardOutput& out, std::size_t maxStates, const Io& io);

}  // namespace LevelsTool
