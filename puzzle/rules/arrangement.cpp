// SPDX-License-Identifier: MIT
#include "puzzle/rules/arrangement.h"

#include <algorithm>
#include <array>

#include "puzzle/rules/gear_traits.h"

namespace Rules {

namespace {

constexpr std::size_t kKinds = 16;  // GearType values fit in four bits; 0 (None) stands for an empty cell

// The changing cells of two boards as edges between kinds, and whether they can be walked.
struct Changes {
  bool possible = true;
  int targets = 0;
  bool emptyNormal = false;  // `from` has an empty Normal cell
  std::array<std::uint16_t, kKinds> leaving{};  // per kind in `from`: its changing cells
  std::array<std::vector<std::uint32_t>, kKinds> out;  // the same cells, when kept
  std::array<std::uint8_t, kKinds> root{};

  std::uint8_t Find(std::uint8_t k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  }
};

Changes Compare(const Board& from, const Board& to, bool keepCells) {
  Changes c;
  if (from.width() != to.width() || from.height() != to.height()) {
    c.possible = false;
    return c;
  }
  for (std::size_t k = 0; k < kKinds; ++k) c.root[k] = static_cast<std::uint8_t>(k);
  std::array<int, kKinds> balance{};
  for (std::size_t i = 0; i < from.CellCount(); ++i) {
    const GearType a = from.PieceAt(i), b = to.PieceAt(i);
    const TileType tile = from.TileAt(i);
    if (tile != to.TileAt(i)) c.possible = false;
    if (a == GearType::None && tile == TileType::Normal) c.emptyNormal = true;
    if (a == b) continue;
    if ((a != GearType::None && !Liftable(a, tile)) || (b != GearType::None && !Traits(b).movable)) c.possible = false;
    const auto ka = static_cast<std::uint8_t>(a), kb = static_cast<std::uint8_t>(b);
    if (ka >= kKinds || kb >= kKinds) {
      c.possible = false;
      continue;
    }
    --balance[ka];
    ++balance[kb];
    if (b != GearType::None) ++c.targets;
    ++c.leaving[ka];
    if (keepCells) c.out[ka].push_back(static_cast<std::uint32_t>(i));
    c.root[c.Find(ka)] = c.Find(kb);
  }
  for (std::size_t k = 1; k < kKinds; ++k)
    if (balance[k] != 0) c.possible = false;
  return c;
}

// The kinds heading each group of changing cells that never meets an empty cell.
std::vector<std::uint8_t> Rings(Changes& c) {
  std::vector<std::uint8_t> rings;
  std::array<bool, kKinds> seen{};
  const std::uint8_t empty = c.Find(0);
  for (std::size_t k = 1; k < kKinds; ++k) {
    if (c.leaving[k] == 0) continue;
    const std::uint8_t r = c.Find(static_cast<std::uint8_t>(k));
    if (r == empty || seen[r]) continue;
    seen[r] = true;
    rings.push_back(static_cast<std::uint8_t>(k));
  }
  return rings;
}

// An Euler circuit from `start` over the changing cells not used yet, as cells in walking order
// (each cell an edge from its kind in `from` to its kind in `to`).
std::vector<std::uint32_t> Circuit(const Board& to, Changes& c, std::array<std::size_t, kKinds>& used, std::uint8_t start) {
  std::vector<std::uint32_t> circuit;
  struct Step {
    std::uint8_t kind;
    std::uint32_t cell;  // the edge that led here
  };
  std::vector<Step> stack{{start, UINT32_MAX}};
  while (!stack.empty()) {
    const std::uint8_t v = stack.back().kind;
    if (used[v] < c.out[v].size()) {
      const std::uint32_t cell = c.out[v][used[v]++];
      stack.push_back({static_cast<std::uint8_t>(to.PieceAt(cell)), cell});
    } else {
      if (stack.back().cell != UINT32_MAX) circuit.push_back(stack.back().cell);
      stack.pop_back();
    }
  }
  std::reverse(circuit.begin(), circuit.end());
  return circuit;
}

}  // namespace

int MovesBetween(const Board& from, const Board& to) {
  Changes c = Compare(from, to, false);
  if (!c.possible) return -1;
  const std::size_t rings = Rings(c).size();
  if (rings > 0 && !c.emptyNormal && c.leaving[0] == 0) return -1;
  return c.targets + static_cast<int>(rings);
}

std::vector<Move> ShortestMoves(const Board& from, const Board& to) {
  Changes c = Compare(from, to, true);
  if (!c.possible) return {};
  const std::vector<std::uint8_t> rings = Rings(c);
  if (!rings.empty() && !c.emptyNormal && c.out[0].empty()) return {};
  std::vector<Move> moves;
  Board now = from;
  auto move = [&](std::uint32_t a, std::uint32_t b) {
    moves.push_back({now.CellAt(a), now.CellAt(b)});
    ApplyMove(now, moves.back());
  };
  std::array<std::size_t, kKinds> used{};
  // The chains: from an empty cell, each cell takes its piece from the next one, whose kind it
  // wants, until a cell that ends empty gives the last.
  if (!c.out[0].empty()) {
    const std::vector<std::uint32_t> circuit = Circuit(to, c, used, 0);
    for (std::size_t i = 0; i + 1 < circuit.size(); ++i)
      if (to.PieceAt(circuit[i]) != GearType::None) move(circuit[i + 1], circuit[i]);
  }
  // The rings: one piece set aside on an empty Normal cell that ends empty, the others each into
  // the cell before it, the one set aside into the last.
  for (std::uint8_t head : rings) {
    const std::vector<std::uint32_t> ring = Circuit(to, c, used, head);
    std::uint32_t aside = UINT32_MAX;
    for (std::uint32_t i = 0; i < now.CellCount() && aside == UINT32_MAX; ++i)
      if (now.PieceAt(i) == GearType::None && now.TileAt(i) == TileType::Normal && to.PieceAt(i) == GearType::None) aside = i;
    if (aside == UINT32_MAX) return {};
    move(ring.front(), aside);
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) move(ring[i + 1], ring[i]);
    move(aside, ring.back());
  }
  return moves;
}

}  // namespace Rules
