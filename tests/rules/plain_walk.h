// SPDX-License-Identifier: MIT
// The rotation check read plainly, kept as the reference Rules::Check is compared with: clear
// every Normal and End gear, one breadth-first walk per Start gear (board order) in which a gear
// counts as visited only once it leaves the queue (so it is queued, driven and spreads once per
// shortest route to it), each drive setting the driven gear's senses and wheel angles from the
// driving wheel's angle as it reads back; then the jam test in board order. Deliberately
// simple: per-socket maps, a set, a queue, no stamps, no layers.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/wheel_angles.h"

class PlainWalk {
 public:
  struct Piece {
    bool connected = false;
    bool driven = false;
    std::map<Direction, RotateDirection> rotateDir;
    std::map<Direction, RotateDirection> nearbyRotateDir;
    std::vector<Rules::Euler> wheels;
  };

  PlainWalk(const Rules::Board& board, const GameConfiguration& config) : board(board), config(config) {}

  // Runs the check; startWheels as for Rules::CheckOptions. Returns the first stuck cell in
  // board order, or (-1, -1).
  Rules::Cell Run(const std::vector<Rules::Euler>& startWheels) {
    pieces.assign(board.CellCount(), Piece{});
    std::vector<Rules::Cell> starts;
    for (int x = 0; x < board.width(); ++x)
      for (int y = 0; y < board.height(); ++y) {
        const GearType t = board.Piece({x, y});
        Piece& p = At({x, y});
        const GearTraits& tr = Traits(t);
        for (std::uint8_t k = 0; k < tr.socketCount; ++k) {
          p.rotateDir[tr.sockets[k]] = t == GearType::Start ? RotateDirection::Clockwise : RotateDirection::None;
          p.nearbyRotateDir[tr.sockets[k]] = RotateDirection::None;
        }
        p.wheels.assign(tr.wheels, Rules::Euler{});
        if (t == GearType::Start) {
          p.connected = true;
          starts.push_back({x, y});
        }
      }
    for (std::size_t s = 0; s < starts.size(); ++s) Walk(starts[s], s < startWheels.size() ? startWheels[s] : Rules::Euler{});
    for (int x = 0; x < board.width(); ++x)
      for (int y = 0; y < board.height(); ++y)
        if (Stuck({x, y})) return {x, y};
    return {-1, -1};
  }

  bool EveryEndTurns() const {
    for (int x = 0; x < board.width(); ++x)
      for (int y = 0; y < board.height(); ++y)
        if (board.Piece({x, y}) == GearType::End && !pieces[board.Index({x, y})].connected) return false;
    return true;
  }

  Piece& At(Rules::Cell c) { return pieces[board.Index(c)]; }
  const Piece& At(Rules::Cell c) const { return pieces[board.Index(c)]; }

  // Gears taken from the queue, and how many of them had been taken before in the same walk.
  std::uint64_t dequeues = 0;
  std::uint64_t repeats = 0;

 private:
  bool Linked(Rules::Cell a, Direction d) const {
    const Rules::Cell b = Rules::Neighbour(a, d);
    return board.Contains(b) && Traits(board.Piece(a)).HasSocket(d) &&
           Traits(board.Piece(b)).HasSocket(GameExtension::GetOppositeDirection(d));
  }

  void Walk(Rules::Cell start, Rules::Euler startWheel) {
    std::set<std::size_t> visited;
    std::deque<Rules::Cell> queue{start};
    while (!queue.empty()) {
      const Rules::Cell gear = queue.front();
      queue.pop_front();
      ++dequeues;
      if (!visited.insert(board.Index(gear)).second) ++repeats;
      const GearTraits& t = Traits(board.Piece(gear));
      for (std::uint8_t k = 0; k < t.socketCount; ++k) {
        const Direction dir = t.sockets[k];
        if (!Linked(gear, dir)) continue;
        const Rules::Cell next = Rules::Neighbour(gear, dir);
        if (visited.count(board.Index(next)) || board.Piece(next) == GearType::Start) continue;
        At(next).connected = true;
        // The driving wheel: the one wheel of a single-wheel piece, else the wheel at `dir`.
        const std::size_t w = t.IsTwoWheel() ? k : 0;
        const Rules::Euler e = gear == start ? startWheel : Rules::ReadBack(At(gear).wheels[w]);
        SetRotate(next, GameExtension::GetOppositeDirection(dir), At(gear).rotateDir.at(dir), e, board.Piece(gear));
        queue.push_back(next);
      }
    }
  }

  void SetRotate(Rules::Cell cell, Direction sourceDir, RotateDirection sense, Rules::Euler e, GearType sourceType) {
    const GearType type = board.Piece(cell);
    const GearTraits& t = Traits(type);
    Piece& p = At(cell);
    p.nearbyRotateDir[sourceDir] = sense;
    const RotateDirection opposite = GameExtension::OppositeRotateDirection(sense);
    for (std::uint8_t k = 0; k < t.socketCount; ++k) {
      const Direction s = t.sockets[k];
      if (t.IsTwoWheel()) p.rotateDir[s] = s == sourceDir ? opposite : sense;
      if (type == GearType::End || type == GearType::FourDir) p.rotateDir[s] = opposite;
    }
    p.driven = true;
    if (t.IsSingleWheel()) {
      p.wheels[0] = {e.x, e.y, -37.048f - e.z};
      return;
    }
    const float b = config.GetRotationZ(type, sourceType, sourceDir, e.z);
    for (std::uint8_t i = 0; i < t.wheels; ++i)
      p.wheels[i] = {e.x, e.y, t.sockets[i] == sourceDir ? b : config.GetInsideRotateOffset(type) - b};
  }

  bool Stuck(Rules::Cell c) const {
    const GearType type = board.Piece(c);
    const GearTraits& t = Traits(type);
    RotateDirection first = RotateDirection::None;
    for (std::uint8_t k = 0; k < t.socketCount; ++k) {
      const RotateDirection v = At(c).nearbyRotateDir.at(t.sockets[k]);
      if (v == RotateDirection::None) continue;
      if (first == RotateDirection::None) {
        first = v;
        continue;
      }
      if (t.IsSingleWheel() && v != first) return true;
      if (t.IsTwoWheel() && v == first) return true;
    }
    return false;
  }

  const Rules::Board& board;
  const GameConfiguration& config;
  std::vector<Piece> pieces;
};
