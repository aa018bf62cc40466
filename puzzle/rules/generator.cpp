// SPDX-License-Identifier: MIT
#include "puzzle/rules/generator.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <cstdlib>
#include <iterator>
#include <string>

#include "puzzle/rules/check.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/seeded_random.h"

namespace Rules {

namespace {

constexpr Direction kSides[4] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};

using Random = SeededRandom;

std::uint8_t Bit(Direction d) { return static_cast<std::uint8_t>(1u << (static_cast<unsigned>(d) - 1)); }

int Distance(Cell a, Cell b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// One candidate level, built and then tested.
class Candidate {
 public:
  Candidate(const GeneratorRecipe& recipe, Random& rng) : recipe_(recipe), rng_(rng), board_(recipe.width, recipe.height) {
    const std::size_t n = board_.CellCount();
    net_.assign(n, false);
    chain_.assign(n, false);
    need_.assign(n, 0);
    dropped_.assign(n, false);
  }

  // The won arrangement; false when this draw cannot make one.
  bool BuildSolved() {
    if (!PlaceSourcesAndGoals()) return false;
    if (!LayChains()) return false;
    if (!FillChains()) return false;
    PlaceLeftovers();
    if (!PlaceWalls()) return false;
    PlaceLocked();
    return true;
  }

  const Board& board() const { return board_; }

  // The scramble: some pieces, each lifted once, in a random order. The pieces of the chains
  // go first (each one moved is a move of the solution), then the Blocks (one standing on a
  // chain's cell is a move more), then the rest. A piece never lands on a chain's cell that
  // wants a piece of its own kind (that would undo the move); a Block likes such cells.
  void Scramble() {
    std::vector<std::uint32_t> forced, chainPieces, blocks, others;
    std::vector<GearType> solved(board_.CellCount());
    for (std::uint32_t i = 0; i < board_.CellCount(); ++i) {
      solved[i] = board_.PieceAt(i);
      if (!Traits(board_.PieceAt(i)).movable) continue;
      if (dropped_[i])
        forced.push_back(i);
      else if (board_.TileAt(i) != TileType::Normal)
        continue;
      else if (chain_[i])
        chainPieces.push_back(i);
      else if (board_.PieceAt(i) == GearType::Block)
        blocks.push_back(i);
      else
        others.push_back(i);
    }
    rng_.Shuffle(chainPieces);
    rng_.Shuffle(blocks);
    rng_.Shuffle(others);
    std::vector<std::uint32_t> order = forced;
    for (const auto* group : {&chainPieces, &blocks, &others}) order.insert(order.end(), group->begin(), group->end());
    const std::size_t most = order.size();
    const std::size_t least = std::min(most, std::max<std::size_t>(forced.size(), static_cast<std::size_t>(std::max(recipe_.minPar, 1))));
    order.resize(least + rng_.Below(most - least + 1));
    rng_.Shuffle(order);
    for (std::uint32_t from : order) {
      const GearType piece = board_.PieceAt(from);
      std::vector<std::uint32_t> empty, inTheWay;
      for (std::uint32_t i = 0; i < board_.CellCount(); ++i) {
        if (i == from || board_.PieceAt(i) != GearType::None || board_.TileAt(i) != TileType::Normal || solved[i] == piece) continue;
        empty.push_back(i);
        if (chain_[i]) inTheWay.push_back(i);
      }
      if (empty.empty()) continue;
      const unsigned likes = piece == GearType::Block ? 80u : 30u;
      const std::uint32_t to = !inTheWay.empty() && rng_.Percent(likes) ? inTheWay[rng_.Below(inTheWay.size())] : empty[rng_.Below(empty.size())];
      board_.SetPieceAt(to, piece);
      board_.SetPieceAt(from, GearType::None);
    }
  }

 private:
  // The Starts at least two apart; each further Start, and each End, within reach of the
  // pieces from the Starts and Ends placed before it (so that the chains can be laid with the
  // pieces there are), and at least two from every Start.
  bool PlaceSourcesAndGoals() {
    std::vector<std::uint32_t> cells(board_.CellCount());
    for (std::uint32_t i = 0; i < cells.size(); ++i) cells[i] = i;
    rng_.Shuffle(cells);
    const int joins = std::max(1, recipe_.ends + recipe_.starts - 1);
    const int reach = std::max(2, static_cast<int>(PiecesForChains()) / joins + 1);
    // With a least chain length, the first End that far from the first Start at least (a chain
    // between nearer ones would be shorter, and so would the par).
    const int apart = recipe_.chainKinds.empty() ? 2 : std::max(2, std::min(recipe_.minChain + 1, reach));
    std::vector<std::uint32_t> placed;
    auto fits = [&](std::uint32_t c) {
      if (std::find(placed.begin(), placed.end(), c) != placed.end()) return false;
      for (std::uint32_t s : starts_)
        if (Distance(board_.CellAt(c), board_.CellAt(s)) < (placed.size() == 1 ? apart : 2)) return false;
      if (placed.empty()) return true;
      for (std::uint32_t p : placed)
        if (Distance(board_.CellAt(c), board_.CellAt(p)) <= reach) return true;
      return false;
    };
    auto place = [&](int count, std::vector<std::uint32_t>& into) {
      for (int k = 0; k < count; ++k) {
        std::uint32_t found = UINT32_MAX;
        for (std::uint32_t c : cells)
          if (fits(c)) {
            found = c;
            break;
          }
        if (found == UINT32_MAX) return false;
        into.push_back(found);
        placed.push_back(found);
        rng_.Shuffle(cells);
      }
      return true;
    };
    if (!place(1, starts_) || !place(recipe_.ends, ends_) || !place(recipe_.starts - 1, starts_)) return false;
    for (std::uint32_t s : starts_) board_.SetPieceAt(s, GearType::Start);
    for (std::uint32_t e : ends_) board_.SetPieceAt(e, GearType::End);
    return true;
  }

  // A shortest route from `from` to a cell with target[c], through empty cells that are not in
  // `avoid`, neighbours tried in a random order; from `from` to the target, both included.
  std::vector<std::uint32_t> Route(std::uint32_t from, const std::vector<bool>& target, const std::vector<bool>& avoid) {
    const std::size_t n = board_.CellCount();
    std::vector<std::uint32_t> came(n, UINT32_MAX);
    std::vector<std::uint32_t> queue{from};
    came[from] = from;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const std::uint32_t c = queue[head];
      std::vector<Direction> sides(kSides, kSides + 4);
      rng_.Shuffle(sides);
      for (Direction d : sides) {
        const Cell nc = Neighbour(board_.CellAt(c), d);
        if (!board_.Contains(nc)) continue;
        const auto ni = static_cast<std::uint32_t>(board_.Index(nc));
        if (came[ni] != UINT32_MAX) continue;
        if (target[ni]) {
          came[ni] = c;
          std::vector<std::uint32_t> route{ni};
          for (std::uint32_t at = c; at != from; at = came[at]) route.push_back(at);
          route.push_back(from);
          std::reverse(route.begin(), route.end());
          return route;
        }
        if (avoid[ni] || board_.PieceAt(ni) != GearType::None) continue;
        came[ni] = c;
        queue.push_back(ni);
      }
    }
    return {};
  }

  // A route that may bend through a random empty cell on the way.
  std::vector<std::uint32_t> WindingRoute(std::uint32_t from, const std::vector<bool>& target) {
    std::vector<bool> avoid = net_;
    if (rng_.Percent(60)) {
      std::vector<std::uint32_t> free;
      for (std::uint32_t i = 0; i < board_.CellCount(); ++i)
        if (board_.PieceAt(i) == GearType::None && !net_[i] && !target[i]) free.push_back(i);
      if (!free.empty()) {
        std::vector<bool> at(board_.CellCount(), false);
        at[free[rng_.Below(free.size())]] = true;
        std::vector<std::uint32_t> first = Route(from, at, avoid);
        if (!first.empty()) {
          for (std::uint32_t c : first) avoid[c] = true;
          avoid[first.back()] = false;
          std::vector<std::uint32_t> second = Route(first.back(), target, avoid);
          if (!second.empty()) {
            first.insert(first.end(), second.begin() + 1, second.end());
            return first;
          }
        }
      }
    }
    return Route(from, target, net_);
  }

  void Join(const std::vector<std::uint32_t>& route) {
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
      const Cell a = board_.CellAt(route[i]), b = board_.CellAt(route[i + 1]);
      for (Direction d : kSides)
        if (Neighbour(a, d) == b) {
          need_[route[i]] |= Bit(d);
          need_[route[i + 1]] |= Bit(GameExtension::GetOppositeDirection(d));
        }
    }
    for (std::size_t i = 0; i < route.size(); ++i) {
      if (i > 0 && i + 1 < route.size()) chain_[route[i]] = true;
      net_[route[i]] = true;
    }
  }

  // The most cells the chains may take.
  std::size_t PiecesForChains() const {
    if (!recipe_.chainKinds.empty()) return static_cast<std::size_t>(std::max(recipe_.maxChain, 1));
    std::size_t n = 0;
    for (GearType g : recipe_.pieces) n += g != GearType::Block;
    return n;
  }

  bool LayChains() {
    const std::size_t n = board_.CellCount();
    std::vector<std::uint32_t> ends = ends_;
    rng_.Shuffle(ends);
    net_[starts_[rng_.Below(starts_.size())]] = true;
    for (std::uint32_t e : ends) {
      std::vector<bool> target = net_;
      const std::vector<std::uint32_t> route = WindingRoute(e, target);
      if (route.empty()) return false;
      Join(route);
    }
    for (std::uint32_t s : starts_) {
      if (net_[s]) continue;
      std::vector<bool> target = net_;
      const std::vector<std::uint32_t> route = WindingRoute(s, target);
      if (route.empty()) return false;
      Join(route);
    }
    // The chains take most of the pieces: a level whose pieces are mostly decoys is a short one.
    std::size_t chain = 0;
    for (std::size_t i = 0; i < n; ++i) chain += chain_[i];
    if (!recipe_.chainKinds.empty()) return chain <= PiecesForChains() && static_cast<int>(chain) >= recipe_.minChain;
    return chain <= PiecesForChains() && chain * 10 >= PiecesForChains() * 6;
  }

  // A piece of the list on every cell of the chains; the branching cells first (only a FourDir
  // has three sides).
  bool FillChains() {
    pool_ = recipe_.pieces;
    if (!recipe_.chainKinds.empty()) return FillChainsWithKinds();
    std::vector<std::uint32_t> cells;
    for (std::uint32_t i = 0; i < board_.CellCount(); ++i)
      if (chain_[i]) cells.push_back(i);
    rng_.Shuffle(cells);
    std::stable_sort(cells.begin(), cells.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::popcount(static_cast<unsigned>(need_[a])) > std::popcount(static_cast<unsigned>(need_[b]));
    });
    for (std::uint32_t c : cells) {
      std::vector<std::size_t> fits;
      for (std::size_t k = 0; k < pool_.size(); ++k) {
        const GearTraits& t = Traits(pool_[k]);
        if (pool_[k] == GearType::Block) continue;
        if ((t.SocketMask() & need_[c]) == need_[c] && (t.IsSingleWheel() || t.SocketMask() == need_[c])) fits.push_back(k);
      }
      if (fits.empty()) return false;
      const std::size_t k = fits[rng_.Below(fits.size())];
      board_.SetPieceAt(c, pool_[k]);
      pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return true;
  }

  // Each cell of the chains takes a kind of recipe_.chainKinds that fits it; the pieces of the
  // list are all left over. A two-wheel kind that fits is taken three times as often as a FourDir
  // (which fits every cell): otherwise the chains come out of FourDirs alone, and a FourDir links
  // every neighbour, so such a level has many answers.
  bool FillChainsWithKinds() {
    for (std::uint32_t c = 0; c < board_.CellCount(); ++c) {
      if (!chain_[c]) continue;
      std::vector<GearType> fits;
      for (GearType k : recipe_.chainKinds) {
        const GearTraits& t = Traits(k);
        if ((t.SocketMask() & need_[c]) == need_[c] && (t.IsSingleWheel() || t.SocketMask() == need_[c]))
          fits.insert(fits.end(), t.IsTwoWheel() ? 3 : 1, k);
      }
      if (fits.empty()) return false;
      board_.SetPieceAt(c, fits[rng_.Below(fits.size())]);
    }
    return true;
  }

  void PlaceLeftovers() {
    std::vector<std::uint32_t> empty;
    for (std::uint32_t i = 0; i < board_.CellCount(); ++i)
      if (board_.PieceAt(i) == GearType::None) empty.push_back(i);
    rng_.Shuffle(empty);
    for (std::size_t k = 0; k < pool_.size() && k < empty.size(); ++k) board_.SetPieceAt(empty[k], pool_[k]);
  }

  // Walls: fixed pieces on Locked tiles on cells the won arrangement leaves empty, linked to
  // nothing there: most of them gears whose sockets face no neighbour's (the machinery of a
  // workshop, which a piece dropped beside one may drive), the rest Blocks.
  bool PlaceWalls() {
    std::vector<std::uint32_t> empty;
    for (std::uint32_t i = 0; i < board_.CellCount(); ++i)
      if (board_.PieceAt(i) == GearType::None) empty.push_back(i);
    if (empty.size() < static_cast<std::size_t>(recipe_.walls)) return false;
    rng_.Shuffle(empty);
    for (int k = 0; k < recipe_.walls; ++k) {
      const std::uint32_t c = empty[static_cast<std::size_t>(k)];
      GearType wall = GearType::Block;
      if (rng_.Percent(70)) {
        std::vector<GearType> inert;
        for (GearType g : kMovableWheelTypes) {
          bool links = false;
          for (Direction d : kSides) {
            const Cell n = Neighbour(board_.CellAt(c), d);
            links = links || (Traits(g).HasSocket(d) && Traits(board_.Piece(n)).HasSocket(GameExtension::GetOppositeDirection(d)));
          }
          if (!links) inert.push_back(g);
        }
        if (!inert.empty()) wall = inert[rng_.Below(inert.size())];
      }
      board_.SetPieceAt(c, wall);
      board_.SetTile(board_.CellAt(c), TileType::Locked);
    }
    return true;
  }

  // Locked tiles on cells that are neither Start nor End. A chain piece on one either stands
  // there from the start or is dropped there by the solution.
  void PlaceLocked() {
    std::vector<std::uint32_t> cells;
    for (std::uint32_t i = 0; i < board_.CellCount(); ++i)
      if (board_.TileAt(i) == TileType::Normal && (!Traits(board_.PieceAt(i)).hasCategory || Traits(board_.PieceAt(i)).movable)) cells.push_back(i);
    rng_.Shuffle(cells);
    for (int k = 0; k < recipe_.locked && static_cast<std::size_t>(k) < cells.size(); ++k) {
      const std::uint32_t c = cells[static_cast<std::size_t>(k)];
      board_.SetTile(board_.CellAt(c), TileType::Locked);
      if (chain_[c] && rng_.Percent(50)) dropped_[c] = true;
    }
  }

  const GeneratorRecipe& recipe_;
  Random& rng_;
  Board board_;
  std::vector<std::uint32_t> starts_, ends_;
  std::vector<bool> net_, chain_, dropped_;
  std::vector<std::uint8_t> need_;
  std::vector<GearType> pool_;
};

}  // namespace

std::string RecipeError(const GeneratorRecipe& recipe) {
  if (recipe.width < 1 || recipe.height < 1 || recipe.width > kMaxLevelSide || recipe.height > kMaxLevelSide)
    return "the size must be 1 to " + std::to_string(kMaxLevelSide) + " in each direction";
  if (recipe.locked < 0 || recipe.starts < 0 || recipe.ends < 0) return "a count below zero";
  if (recipe.starts < 1) return "a level needs a Start";
  for (GearType g : recipe.pieces)
    if (!Traits(g).movable) return "a piece that cannot be moved: " + std::string(ToString(g));
  for (GearType g : recipe.chainKinds)
    if (!Traits(g).movable || g == GearType::Block) return "a kind that cannot be part of a chain: " + std::string(ToString(g));
  if (!recipe.chainKinds.empty() && (recipe.minChain < 1 || recipe.maxChain < recipe.minChain)) return "the chain length range is empty";
  const long long cells = static_cast<long long>(recipe.width) * recipe.height;
  if (static_cast<long long>(recipe.pieces.size()) + recipe.starts + recipe.ends > cells) return "more pieces than cells";
  if (recipe.walls < 0) return "a count below zero";
  if (static_cast<long long>(recipe.pieces.size()) + recipe.starts + recipe.ends + recipe.walls > cells) return "more pieces and walls than cells";
  if (recipe.locked + recipe.walls > cells - recipe.starts - recipe.ends) return "more Locked tiles than cells that are neither Start nor End";
  if (recipe.minPar < 1 || recipe.maxPar < recipe.minPar) return "the par range is empty (the least par is 1: a level is never won before a move)";
  if (recipe.attempts < 1) return "no attempt";
  return {};
}

std::optional<GeneratedLevel> Generate(const GeneratorRecipe& recipe, std::uint64_t seed, const GameConfiguration& config,
                                       const std::atomic<bool>* cancel) {
  Random rng(Mix(seed));
  Workspace ws;
  for (int attempt = 1; attempt <= recipe.attempts; ++attempt) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    Candidate c(recipe, rng);
    if (!c.BuildSolved() || !IsWon(c.board(), config, ws)) continue;
    c.Scramble();
    if (IsWon(c.board(), config, ws)) continue;
    SolveOptions options;
    options.maxStates = recipe.maxStates;
    options.cancel = cancel;
    SolveResult r = Solve(c.board(), config, options);
    if (r.status != SolveStatus::Solved || r.par < recipe.minPar || r.par > recipe.maxPar) continue;
    return GeneratedLevel{c.board(), std::move(r), attempt};
  }
  return std::nullopt;
}

namespace {

// The two-wheel kinds; board n of the endless ramp (and day n of the daily boards) holds the one
// at n's turn in the cycle (so any six boards in a row hold all six) and may hold the one three
// turns on.
constexpr GearType kTwoWheel[6] = {GearType::StraightV, GearType::Cross_U_R, GearType::Cross_D_L,
                                   GearType::StartghtH, GearType::Cross_L_U, GearType::Cross_R_D};
// The cycle is a designed order of the traits table's two-wheel kinds: a kind added there must
// take its place in it.
constexpr bool CycleIsTheTwoWheelKinds() {
  for (GearType g : kTwoWheelTypes) {
    int turns = 0;
    for (GearType k : kTwoWheel) turns += k == g;
    if (turns != 1) return false;
  }
  return std::size(kTwoWheel) == kTwoWheelTypes.size();
}
static_assert(CycleIsTheTwoWheelKinds(), "every two-wheel kind of the traits table has one turn in the cycle, and nothing else has");
// The boards grow over the first kRamp numbers, then stay at their largest.
constexpr std::uint64_t kRamp = 30;

// What one generated board asks for: its recipe, the kinds it must hold and the least par it
// may have.
struct Plan {
  GeneratorRecipe recipe;
  std::vector<GearType> kinds;
  int leastPar = 2;
};

// The board `step` of the ramp (the last step from kRamp on), the kinds of `turn` in the cycle.
Plan PlanBoard(std::uint64_t step, std::uint64_t turn, Random& rng) {
  const double ramp = static_cast<double>(std::min(step, kRamp)) / static_cast<double>(kRamp);
  Plan plan;
  GeneratorRecipe& r = plan.recipe;
  r.width = 4 + (ramp >= 0.5) + (turn % 3 == 0 && ramp >= 1.0);
  r.height = 5 + (ramp >= 0.3) + (turn % 2 == 0 && ramp >= 1.0);
  const GearType a = kTwoWheel[turn % 6], b = kTwoWheel[(turn + 3) % 6];
  r.chainKinds = {GearType::FourDir, a, b};
  plan.kinds = {a};
  if (turn % 2 == 0) plan.kinds.push_back(GearType::FourDir);
  if (turn % 3 == 0) {
    r.pieces.push_back(GearType::Block);
    plan.kinds.push_back(GearType::Block);
  }
  if (ramp > 0.5 && rng.Percent(40)) r.pieces.push_back(GearType::Block);
  r.locked = ramp > 0.3 ? static_cast<int>(rng.Below(3)) : 0;
  r.starts = 1 + (ramp > 0.4 && rng.Percent(20));
  r.ends = 1 + (ramp > 0.2 && rng.Percent(35));
  // The par climbs from 2 to 5 and never falls back: a harder board is never traded for an
  // easier one.
  plan.leastPar = 2 + static_cast<int>(ramp * 3);
  r.minPar = plan.leastPar;
  r.maxPar = plan.leastPar + 3;
  // Each further Start or End is one more chain to lay.
  r.minChain = plan.leastPar;
  r.maxChain = r.minChain + 3 + 2 * (r.starts + r.ends - 1);
  // Walls shape the board (20 to 35 % of its cells: fewer ways round, fewer answers), and leave
  // room for the chains.
  const int cells = r.width * r.height;
  const int room = cells - r.starts - r.ends - static_cast<int>(r.pieces.size()) - r.maxChain - 4;
  r.walls = std::clamp(cells * static_cast<int>(20 + rng.Below(16)) / 100, 0, std::max(0, room));
  r.maxStates = 20'000;
  r.attempts = 24;
  return plan;
}

bool Holds(const Board& b, const std::vector<GearType>& kinds) {
  for (GearType k : kinds) {
    bool found = false;
    for (std::size_t c = 0; c < b.CellCount() && !found; ++c) found = b.PieceAt(c) == k && b.TileAt(c) == TileType::Normal;
    if (!found) return false;
  }
  return true;
}

// A board that always passes: the Start and the End on one row, leastPar cells apart, the
// FourDirs that fill the gap on the row below the next, and the plan's kinds beside them.
GeneratedLevel RowBoard(const Plan& plan, const GameConfiguration& config) {
  const int gap = plan.leastPar;
  Board b(gap + 2, 3);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({gap + 1, 0}, GearType::End);
  for (int x = 0; x < gap; ++x) b.SetPiece({x, 2}, GearType::FourDir);
  // The kinds it must hold on the cells left, off every way from the Start to the End.
  const Cell spare[] = {{gap, 2}, {gap + 1, 2}, {gap + 1, 1}};
  std::size_t next = 0;
  for (GearType k : plan.kinds)
    if (k != GearType::FourDir && next < std::size(spare)) b.SetPiece(spare[next++], k);
  return GeneratedLevel{b, Solve(b, config), 0};
}

// The first candidate of the plan with one answer, or failing that the one with fewest, within
// a dozen rounds; rounds that find nothing ask for one Start instead of two, then for fewer walls
// and allow a par higher (never lower), and a kind the chains left out comes as a spare piece.
GeneratedLevel MakeBoard(Plan plan, std::uint64_t seed, const GameConfiguration& config) {
  std::optional<GeneratedLevel> best;
  int bestAnswers = 0;
  int misses = 0;
  for (std::uint64_t round = 0; round < 12; ++round) {
    std::optional<GeneratedLevel> g = Generate(plan.recipe, Mix(seed * 16 + round), config);
    if (!g) {
      // Two Starts whose drives must agree are the hardest to lay; then fewer walls, a par higher.
      ++misses;
      if (misses == 2 && plan.recipe.starts > 1) {
        --plan.recipe.starts;
        plan.recipe.maxChain -= 2;
      } else if (misses % 2 == 0) {
        plan.recipe.walls = plan.recipe.walls * 2 / 3;
        ++plan.recipe.maxPar;
      }
      continue;
    }
    if (!Holds(g->board, plan.kinds)) {
      // The chains took none of a kind the board must hold: it comes as a spare piece instead.
      for (GearType k : plan.kinds)
        if (!Holds(g->board, {k})) plan.recipe.pieces.push_back(k);
      continue;
    }
    // Its answers, by the quick proofs alone and within a bound (past them, as many as can be).
    SolveOptions o;
    o.maxStates = 20'000;
    o.countAnswers = true;
    o.settleAnswers = false;
    const SolveResult r = Solve(g->board, config, o);
    const int answers = r.status != SolveStatus::Solved || r.answersAtLeast ? kMaxAnswers : r.answers;
    if (!best || answers < bestAnswers) {
      best = std::move(g);
      bestAnswers = answers;
    }
    if (bestAnswers == 1 || (round >= 3 && best)) break;
  }
  if (best) return std::move(*best);
  return RowBoard(plan, config);
}

}  // namespace

GeneratedLevel EndlessLevel(std::uint64_t number, const GameConfiguration& config) {
  Random rng(Mix(number ^ 0xC0650B0A4D5Eull));
  return MakeBoard(PlanBoard(number, number, rng), number, config);
}

GeneratedLevel DailyLevel(const CalendarDate& date, const GameConfiguration& config) {
  const auto day = static_cast<std::uint64_t>(DayNumber(date));
  Random rng(Mix(day ^ 0xDA11B0A4Dull));
  return MakeBoard(PlanBoard(kRamp, day, rng), Mix(day ^ 0x5EEDDA7Eull), config);
}

}  // namespace Rules
