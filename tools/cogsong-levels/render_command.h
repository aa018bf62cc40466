// SPDX-License-Identifier: MIT
// `cogsong-levels render FILE -o PNG`: the board alone as the game draws it (README, "The level
// tool"), optionally with the moves of a shortest solution as numbered arrows.
#pragma once
#include <cstddef>
#include <string>

#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/levels_tool.h"

namespace LevelsTool {

struct RenderOptions {
  std::string png;
  bool solution = false;
  int tilePixels = 64;  // the picture's pixels per tile
  std::size_t maxStates = Rules::SolveOptions{}.maxStates;
};

int Render(const std::string& file, const RenderOptions& options, const Io& io);

}  // namespace LevelsTool
