// SPDX-License-Identifier: MIT
// Every driven network the movable pieces of a board can make, each met once. A won board is a
// driven network (the gears linked, gear to gear, to a Start: they turn) that reaches every End
// without a jam, plus the pieces that drive nothing, left where no driven gear links to them. So
// instead of searching sequences of moves, the solver grows networks: from the Starts (and the
// fixed pieces they drive), one movable piece at a time, each placed on a free cell beside a
// driven gear with a socket facing it. The fixed pieces a new piece links to join at once.
//
// The growth is Redelmeier's enumeration of connected sets: each network is grown from the ones
// before it by adding one of the candidates seen so far, and a candidate passed over is never
// added again further down, so every network (a set of placed pieces, by cell and kind) is met
// exactly once, and the search keeps only the path it is on: its memory is a few kilobytes
// whatever it visits. A candidate is a (cell, kind) pair; a cell holds at most one.
//
// Senses are kept as the network grows, so a jam is known the moment it appears: every link
// between two driven gears asks their wheels to turn opposite ways (the two wheels of a
// two-wheel piece turn against each other, a Start turns clockwise; two Starts never drive each
// other), which is exactly when the rule's check finds a gear driven two ways at once. A jam
// only grows with the network, so a jammed network is not grown further. Nor is one that cannot
// reach an End it misses with the pieces it has left.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "puzzle/rules/board.h"

namespace Rules {

class NetworkSearch {
 public:
  // `start` as it stands: its movable pieces on Normal tiles are the pieces to place (on any
  // empty cell, a Locked one included, or any cell such a piece stands on); everything else is
  // fixed.
  explicit NetworkSearch(const Board& start);

  enum class Step : std::uint8_t {
    Grow,   // search the networks grown from this one
    Prune,  // none of them matter
    Stop,   // the search is over
  };
  enum class Outcome : std::uint8_t {
    Done,       // every network was met (or the visitor stopped)
    Bound,      // maxNodes networks were met first
    Cancelled,  // the cancel flag was raised
  };

  // Calls visit(*this) for every network, the fixed one of the Starts first (unless the fixed
  // pieces jam on their own: then no board can be won and nothing is visited). While visit
  // runs, the accessors below describe that network.
  template <class Visit>
  Outcome Run(Visit&& visit, std::size_t maxNodes, const std::atomic<bool>* cancel);

  const Board& start() const { return start_; }
  // The fixed pieces and the network (the pieces not placed are off the board).
  const Board& board() const { return net_; }
  bool Driven(std::size_t cell) const { return driven_[cell] != 0; }
  bool Placed(std::size_t cell) const { return placed_[cell] != 0; }
  // A placed piece may stand here (the cell is not fixed).
  bool Open(std::size_t cell) const { return open_[cell] != 0; }
  std::span<const std::uint32_t> PlacedCells() const { return placedCells_; }
  // The pieces of each kind (GearType value) not placed.
  const std::array<int, 16>& Left() const { return left_; }
  bool Won() const { return endsDriven_ == ends_; }
  bool FixedJam() const { return fixedJam_; }
  // Placed pieces on a cell whose piece at the start is not of their kind, and pieces of the
  // start whose cell a piece of another kind took: each is at least one move.
  int Wrong() const { return wrong_; }
  int Displaced() const { return displaced_; }
  // Networks met so far, and about what share of the whole search is done (0 to 1).
  std::size_t nodes() const { return nodes_; }
  double done() const { return done_; }
  // Whether a piece of `kind` on `cell` would link to a driven gear.
  bool LinksToNetwork(GearType kind, std::size_t cell) const;

 private:
  struct Frame {
    std::size_t begin, end;  // its candidates in list_, popped from the end
    std::size_t count;       // candidates it started with
    double weight;           // its share of the search
    std::size_t trail;       // trail_ size before the piece that made it
    std::size_t marked;      // marked_ size before the candidates it added
    std::uint32_t cell;      // the piece placed to make it (none for the first)
  };

  bool Place(std::uint32_t cell, GearType kind);
  void Undo(std::size_t trail);
  bool Drive(std::uint32_t cell);
  // Adds the free cells beside gears driven since trail position `from` as candidates.
  void AddCandidates(std::size_t from);
  // Whether every End not driven can still be reached with the pieces left.
  bool EndsReachable() const;
  void EndDistances();
  std::int8_t SocketSense(std::uint32_t cell, Direction d) const;
  std::uint32_t Next(std::uint32_t cell, Direction d) const;

  Board start_, net_;
  std::size_t rows_ = 0;
  std::vector<std::uint8_t> open_, driven_, placed_;
  std::vector<std::int8_t> sense_;  // of the wheel at a driven gear's first socket: +1 clockwise
  std::array<int, 16> left_{};
  int linkableLeft_ = 0;  // pieces left that have sockets
  std::vector<GearType> kinds_;  // the kinds to place that have sockets
  int ends_ = 0, endsDriven_ = 0;
  bool fixedJam_ = false;
  int wrong_ = 0, displaced_ = 0;
  std::vector<std::uint32_t> placedCells_;
  std::vector<std::uint32_t> trail_;  // cells driven, in order, for undoing
  std::vector<std::uint8_t> mark_;    // per candidate (cell * 16 + kind)
  std::vector<std::uint32_t> marked_;
  std::vector<std::uint32_t> list_;   // candidates of every frame on the path
  std::vector<Frame> frames_;
  std::vector<std::uint32_t> endCells_;
  // Per End, per cell: the free cells a chain from the cell to the End needs at least.
  std::vector<std::uint16_t> endDistance_;
  std::size_t nodes_ = 0;
  double done_ = 0;
};

// What the search for the cheapest won boards may still spend, in steps (a cell tried for a
// piece), and the flag that abandons it: boards with few empty cells make the ways of standing
// the pieces many, and that search must neither run without end nor keep a cancelled search
// busy. The flag is read every few thousand steps of any work.
class PlacementBudget {
 public:
  explicit PlacementBudget(std::size_t steps = SIZE_MAX, const std::atomic<bool>* cancel = nullptr) : left_(steps), cancel_(cancel) {}
  // Takes `steps` of the budget: false (and Cut() from then on) once it is spent or the flag is up.
  bool Spend(std::size_t steps) {
    if (cut_) return false;
    if (steps > left_) return Stop();
    left_ -= steps;
    return Work(steps);
  }
  // Steps of work the board's size bounds (not taken from the budget): false once the flag is up.
  bool Work(std::size_t steps) {
    if (cut_) return false;
    sinceRead_ += steps;
    if (sinceRead_ >= kReadEvery) {
      sinceRead_ = 0;
      if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return Stop();
    }
    return true;
  }
  // A search was cut short: what it returned is not its answer.
  bool Cut() const { return cut_; }

 private:
  static constexpr std::size_t kReadEvery = 4096;
  bool Stop() {
    cut_ = true;
    return false;
  }
  std::size_t left_;
  const std::atomic<bool>* cancel_;
  std::size_t sinceRead_ = 0;
  bool cut_ = false;
};

// The won board of the network the search stands on (it must be Won()) that the fewest moves
// reach from the start: the pieces not placed stay where they are when no driven gear links to
// them there, the others go to empty cells where none does. Returns those moves and the board in
// `out`, or -1 (out undefined) when the pieces left cannot all stand apart from the network, or no
// moves reach such a board, or `budget` ran out first (budget.Cut(): not known). Most boards cost
// a few steps a cell; only with few empty cells are the ways of standing the pieces searched.
int CheapestWonBoard(const NetworkSearch& search, Board& out, PlacementBudget& budget);

template <class Visit>
NetworkSearch::Outcome NetworkSearch::Run(Visit&& visit, std::size_t maxNodes, const std::atomic<bool>* cancel) {
  if (fixedJam_) {
    done_ = 1;
    return Outcome::Done;
  }
  frames_.clear();
  list_.clear();
  for (std::uint32_t m : marked_) mark_[m] = 0;
  marked_.clear();
  nodes_ = 1;
  done_ = 0;
  const Step first = visit(*this);
  if (first == Step::Stop) return Outcome::Done;
  frames_.push_back({0, 0, 0, 1.0, trail_.size(), marked_.size(), UINT32_MAX});
  if (first == Step::Grow && EndsReachable()) AddCandidates(0);
  frames_.back().end = frames_.back().count = list_.size();
  while (!frames_.empty()) {
    Frame& f = frames_.back();
    if (f.begin == f.end) {
      if (f.count == 0) done_ += f.weight;
      if (f.cell != UINT32_MAX) {
        for (std::size_t i = f.marked; i < marked_.size(); ++i) mark_[marked_[i]] = 0;
        marked_.resize(f.marked);
        Undo(f.trail);
      }
      list_.resize(f.begin);
      frames_.pop_back();
      continue;
    }
    const std::uint32_t candidate = list_[--f.end];
    const double share = f.weight / static_cast<double>(f.count);
    const std::uint32_t cell = candidate / 16;
    const auto kind = static_cast<GearType>(candidate % 16);
    const std::size_t trail = trail_.size();
    if (placed_[cell] || left_[static_cast<std::size_t>(kind)] == 0 || !Place(cell, kind)) {
      done_ += share;
      continue;
    }
    // Read at every network: the work of one (its placement and the visit) is bounded by the
    // board's size, so a raised flag is seen within that.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      Undo(trail);
      return Outcome::Cancelled;
    }
    if (nodes_ >= maxNodes) {
      Undo(trail);
      return Outcome::Bound;
    }
    ++nodes_;
    const Step step = Won() || EndsReachable() ? visit(*this) : Step::Prune;
    if (step == Step::Stop) {
      Undo(trail);
      return Outcome::Done;
    }
    // The new frame: the candidates left here, then those the piece brings.
    const std::size_t begin = list_.size();
    const std::size_t marked = marked_.size();
    if (step == Step::Grow) {
      for (std::size_t i = f.begin; i < f.end; ++i) list_.push_back(list_[i]);
      AddCandidates(trail);
    }
    frames_.push_back({begin, list_.size(), list_.size() - begin, share, trail, marked, cell});
  }
  done_ = 1;
  return Outcome::Done;
}

}  // namespace Rules
