/*
 * Copies the figures of a solved, analysed search into a Rating and derives the difficulty from
 * three of them.
 */
#include "tools/cogsong-levels/rating.h"

#include <cmath>

namespace LevelsTool {

std::optional<Rating> Rate(const Rules::SolveResult& r) {
  if (r.status != Rules::SolveStatus::Solved || !r.analysis) return std::nullopt;
  Rating g;
  g.par = r.par;
  g.branching = r.analysis->meanMoves;
  g.goodMoves = r.analysis->meanGoodMoves;
  g.solutions = r.solutions;
  g.deadEnds = r.analysis->deadEnds;
  g.deadEndsUnknown = r.analysis->deadEndsUnknown;
  g.bits = r.analysis->randomBits;
  // Without dead ends the last term is 0; par 10, 6 bits and 7 dead ends give 10 + 6 + 3 = 19.
  g.difficulty = g.par + g.bits + std::log2(1.0 + static_cast<double>(g.deadEnds));
  return g;
}

}  // namespace LevelsTool
