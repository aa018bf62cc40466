// SPDX-License-Identifier: MIT
// Level files as the tool writes them, in the layout of the shipped ones (one line per field,
// grids [column][row]), and boards as text for a designer's eye.
#pragma once
#include <optional>
#include <string>

#include "puzzle/rules/board.h"

namespace LevelsTool {

// The level file of `board`, with `"par"` when given.
std::string LevelFileText(const Rules::Board& board, std::optional<int> par);

// Rows top to bottom, one character per cell: '.' empty, S Start, E End, F FourDir, V StraightV,
// H StartghtH, the corners by the two sides they join (U_R '└', R_D '┌', D_L '┐', L_U '┘'), B
// Block; a Locked tile shows its piece between brackets ("[.]" when empty).
std::string BoardPicture(const Rules::Board& board);

}  // namespace LevelsTool
