// SPDX-License-Identifier: MIT
// The plain search the solver and its measures are held to: breadth first over boards kept as
// text, every move tried with Rules::CanDrop on every pair of cells, won boards judged by the
// full check and never searched past (the level ends at the first win).
#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw_board.h"
#include "puzzle/rules/answers.h"
#include "puzzle/rules/check.h"

namespace PlainSearch {

inline bool Won(const Rules::Board& b, const GameConfiguration& config) {
  Rules::Workspace ws;
  return Rules::Check(b, config, ws).outcome == Rules::Outcome::Won;
}

inline std::vector<Rules::Move> Moves(const Rules::Board& b) {
  std::vector<Rules::Move> out;
  for (int fx = 0; fx < b.width(); ++fx)
    for (int fy = 0; fy < b.height(); ++fy)
      for (int tx = 0; tx < b.width(); ++tx)
        for (int ty = 0; ty < b.height(); ++ty)
          if (Rules::CanDrop(b, {{fx, fy}, {tx, ty}})) out.push_back({{fx, fy}, {tx, ty}});
  return out;
}

struct Result {
  int par = -1;                        // -1: no reachable board is won
  std::set<std::string> answers;       // Rules::AnswerKey of every win reached without passing one
  // Every board reached (won ones included) and its distance from the start.
  std::unordered_map<Rules::Board, int, Rules::BoardHash> distance;
};

inline Result Run(const Rules::Board& start, const GameConfiguration& config) {
  Result r;
  Rules::Workspace ws;
  r.distance.emplace(start, 0);
  if (Won(start, config)) {
    r.par = 0;
    r.answers.insert(Rules::AnswerKey(start, config, ws));
    return r;
  }
  std::vector<Rules::Board> layer{start};
  for (int d = 0; !layer.empty(); ++d) {
    std::vector<Rules::Board> next;
    for (const Rules::Board& b : layer)
      for (const Rules::Move& m : Moves(b)) {
        Rules::Board n = b;
        Rules::ApplyMove(n, m);
        if (!r.distance.emplace(n, d + 1).second) continue;
        if (Won(n, config)) {
          if (r.par < 0) r.par = d + 1;
          r.answers.insert(Rules::AnswerKey(n, config, ws));
        } else {
          next.push_back(n);
        }
      }
    layer = std::move(next);
  }
  return r;
}

}  // namespace PlainSearch
