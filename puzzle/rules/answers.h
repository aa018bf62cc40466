// SPDX-License-Identifier: MIT
// The answers of a level: the essentially different wins a player can reach from the start
// without passing through a won board (the level ends at the first win). Two won boards give the
// same answer when the same pieces turn on the same tiles, leaving out the pieces that drive
// nothing the win needs: repeatedly drop every turning piece but a Start or an End that links
// to at most one other turning piece still kept (a spare dangling from the network, a branch
// that leads nowhere). What is left, the turning pieces on the ways between Starts and Ends, is
// the answer (AnswerKey). A tight level has one.
//
// Counting them (Solve with SolveOptions::countAnswers): the search over networks meets every
// won network; each gives an answer, which counts once a won board with it is shown to be
// reached without passing a win. Three proofs, cheapest first:
//  - a path to the cheapest won board of the network that passes no win: its shortest moves, or
//    failing that a short search over the moves towards it (ordered to keep the Ends apart as
//    long as it can, with a piece set aside where it links to nothing or jams);
//  - none at all, when no board on the board can jam (no two-wheel piece anywhere, every Start
//    on cells of one colour of the chessboard) and no movable piece of the answer is needed
//    for an End: then every board one move before such a win is itself won, so it is never the
//    first;
//  - the last resort, for answers neither settles: a breadth-first search of every board the
//    start reaches without passing a win, within the bounds (small boards; past the bounds the
//    count is a lower bound).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/networks.h"
#include "puzzle/rules/solver.h"

namespace Rules {

// The answer `board` gives, one character per cell (the kind kept there, 0 elsewhere); only
// meaningful for a won board.
std::string AnswerKey(const Board& board, const GameConfiguration& config, Workspace& workspace);

// The answers met by a search over networks, for Solve.
class AnswerCount {
 public:
  AnswerCount(const Board& start, const GameConfiguration& config, const SolveOptions& options);
  // A won network the search stands on, and its cheapest won board (cost -1 when it has none).
  void Meet(const NetworkSearch& search, const Board& won, int cost);
  // kMaxAnswers are proven: no more need counting.
  bool Full() const { return static_cast<int>(reached_.size()) >= kMaxAnswers; }
  // The memory bound was met: the count is a lower bound.
  bool OutOfRoom() const { return outOfRoom_; }
  // After a search that met every network: settles the answers no proof settled.
  void Settle();
  int Count() const { return static_cast<int>(std::min<std::size_t>(reached_.size(), kMaxAnswers)); }
  // The answers proven, in order.
  std::vector<std::string> Keys() const;
  bool AtLeast() const { return Full() || outOfRoom_ || !open_.empty(); }

 private:
  bool Remember(const std::string& key);
  bool Direct(const Board& won);
  // Takes a check of `cells` from the proofs' bound: false when it is spent.
  bool SpendProof(std::size_t cells);
  bool Search(const Board& won);
  bool NeedsNoPiece(const NetworkSearch& search, const std::string& key) const;

  const Board start_;
  const GameConfiguration& config_;
  const SolveOptions& options_;
  Workspace ws_;
  bool jamFree_ = false;  // no board of this level can jam
  std::unordered_set<std::string> reached_, refuted_;
  std::unordered_map<std::string, int> open_;  // answers not settled yet, and the searches tried for each
  std::size_t bytes_ = 0;
  std::size_t proofWork_ = 0;  // cells checked by the proofs so far
  bool outOfRoom_ = false;
};

}  // namespace Rules
