// SPDX-License-Identifier: MIT
// The rule of the puzzle as a function: what a board does. Check links every pair of
// neighbouring pieces whose sockets face each other, walks the links outward from every Start
// (column by column, in board order) giving each driven wheel its sense and its starting angle,
// and then looks for a jam: a gear driven two ways at once. It is the rotation check of the
// level controller without the scene: it logs nothing, touches no transform, starts no routine
// and reads no singleton. The level controller copies its result onto the gears (and logs, and
// plays it); a solver, a hint, a drop preview or an undo ask it about boards that are not on
// screen.
//
//   Rules::Workspace ws;                      // keep it: once grown to a board, Check allocates nothing
//   const Rules::CheckResult& r = Rules::Check(board, config, ws);
//   if (r.outcome == Rules::Outcome::Won) ...
//   r.At({x, y}).RotateDir(Direction::Up)     // what the dump shows as rotateDir
//
// The result lives in the workspace and holds until the next Check with it.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/wheel_angles.h"

namespace Rules {

enum class Outcome : std::uint8_t {
  NotYet = 0,  // nothing jams, some End stands still
  Jammed = 1,  // some gear is driven two ways at once: every gear shakes, the level cannot end
  Won = 2,     // nothing jams and every End turns (also when there is no End)
};

// What the check leaves on one piece. Sides are indexed by Direction value - 1; a side without
// a socket reads None.
struct PieceResult {
  // Driven, directly or through other gears, by a Start gear (Start gears always are).
  bool connected = false;
  // Reached by a walk of this check: its wheels stand at `wheels`. A piece no walk reached
  // keeps whatever angles its wheels had.
  bool driven = false;
  std::array<RotateDirection, 4> rotate{};  // rotateDir: the sense of the wheel at each socket
  std::array<RotateDirection, 4> nearby{};  // nearbyRotateDir: the sense of the wheel driving each socket
  // The Euler angles each wheel (in socket order; a single wheel at 0) is set to.
  std::array<Euler, 2> wheels{};

  RotateDirection RotateDir(Direction d) const { return Side(rotate, d); }
  RotateDirection NearbyRotateDir(Direction d) const { return Side(nearby, d); }

 private:
  static RotateDirection Side(const std::array<RotateDirection, 4>& a, Direction d) {
    const auto v = static_cast<std::size_t>(d);
    return v >= 1 && v <= 4 ? a[v - 1] : RotateDirection::None;
  }
};

// One gear reached by a walk: the cell (column-major index) and the entry of WalkOrder() that
// drove it last, which set its senses and wheel angles (kSource for the walk's own Start).
struct Drive {
  static constexpr std::uint32_t kSource = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t cell;
  std::uint32_t from;
  std::uint32_t distance;  // links from the walk's Start
};

// Why a board jams, for a player: the first stuck gear (board order), the first of its sockets
// that is driven and a socket whose drive disagrees with it, and for each of the two the chain
// of gears that drives it: from the neighbour at that socket back to its Start, one link at a
// time along a shortest route. Where a gear has several drivers one link nearer, the chain
// takes the one whose drive came last in the walk's order: the drive that set the senses and
// angles the gear shows. When several Starts drive a socket, the chain is that of the last
// walk that did (the one whose sense the socket keeps).
//
// The two drives disagree on the wheel at otherSocket (the one wheel of a single-wheel piece):
// firstSense is the sense the first drive gives it, otherSense the sense the other drive gives
// it, always opposite ways.
struct JamExplanation {
  Cell gear;
  Direction firstSocket = Direction::None;
  Direction otherSocket = Direction::None;
  std::span<const Cell> firstChain;
  std::span<const Cell> otherChain;
  RotateDirection firstSense = RotateDirection::None;
  RotateDirection otherSense = RotateDirection::None;
};

class CheckResult {
 public:
  Outcome outcome = Outcome::NotYet;
  // Some gear is driven two ways at once; firstStuck is the first such gear in board order.
  bool stuck = false;
  Cell firstStuck{-1, -1};
  // Every End gear is connected (true when there is none).
  bool everyEndTurns = true;

  const PieceResult& At(Cell c) const { return pieces_[static_cast<std::size_t>(c.x) * rows_ + static_cast<std::size_t>(c.y)]; }
  const PieceResult& AtIndex(std::size_t cell) const { return pieces_[cell]; }
  // Every gear the walks reached, once per walk, walk after walk (one walk per Start, in board
  // order), each walk in the order its gears spread: the Start, the gears one link away, ...
  std::span<const Drive> WalkOrder() const { return order_; }
  // Where each walk begins in WalkOrder().
  std::span<const std::uint32_t> WalkStarts() const { return walkStarts_; }
  // When stuck (and the check was not asked for the outcome only); nullptr otherwise.
  const JamExplanation* Jam() const { return hasJam_ ? &jam_ : nullptr; }

 private:
  friend class CheckRun;
  std::span<const PieceResult> pieces_;
  std::size_t rows_ = 0;
  std::span<const Drive> order_;
  std::span<const std::uint32_t> walkStarts_;
  JamExplanation jam_;
  bool hasJam_ = false;
};

// The check's working storage and its result. It grows to the largest board it has checked and
// is reused: a check on a board no larger than that (with no more Starts) allocates nothing.
class Workspace {
 public:
  Workspace() = default;
  // A copy starts empty: storage and result belong to one workspace (a copied result would point
  // into the other's storage).
  Workspace(const Workspace&) {}
  Workspace& operator=(const Workspace&) { return *this; }

 private:
  friend class CheckRun;
  std::vector<PieceResult> pieces;
  // Per cell: the stamp of the walk layer in which the gear standing there was reached. Every
  // layer takes a new stamp, so starting a walk is taking one; stamps only grow, and the array
  // is cleared only when the counter would run out.
  std::vector<std::uint32_t> stamps;
  std::uint32_t stamp = 0;
  std::vector<Drive> order;
  std::vector<std::uint32_t> walkStarts;
  std::vector<Cell> firstChain;
  std::vector<Cell> otherChain;
  CheckResult result;
};

struct CheckOptions {
  // The Euler angles each Start gear's wheel reads back now, one per Start in board order (the
  // angle its running animation has reached, as the transform gives it). Missing entries count
  // as (0, 0, 0).
  std::span<const Euler> startWheels;
  // Only the outcome (won, jammed, not yet) and what decides it: no wheel angles (so the offset
  // tables are not read and cannot fail), no jam explanation, and the jam test stops at the
  // first stuck gear (everyEndTurns then counts only the Ends before it). For searches over
  // many boards.
  bool outcomeOnly = false;
};

// The jam test of one piece, from the senses of the wheels driving its sockets (nearbyRotateDir,
// by side as in PieceResult). Every driven socket is compared with the first driven socket
// only: one wheel driven at two sockets turns only when both drivers turn the same way; the two
// wheels of a two-wheel piece turn against each other, so its two drivers must turn opposite
// ways; a piece of another kind never jams. When stuck, `first` is the first driven socket and
// `other` the first that disagrees with it.
struct SocketJam {
  bool stuck = false;
  Direction first = Direction::None;
  Direction other = Direction::None;
};
SocketJam JamTest(GearType type, const std::array<RotateDirection, 4>& nearbyBySide);

// The rotation check of `board`. The offset tables must hold every pair a driven two-wheel
// piece needs: a missing pair or a short list throws std::out_of_range (as
// GameConfiguration::GetRotationZ does) and the workspace's result is then not to be read.
const CheckResult& Check(const Board& board, const GameConfiguration& config, Workspace& workspace, const CheckOptions& options = {});

}  // namespace Rules
