// SPDX-License-Identifier: MIT
// The six levels the game shipped first, kept as fixtures (tests/golden/levels/first_NNN.json,
// listed in first_levels.json) with a solution each, as moves {fromX, fromY, toX, toY}: the
// golden dumps were recorded playing them, so they keep meaning what they meant whatever the
// shipped levels become. The shipped levels' own solutions are the solver's, stored in
// tests/golden/solutions.json (tests/common/shipped_solutions.h).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace FirstLevels {

struct Solution {
  std::string file;  // relative to the source tree
  std::vector<std::array<int, 4>> moves;
};

// The database of the six, relative to the source tree.
inline const char* kDatabase = "tests/golden/levels/first_levels.json";

inline const std::vector<Solution>& All() {
  static const std::vector<Solution> solutions = {
      {"tests/golden/levels/first_001.json", {{1, 1, 1, 0}}},
      {"tests/golden/levels/first_002.json", {{0, 2, 0, 1}, {2, 0, 2, 1}}},
      {"tests/golden/levels/first_003.json", {{1, 0, 1, 1}, {2, 2, 2, 1}}},
      {"tests/golden/levels/first_004.json", {{0, 2, 1, 0}, {2, 2, 1, 1}}},
      {"tests/golden/levels/first_005.json", {{2, 3, 0, 1}, {0, 3, 1, 1}, {3, 2, 2, 1}, {1, 3, 2, 0}}},
      {"tests/golden/levels/first_006.json", {{3, 3, 2, 2}, {3, 2, 2, 1}, {1, 0, 2, 0}}},
  };
  return solutions;
}

}  // namespace FirstLevels
