// SPDX-License-Identifier: MIT
#include "puzzle/rules/networks.h"

#include <algorithm>
#include <deque>

#include "puzzle/rules/arrangement.h"

#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"

namespace Rules {

namespace {
constexpr std::uint32_t kNone = UINT32_MAX;
constexpr Direction kSides[4] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};
constexpr std::uint16_t kFar = UINT16_MAX;
}  // namespace

NetworkSearch::NetworkSearch(const Board& start) : start_(start), net_(start), rows_(static_cast<std::size_t>(start.height())) {
  const std::size_t n = start.CellCount();
  open_.assign(n, 0);
  driven_.assign(n, 0);
  placed_.assign(n, 0);
  sense_.assign(n, 0);
  mark_.assign(n * 16, 0);
  std::array<bool, 16> kind{};
  for (std::size_t i = 0; i < n; ++i) {
    const GearType p = start.PieceAt(i);
    const bool lifts = Liftable(p, start.TileAt(i));
    open_[i] = lifts || p == GearType::None;
    if (lifts) {
      ++left_[static_cast<std::size_t>(p)];
      linkableLeft_ += Traits(p).socketCount > 0;
      kind[static_cast<std::size_t>(p)] = Traits(p).socketCount > 0;
      net_.SetPieceAt(i, GearType::None);
    }
    ends_ += p == GearType::End;
    if (p == GearType::End) endCells_.push_back(static_cast<std::uint32_t>(i));
  }
  for (GearType g : kAllGearTypes)
    if (kind[static_cast<std::size_t>(g)]) kinds_.push_back(g);
  EndDistances();
  // The Starts turn clockwise; the fixed pieces they reach are driven from the start.
  for (std::uint32_t i = 0; i < n; ++i)
    if (net_.PieceAt(i) == GearType::Start) {
      driven_[i] = 1;
      sense_[i] = 1;
      trail_.push_back(i);
    }
  for (std::size_t at = 0; at < trail_.size() && !fixedJam_; ++at) {
    const std::uint32_t c = trail_[at];
    const GearTraits& t = Traits(net_.PieceAt(c));
    for (std::uint8_t k = 0; k < t.socketCount; ++k) {
      const std::uint32_t m = Next(c, t.sockets[k]);
      if (m == kNone || driven_[m] || open_[m] || !Traits(net_.PieceAt(m)).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k])))
        continue;
      if (!Drive(m)) {
        fixedJam_ = true;
        break;
      }
    }
  }
}

std::uint32_t NetworkSearch::Next(std::uint32_t cell, Direction d) const {
  const std::size_t y = cell % rows_;
  switch (d) {
    case Direction::Up: return y == 0 ? kNone : cell - 1;
    case Direction::Down: return y + 1 == rows_ ? kNone : cell + 1;
    case Direction::Right: return cell + rows_ >= net_.CellCount() ? kNone : static_cast<std::uint32_t>(cell + rows_);
    case Direction::Left: return cell < rows_ ? kNone : static_cast<std::uint32_t>(cell - rows_);
    default: return kNone;
  }
}

std::int8_t NetworkSearch::SocketSense(std::uint32_t cell, Direction d) const {
  const GearTraits& t = Traits(net_.PieceAt(cell));
  return t.IsTwoWheel() && t.SocketIndex(d) == 1 ? static_cast<std::int8_t>(-sense_[cell]) : sense_[cell];
}

// Drives the piece on `cell` (on the board, not driven yet) from every driven gear it links
// to; false (and nothing changed) when they disagree, or when it links to none.
bool NetworkSearch::Drive(std::uint32_t cell) {
  const GearType piece = net_.PieceAt(cell);
  const GearTraits& t = Traits(piece);
  std::int8_t sense = 0;
  for (std::uint8_t k = 0; k < t.socketCount; ++k) {
    const Direction d = t.sockets[k];
    const std::uint32_t m = Next(cell, d);
    if (m == kNone || !driven_[m]) continue;
    const GearType other = net_.PieceAt(m);
    if (!Traits(other).HasSocket(GameExtension::GetOppositeDirection(d))) continue;
    if (other == GearType::Start && piece == GearType::Start) continue;
    // The wheel at this socket turns against the wheel it meshes with.
    std::int8_t wheel = static_cast<std::int8_t>(-SocketSense(m, GameExtension::GetOppositeDirection(d)));
    if (t.IsTwoWheel() && k == 1) wheel = static_cast<std::int8_t>(-wheel);
    if (sense == 0)
      sense = wheel;
    else if (sense != wheel)
      return false;
  }
  if (sense == 0) return false;
  driven_[cell] = 1;
  sense_[cell] = sense;
  trail_.push_back(cell);
  endsDriven_ += piece == GearType::End;
  return true;
}

bool NetworkSearch::Place(std::uint32_t cell, GearType kind) {
  const std::size_t trail = trail_.size();
  net_.SetPieceAt(cell, kind);
  if (!Drive(cell)) {
    net_.SetPieceAt(cell, GearType::None);
    return false;
  }
  placed_[cell] = 1;
  placedCells_.push_back(cell);
  --left_[static_cast<std::size_t>(kind)];
  --linkableLeft_;
  const GearType was = start_.PieceAt(cell);
  wrong_ += was != kind;
  displaced_ += was != GearType::None && was != kind;
  // The fixed pieces it links to turn with it, and those they link to.
  for (std::size_t at = trail; at < trail_.size(); ++at) {
    const std::uint32_t c = trail_[at];
    const GearTraits& t = Traits(net_.PieceAt(c));
    for (std::uint8_t k = 0; k < t.socketCount; ++k) {
      const std::uint32_t m = Next(c, t.sockets[k]);
      if (m == kNone || driven_[m] || open_[m] || net_.PieceAt(m) == GearType::None) continue;
      if (!Traits(net_.PieceAt(m)).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) continue;
      if (!Drive(m)) {
        Undo(trail);
        return false;
      }
    }
  }
  return true;
}

void NetworkSearch::Undo(std::size_t trail) {
  while (trail_.size() > trail) {
    const std::uint32_t c = trail_.back();
    trail_.pop_back();
    driven_[c] = 0;
    sense_[c] = 0;
    const GearType piece = net_.PieceAt(c);
    endsDriven_ -= piece == GearType::End;
    if (placed_[c]) {
      placed_[c] = 0;
      placedCells_.pop_back();
      ++left_[static_cast<std::size_t>(piece)];
      ++linkableLeft_;
      const GearType was = start_.PieceAt(c);
      wrong_ -= was != piece;
      displaced_ -= was != GearType::None && was != piece;
      net_.SetPieceAt(c, GearType::None);
    }
  }
}

void NetworkSearch::AddCandidates(std::size_t from) {
  for (std::size_t at = from; at < trail_.size(); ++at) {
    const std::uint32_t c = trail_[at];
    const GearTraits& t = Traits(net_.PieceAt(c));
    for (std::uint8_t k = 0; k < t.socketCount; ++k) {
      const std::uint32_t m = Next(c, t.sockets[k]);
      if (m == kNone || !open_[m] || placed_[m]) continue;
      const Direction back = GameExtension::GetOppositeDirection(t.sockets[k]);
      // Candidates on the cell a piece of the start stands on go last, so that they are tried
      // first: a piece that stays where it is costs no move.
      const GearType here = start_.PieceAt(m);
      auto add = [&](GearType g) {
        const std::uint32_t id = m * 16 + static_cast<std::uint32_t>(g);
        if (mark_[id] || left_[static_cast<std::size_t>(g)] == 0 || !Traits(g).HasSocket(back)) return;
        mark_[id] = 1;
        marked_.push_back(id);
        list_.push_back(id);
      };
      for (GearType g : kinds_)
        if (g != here) add(g);
      if (here != GearType::None) add(here);
    }
  }
}

bool NetworkSearch::LinksToNetwork(GearType kind, std::size_t cell) const {
  const GearTraits& t = Traits(kind);
  for (std::uint8_t k = 0; k < t.socketCount; ++k) {
    const std::uint32_t m = Next(static_cast<std::uint32_t>(cell), t.sockets[k]);
    if (m != kNone && driven_[m] && Traits(net_.PieceAt(m)).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) return true;
  }
  return false;
}

// A lower bound: the pieces a chain to each End missing needs, on the free cells between it and
// the network (fixed gears on the way cost none; sockets are not looked at). The pieces between
// a cell and an End were counted once (EndDistances): the least over the driven cells is the
// bound, since the cheapest way from the network starts at its last driven cell.
bool NetworkSearch::EndsReachable() const {
  if (Won()) return true;
  for (std::size_t e = 0; e < endCells_.size(); ++e) {
    if (driven_[endCells_[e]]) continue;
    const std::uint16_t* to = endDistance_.data() + e * net_.CellCount();
    std::uint16_t need = kFar;
    for (std::uint32_t c : trail_) need = std::min(need, to[c]);
    if (need == kFar || need > linkableLeft_) return false;
  }
  return true;
}

// For each End, the free cells a chain from each cell to it needs at least: breadth first from
// the End, a free cell costing one, a fixed gear (or another End, or a Start) none, a fixed piece
// without a socket closing the way.
void NetworkSearch::EndDistances() {
  const std::size_t n = net_.CellCount();
  endDistance_.assign(endCells_.size() * n, kFar);
  std::deque<std::uint32_t> queue;
  for (std::size_t e = 0; e < endCells_.size(); ++e) {
    std::uint16_t* dist = endDistance_.data() + e * n;
    // Breadth first with steps of cost 0 and 1: a step from a cell costs one when the cell is
    // free (its piece would be placed), none from a fixed gear; the cheaper first.
    dist[endCells_[e]] = 0;
    queue.assign(1, endCells_[e]);
    while (!queue.empty()) {
      const std::uint32_t c = queue.front();
      queue.pop_front();
      const std::uint16_t step = open_[c] != 0;
      for (Direction side : kSides) {
        const std::uint32_t m = Next(c, side);
        if (m == kNone || (!open_[m] && Traits(net_.PieceAt(m)).socketCount == 0)) continue;
        if (dist[c] + step >= dist[m]) continue;
        dist[m] = static_cast<std::uint16_t>(dist[c] + step);
        if (step == 0)
          queue.push_front(m);
        else
          queue.push_back(m);
      }
    }
  }
}

namespace {

// Places the pieces left (per kind) on cells of `cells` where no driven gear links to them, one
// piece a cell: a bipartite matching by augmenting paths. False when they do not all fit (or the
// flag of `budget` was raised: budget.Cut()).
bool ParkAll(const NetworkSearch& s, const std::array<int, 16>& left, const std::vector<std::uint32_t>& cells, Board& out,
             PlacementBudget& budget) {
  std::vector<GearType> pieces;
  for (std::size_t k = 0; k < left.size(); ++k) pieces.insert(pieces.end(), static_cast<std::size_t>(std::max(0, left[k])), static_cast<GearType>(k));
  if (pieces.empty()) return true;
  if (pieces.size() > cells.size()) return false;
  // Per cell, the kinds that would link to the network there (a bit per GearType value): a few
  // bytes a cell, whatever the number of pieces.
  std::vector<std::uint16_t> links(cells.size(), 0);
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (left[k] <= 0) continue;
    if (!budget.Work(cells.size())) return false;
    for (std::uint32_t c = 0; c < cells.size(); ++c)
      if (s.LinksToNetwork(static_cast<GearType>(k), cells[c])) links[c] = static_cast<std::uint16_t>(links[c] | (1u << k));
  }
  std::vector<std::uint32_t> holder(cells.size(), kNone);
  std::vector<std::uint8_t> seen(cells.size());
  auto augment = [&](auto& self, std::size_t j) -> bool {
    const auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(pieces[j]));
    for (std::uint32_t c = 0; c < cells.size(); ++c) {
      if ((links[c] & bit) != 0 || seen[c]) continue;
      if (!budget.Work(1)) return false;
      seen[c] = 1;
      if (holder[c] == kNone || self(self, holder[c])) {
        holder[c] = static_cast<std::uint32_t>(j);
        return true;
      }
      if (budget.Cut()) return false;
    }
    return false;
  };
  for (std::size_t j = 0; j < pieces.size(); ++j) {
    if (!budget.Work(cells.size())) return false;
    std::fill(seen.begin(), seen.end(), 0);
    if (!augment(augment, j)) return false;
  }
  for (std::size_t c = 0; c < cells.size(); ++c)
    if (holder[c] != kNone) out.SetPieceAt(cells[c], pieces[holder[c]]);
  return true;
}

}  // namespace

int CheapestWonBoard(const NetworkSearch& s, Board& out, PlacementBudget& budget) {
  const Board& start = s.start();
  if (!budget.Work(start.CellCount())) return -1;
  out = s.board();
  // Each piece left that may stay where it stands is one move saved, and parking the others on
  // cells empty at the start is never dearer than on a cell some piece leaves (an edge through
  // an empty cell only joins groups of kinds), so when that fits it is the cheapest board.
  std::array<int, 16> rest = s.Left();
  std::vector<std::uint32_t> empty, spots;
  for (std::uint32_t i = 0; i < start.CellCount(); ++i) {
    if (!s.Open(i) || s.Placed(i)) continue;
    spots.push_back(i);
    const GearType a = start.PieceAt(i);
    if (a == GearType::None)
      empty.push_back(i);
    else if (rest[static_cast<std::size_t>(a)] > 0 && !s.LinksToNetwork(a, i)) {
      out.SetPieceAt(i, a);
      --rest[static_cast<std::size_t>(a)];
    }
  }
  if (ParkAll(s, rest, empty, out, budget)) return MovesBetween(start, out);
  if (budget.Cut()) return -1;
  // Few empty cells: every way of standing the pieces left on the free cells, cheapest kept,
  // each cell tried taken from the budget. Every cell that ends with a piece of another kind
  // than at the start is a move at least (the network's so far, and each piece left off a cell
  // of its kind): past the cheapest found, a way is not followed further.
  out = s.board();
  std::vector<GearType> pieces;
  for (std::size_t k = 0; k < s.Left().size(); ++k)
    pieces.insert(pieces.end(), static_cast<std::size_t>(s.Left()[k]), static_cast<GearType>(k));
  int base = 0;
  for (std::uint32_t c : s.PlacedCells()) base += start.PieceAt(c) != s.board().PieceAt(c);
  Board trial = s.board();
  int best = -1;
  // Pieces of one kind take their cells in increasing order, so each board is made once.
  auto place = [&](auto& self, std::size_t j, std::size_t from, int moved) -> void {
    if (budget.Cut() || (best >= 0 && base + moved >= best)) return;
    if (j == pieces.size()) {
      if (!budget.Spend(start.CellCount())) return;
      const int cost = MovesBetween(start, trial);
      if (cost >= 0 && (best < 0 || cost < best)) {
        best = cost;
        out = trial;
      }
      return;
    }
    const std::size_t first = j > 0 && pieces[j] == pieces[j - 1] ? from : 0;
    for (std::size_t c = first; c < spots.size(); ++c) {
      if (!budget.Spend(1)) return;
      const std::uint32_t cell = spots[c];
      if (trial.PieceAt(cell) != GearType::None || s.LinksToNetwork(pieces[j], cell)) continue;
      trial.SetPieceAt(cell, pieces[j]);
      self(self, j + 1, c + 1, moved + (start.PieceAt(cell) != pieces[j]));
      trial.SetPieceAt(cell, GearType::None);
    }
  };
  place(place, 0, 0, 0);
  return budget.Cut() ? -1 : best;
}

}  // namespace Rules
