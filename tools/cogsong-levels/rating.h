// The difficulty figure of a level, from the search (`cogsong-levels rate`; HACKING.md, "The
// difficulty figure"):
//
//   difficulty = par + bits + log2(1 + dead ends)
//
// par: the moves a player has to plan; bits: -log2 of the chance that a player who picks every
// move at random among the legal ones follows a shortest solution to its end (it grows with the
// branching on the path and falls with the number of shortest solutions); dead ends: the boards
// one drop on a Locked tile off the path from which the level can no longer be won.
#pragma once
#include <cstdint>
#include <optional>

#include "puzzle/rules/solver.h"

namespace LevelsTool {

struct Rating {
  int par = 0;
  double branching = 0;  // legal moves of a board on the path, on average
  double goodMoves = 0;  // of those, the moves that stay on a shortest solution
  std::uint64_t solutions = 0;
  std::size_t deadEnds = 0;
  std::size_t deadEndsUnknown = 0;
  double bits = 0;
  double difficulty = 0;
};

// The rating of a search made with SolveOptions::analyse; empty unless it was solved and
// analysed.
std::optional<Rating> Rate(const Rules::SolveResult& r);

}  // namespace LevelsTool
