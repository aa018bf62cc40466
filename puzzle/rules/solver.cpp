// The search keeps each board it has seen as the contents of the cells that can change, four
// bits a cell, in one flat array, in the order it met them: the boards of one layer (one number
// of moves from the start) are a run of that array, the start first. Beside each board: its
// hash, the board it was first reached from and the number of shortest ways to reach it. The
// hash is Zobrist's (one random key per cell and piece, xor-ed), so a move changes it by two
// keys and a board's successors are looked up before they are written anywhere.
//
// Cells that can change: Normal tiles that are empty or hold a movable piece, and Locked tiles
// that are empty (a drop fills one for good). Everything else (Starts, Ends, pieces on Locked
// tiles) is fixed and lives in a scratch board, which holds the board being expanded.
//
// Counting: a board first reached in the layer being built gets the count of the board it was
// reached from, and every further board of the layer before that reaches it adds its own. The
// won boards of the first layer that has any are the ends of the shortest solutions.
#include "puzzle/rules/solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>

#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"

namespace Rules {

std::string_view ToString(SolveStatus status) {
  switch (status) {
    case SolveStatus::Solved: return "solved";
    case SolveStatus::Unsolvable: return "unsolvable";
    case SolveStatus::GaveUp: return "gave up";
    case SolveStatus::Cancelled: return "cancelled";
  }
  return "?";
}

bool IsWon(const Board& board, const GameConfiguration& config, Workspace& workspace) {
  CheckOptions options;
  options.outcomeOnly = true;
  return Check(board, config, workspace, options).outcome == Outcome::Won;
}

std::vector<Move> LegalMoves(const Board& board) {
  std::vector<Move> moves;
  std::vector<Cell> empty;
  for (std::size_t i = 0; i < board.CellCount(); ++i)
    if (board.PieceAt(i) == GearType::None) empty.push_back(board.CellAt(i));
  for (std::size_t i = 0; i < board.CellCount(); ++i) {
    if (!Liftable(board.PieceAt(i), board.TileAt(i))) continue;
    for (const Cell& to : empty) moves.push_back({board.CellAt(i), to});
  }
  return moves;
}

namespace {

constexpr std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t AddSaturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

constexpr std::uint32_t kNotFound = std::numeric_limits<std::uint32_t>::max();

class Search {
 public:
  Search(const Board& start, const GameConfiguration& config, const SolveOptions& options)
      : config_(config), options_(options), scratch_(start) {
    maxStates_ = std::min<std::size_t>(std::max<std::size_t>(options.maxStates, 1), kNotFound - 1);
    for (std::size_t i = 0; i < start.CellCount(); ++i) {
      const GearType piece = start.PieceAt(i);
      const TileType tile = start.TileAt(i);
      if (piece == GearType::End) ends_.push_back(static_cast<std::uint32_t>(i));
      const bool changes = tile == TileType::Normal ? piece == GearType::None || Traits(piece).movable : piece == GearType::None;
      if (!changes) continue;
      varCell_.push_back(static_cast<std::uint32_t>(i));
      varLifts_.push_back(tile == TileType::Normal);
    }
    // At least one byte, so that every board has an address.
    stride_ = std::max<std::size_t>(1, (varCell_.size() + 1) / 2);
    keys_.resize(varCell_.size() * 16);
    for (std::size_t v = 0; v < varCell_.size(); ++v)
      for (std::size_t p = 1; p < 16; ++p) keys_[v * 16 + p] = SplitMix(v * 16 + p);
    candidate_.assign(stride_, 0);
  }

  SolveResult Run() {
    SolveResult r;
    // The start.
    std::vector<std::uint8_t> first(stride_, 0);
    std::uint64_t hash = 0;
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const auto p = static_cast<std::uint8_t>(scratch_.PieceAt(varCell_[v]));
      Set(first.data(), v, p);
      hash ^= keys_[v * 16 + p];
    }
    if (!Fits(1)) return Finish(r, SolveStatus::GaveUp);
    Insert(first.data(), hash, kNotFound, 1);
    layerBegin_.push_back(0);
    if (IsWonNow()) {
      r.par = 0;
      r.solutions = 1;
      r.status = SolveStatus::Solved;
      if (options_.analyse) r.analysis = SolveAnalysis{1, 0, 0, 0, 0, 0};
      return Finish(r, SolveStatus::Solved);
    }
    for (int depth = 0;; ++depth) {
      const std::size_t begin = layerBegin_.back(), end = states();
      layerBegin_.push_back(end);
      won_.clear();
      r.depth = depth;
      for (std::size_t s = begin; s < end; ++s) {
        if (Cancelled()) return Finish(r, SolveStatus::Cancelled);
        progressDepth_ = depth;
        progressFrontier_ = end - begin;
        const Stop stop = Expand(static_cast<std::uint32_t>(s), end, r);
        if (stop == Stop::Cancel) return Finish(r, SolveStatus::Cancelled);
        if (stop == Stop::Bound) {
          if (won_.empty()) return Finish(r, SolveStatus::GaveUp);
          r.solutionsAtLeast = true;
          break;
        }
        if (stop == Stop::FirstWin) break;
      }
      if (states() > end) r.depth = depth + 1;
      if (!won_.empty()) {
        r.status = SolveStatus::Solved;
        r.par = depth + 1;
        std::sort(won_.begin(), won_.end());
        for (std::uint32_t w : won_) r.solutions = AddSaturating(r.solutions, count_[w]);
        if (!options_.countSolutions) r.solutions = 1;
        r.moves = PathTo(won_.front());
        layerBegin_.push_back(states());
        if (options_.analyse && !r.solutionsAtLeast && options_.countSolutions) Analyse(r);
        return Finish(r, SolveStatus::Solved);
      }
      if (states() == end) return Finish(r, SolveStatus::Unsolvable);
    }
  }

 private:
  enum class Stop { None, Bound, Cancel, FirstWin };

  std::size_t states() const { return hashes_.size(); }
  const std::uint8_t* StateAt(std::size_t s) const { return arena_.data() + s * stride_; }

  static std::uint8_t Get(const std::uint8_t* state, std::size_t v) {
    return static_cast<std::uint8_t>((state[v / 2] >> ((v % 2) * 4)) & 0x0F);
  }
  static void Set(std::uint8_t* state, std::size_t v, std::uint8_t p) {
    const unsigned shift = (v % 2) * 4;
    state[v / 2] = static_cast<std::uint8_t>((state[v / 2] & ~(0x0Fu << shift)) | (static_cast<unsigned>(p) << shift));
  }

  bool Cancelled() const { return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed); }

  // Room for `more` boards within both bounds.
  bool Fits(std::size_t more) const {
    const std::size_t n = states() + more;
    if (n > maxStates_) return false;
    const std::size_t perBoard = stride_ + sizeof(std::uint64_t) * 2 + sizeof(std::uint32_t) * 3;
    return n <= options_.maxMemory / perBoard;
  }

  // The board of `state` into the scratch board (fixed cells stay as they are).
  void Load(const std::uint8_t* state) {
    for (std::size_t v = 0; v < varCell_.size(); ++v) scratch_.SetPieceAt(varCell_[v], static_cast<GearType>(Get(state, v)));
  }

  std::uint32_t Find(const std::uint8_t* state, std::uint64_t hash) const {
    if (table_.empty()) return kNotFound;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t entry = table_[slot];
      if (entry == 0) return kNotFound;
      const std::uint32_t s = entry - 1;
      if (hashes_[s] == hash && std::memcmp(StateAt(s), state, stride_) == 0) return s;
    }
  }

  void Place(std::uint32_t s) {
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hashes_[s]) & mask;
    while (table_[slot] != 0) slot = (slot + 1) & mask;
    table_[slot] = s + 1;
  }

  std::uint32_t Insert(const std::uint8_t* state, std::uint64_t hash, std::uint32_t parent, std::uint64_t count) {
    const auto s = static_cast<std::uint32_t>(states());
    arena_.insert(arena_.end(), state, state + stride_);
    hashes_.push_back(hash);
    parent_.push_back(parent);
    count_.push_back(count);
    if (table_.size() < 2 * states()) {
      table_.assign(std::max<std::size_t>(64, table_.size() * 2), 0);
      for (std::uint32_t i = 0; i < states(); ++i) Place(i);
    } else {
      Place(s);
    }
    if (options_.progress && options_.progressEvery > 0 && states() % options_.progressEvery == 0)
      options_.progress({states(), progressDepth_, progressFrontier_, maxStates_});
    return s;
  }

  // Won as the scratch board stands. Cheapest first: an End with no linked neighbour cannot
  // turn; then the check, asked for the outcome only.
  bool IsWonNow() {
    for (std::uint32_t e : ends_) {
      const Cell c = scratch_.CellAt(e);
      bool linked = false;
      for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left})
        if (Traits(scratch_.Piece(Neighbour(c, d))).HasSocket(GameExtension::GetOppositeDirection(d))) {
          linked = true;
          break;
        }
      if (!linked) return false;
    }
    return IsWon(scratch_, config_, workspace_);
  }

  // The lifts and empty cells of the board in the scratch board, as cells that can change.
  void ListMoves(const std::uint8_t* state) {
    lifts_.clear();
    empties_.clear();
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const std::uint8_t p = Get(state, v);
      if (p == 0)
        empties_.push_back(static_cast<std::uint32_t>(v));
      else if (varLifts_[v])
        lifts_.push_back(static_cast<std::uint32_t>(v));
    }
  }

  // Calls visit(from, to, piece, hash) for every move of board `s`, with the board after the
  // move in candidate_ (cells that can change, by index) and its hash; the scratch board holds
  // board `s`. Stops when visit returns anything but Stop::None, and returns that.
  template <class Visit>
  Stop ForEachMove(std::uint32_t s, Visit visit) {
    std::memcpy(candidate_.data(), StateAt(s), stride_);
    const std::uint64_t hash = hashes_[s];
    Load(candidate_.data());
    ListMoves(candidate_.data());
    std::size_t tried = 0;
    for (std::uint32_t f : lifts_) {
      const std::uint8_t p = Get(candidate_.data(), f);
      for (std::uint32_t t : empties_) {
        if (++tried % 4096 == 0 && Cancelled()) return Stop::Cancel;
        Set(candidate_.data(), f, 0);
        Set(candidate_.data(), t, p);
        const Stop stop = visit(f, t, p, hash ^ keys_[f * 16 + p] ^ keys_[t * 16 + p]);
        Set(candidate_.data(), t, 0);
        Set(candidate_.data(), f, p);
        if (stop != Stop::None) return stop;
      }
    }
    return Stop::None;
  }

  // Every move of board `s`; new boards join the layer after `layerEnd`.
  Stop Expand(std::uint32_t s, std::size_t layerEnd, SolveResult& r) {
    ++r.expanded;
    const std::uint64_t count = count_[s];
    return ForEachMove(s, [&](std::uint32_t f, std::uint32_t t, std::uint8_t p, std::uint64_t h) {
      ++r.movesTried;
      const std::uint32_t seen = Find(candidate_.data(), h);
      if (seen != kNotFound) {
        if (seen >= layerEnd) count_[seen] = AddSaturating(count_[seen], count);
        return Stop::None;
      }
      if (!Fits(1)) return Stop::Bound;
      const std::uint32_t n = Insert(candidate_.data(), h, s, count);
      const std::size_t from = varCell_[f], to = varCell_[t];
      scratch_.SetPieceAt(from, GearType::None);
      scratch_.SetPieceAt(to, static_cast<GearType>(p));
      Stop stop = Stop::None;
      if (IsWonNow()) {
        won_.push_back(n);
        if (!options_.countSolutions) stop = Stop::FirstWin;
      }
      scratch_.SetPieceAt(to, GearType::None);
      scratch_.SetPieceAt(from, static_cast<GearType>(p));
      return stop;
    });
  }

  // The move from board `a` to board `b`, one move apart.
  Move MoveBetween(std::uint32_t a, std::uint32_t b) const {
    Move m{{-1, -1}, {-1, -1}};
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const std::uint8_t pa = Get(StateAt(a), v), pb = Get(StateAt(b), v);
      if (pa != 0 && pb == 0) m.from = scratch_.CellAt(varCell_[v]);
      if (pa == 0 && pb != 0) m.to = scratch_.CellAt(varCell_[v]);
    }
    return m;
  }

  std::vector<Move> PathTo(std::uint32_t s) const {
    std::vector<Move> moves;
    for (; parent_[s] != kNotFound; s = parent_[s]) moves.push_back(MoveBetween(parent_[s], s));
    std::reverse(moves.begin(), moves.end());
    return moves;
  }

  // The figures of the boards on the path: which boards lie on a shortest solution (backwards
  // from the won ones, layer by layer), their moves and good moves, the chance of a random
  // player, and the traps one drop on a Locked tile off the path.
  void Analyse(SolveResult& r) {
    const int par = r.par;
    const std::size_t total = layerBegin_[static_cast<std::size_t>(par) + 1];
    std::vector<std::uint8_t> onPath(total, 0);
    for (std::uint32_t w : won_) onPath[w] = 1;
    struct Edge {
      std::uint32_t from, to;
    };
    std::vector<Edge> edges;
    std::vector<std::uint32_t> moveCount(total, 0);
    std::vector<std::vector<std::uint8_t>> trapCandidates;
    std::unordered_set<std::string> trapSeen;
    std::vector<std::uint32_t> good;
    std::vector<std::vector<std::uint8_t>> lockedDrops;
    SolveAnalysis a;
    for (int d = par - 1; d >= 0; --d) {
      const std::size_t begin = layerBegin_[static_cast<std::size_t>(d)], end = layerBegin_[static_cast<std::size_t>(d) + 1];
      for (std::size_t s = begin; s < end; ++s) {
        if (Cancelled()) return;
        good.clear();
        lockedDrops.clear();
        const std::size_t nextEnd = layerBegin_[static_cast<std::size_t>(d) + 2];
        const Stop stop = ForEachMove(static_cast<std::uint32_t>(s), [&](std::uint32_t, std::uint32_t t, std::uint8_t, std::uint64_t h) {
          const std::uint32_t seen = Find(candidate_.data(), h);
          if (seen != kNotFound && seen >= end && seen < nextEnd && onPath[seen])
            good.push_back(seen);
          else if (!varLifts_[t])
            lockedDrops.push_back(candidate_);
          return Stop::None;
        });
        if (stop == Stop::Cancel) return;
        moveCount[s] = static_cast<std::uint32_t>(lifts_.size() * empties_.size());
        if (good.empty()) continue;
        onPath[s] = 1;
        for (std::uint32_t t : good) edges.push_back({static_cast<std::uint32_t>(s), t});
        for (auto& drop : lockedDrops)
          if (trapSeen.insert(std::string(drop.begin(), drop.end())).second) trapCandidates.push_back(std::move(drop));
      }
    }
    // The chance of a random player, forwards along the edges (which were listed layer by
    // layer from the last).
    std::vector<double> chance(total, 0.0);
    chance[0] = 1.0;
    std::size_t pathMoves = 0, pathGood = 0, pathExpanded = 0;
    for (auto e = edges.rbegin(); e != edges.rend();) {
      // The edges of one board are together; walk them as a group.
      const std::uint32_t s = e->from;
      std::size_t n = 0;
      for (auto g = e; g != edges.rend() && g->from == s; ++g) ++n;
      for (std::size_t i = 0; i < n; ++i, ++e) chance[e->to] += chance[s] / static_cast<double>(moveCount[s]);
      pathMoves += moveCount[s];
      pathGood += n;
      ++pathExpanded;
    }
    double p = 0;
    for (std::uint32_t w : won_) p += chance[w];
    for (std::size_t s = 0; s < total; ++s) a.pathBoards += onPath[s];
    a.meanMoves = pathExpanded ? static_cast<double>(pathMoves) / static_cast<double>(pathExpanded) : 0;
    a.meanGoodMoves = pathExpanded ? static_cast<double>(pathGood) / static_cast<double>(pathExpanded) : 0;
    a.randomBits = p > 0 ? -std::log2(p) : std::numeric_limits<double>::infinity();
    // Traps: a search from each candidate, stopping at its first win.
    for (const auto& state : trapCandidates) {
      if (Cancelled()) return;
      Load(state.data());
      SolveOptions sub;
      sub.maxStates = options_.maxStates;
      sub.maxMemory = options_.maxMemory;
      sub.cancel = options_.cancel;
      sub.countSolutions = false;
      const SolveResult t = Solve(scratch_, config_, sub);
      if (t.status == SolveStatus::Cancelled) return;
      if (t.status == SolveStatus::Unsolvable) ++a.deadEnds;
      if (t.status == SolveStatus::GaveUp) ++a.deadEndsUnknown;
    }
    r.analysis = a;
  }

  SolveResult& Finish(SolveResult& r, SolveStatus status) {
    r.status = status;
    r.states = states();
    if (status != SolveStatus::Solved) {
      r.par = -1;
      r.moves.clear();
      r.solutions = 0;
      r.solutionsAtLeast = false;
    }
    return r;
  }

  const GameConfiguration& config_;
  const SolveOptions& options_;
  std::size_t maxStates_ = 0;
  // The board being expanded (fixed cells never change in it).
  Board scratch_;
  Workspace workspace_;
  std::vector<std::uint32_t> ends_;
  // The cells that can change (board indexes), and whether a piece there can be lifted.
  std::vector<std::uint32_t> varCell_;
  std::vector<bool> varLifts_;
  std::size_t stride_ = 0;
  std::vector<std::uint64_t> keys_;

  std::vector<std::uint8_t> arena_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint64_t> count_;
  std::vector<std::uint32_t> table_;
  std::vector<std::size_t> layerBegin_;
  std::vector<std::uint32_t> won_;

  std::vector<std::uint8_t> candidate_;
  std::vector<std::uint32_t> lifts_, empties_;
  int progressDepth_ = 0;
  std::size_t progressFrontier_ = 0;
};

}  // namespace

SolveResult Solve(const Board& board, const GameConfiguration& config, const SolveOptions& options) {
  return Search(board, config, options).Run();
}

std::optional<Move> NextMove(const Board& board, const GameConfiguration& config, SolveOptions options) {
  options.countSolutions = false;
  options.analyse = false;
  const SolveResult r = Solve(board, config, options);
  if (r.status != SolveStatus::Solved || r.moves.empty()) return std::nullopt;
  return r.moves.front();
}

}  // namespace Rules
