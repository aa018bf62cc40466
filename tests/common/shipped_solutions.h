// The solution of every shipped level, as moves {fromX, fromY, toX, toY} in play order. The
// shipped-levels test checks that each one wins its level; the golden dumps play them through
// the real game. A new level's solution goes here (see HACKING.md).
#pragma once
#include <array>
#include <vector>

namespace ShippedSolutions {

struct Solution {
  const char* file;  // in assets/levels
  std::vector<std::array<int, 4>> moves;
};

inline const std::vector<Solution>& All() {
  static const std::vector<Solution> solutions = {
      {"001.json", {{1, 1, 1, 0}}},
      {"002.json", {{0, 2, 0, 1}, {2, 0, 2, 1}}},
      {"003.json", {{1, 0, 1, 1}, {2, 2, 2, 1}}},
      {"004.json", {{0, 2, 1, 0}, {2, 2, 1, 1}}},
      {"005.json", {{2, 3, 0, 1}, {0, 3, 1, 1}, {3, 2, 2, 1}, {1, 3, 2, 0}}},
      {"006.json", {{3, 3, 2, 2}, {3, 2, 2, 1}, {1, 0, 2, 0}}},
  };
  return solutions;
}

}  // namespace ShippedSolutions
