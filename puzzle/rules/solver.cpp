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
#include <unordered_map>
#include <unordered_set>
#include <array>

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

// Can a board still be won, where at least one Normal cell is empty? Then every arrangement of
// its movable pieces on Normal tiles reaches every other (each move takes a piece to any empty
// cell), and a piece can still be dropped on any empty Locked tile once the others stand where
// they belong: the board can be won exactly when some placement of its movable pieces on its
// empty cells (Normal, or Locked) wins. A won board is a driven network, grown link by link
// from the Starts, plus pieces no driven gear links to (they change nothing). So the search
// grows networks: from a board (the pieces not yet placed held aside), place a piece of a kind
// left on an empty cell next to a driven gear, with a socket facing it; a won network with the
// leftover pieces parked where no driven gear links to them is the answer. Networks met twice
// (other orders of the same placements) are searched once.
enum class Reach { Yes, No, Unknown, Cancelled };

class WinSearch {
 public:
  WinSearch(const Board& board, const GameConfiguration& config, std::size_t maxNodes, const std::atomic<bool>* cancel)
      : config_(config), maxNodes_(maxNodes), cancel_(cancel), board_(board) {
    for (std::size_t i = 0; i < board_.CellCount(); ++i) {
      const GearType p = board_.PieceAt(i);
      if (board_.TileAt(i) == TileType::Normal && Traits(p).movable) {
        ++left_[static_cast<std::size_t>(p)];
        board_.SetPieceAt(i, GearType::None);
      }
      if (board_.PieceAt(i) == GearType::None) open_.push_back(static_cast<std::uint32_t>(i));
    }
  }

  Reach Run() { return Grow(); }

 private:
  bool Driven(Cell c) const { return board_.Contains(c) && check_->At(c).connected; }

  Reach Grow() {
    if (!seen_.insert(board_).second) return Reach::No;
    if (seen_.size() > maxNodes_) return Reach::Unknown;
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return Reach::Cancelled;
    CheckOptions o;
    o.outcomeOnly = true;
    const CheckResult& r = Check(board_, config_, ws_, o);
    check_ = &r;
    if (r.outcome == Outcome::Won && Park()) return Reach::Yes;
    // Where a piece can join the network: an empty cell beside a driven gear that faces it.
    struct Spot {
      std::uint32_t cell;
      std::uint8_t facing;  // sides towards a driven gear with a socket there
    };
    std::vector<Spot> spots;
    for (std::uint32_t i : open_) {
      if (board_.PieceAt(i) != GearType::None) continue;
      const Cell c = board_.CellAt(i);
      std::uint8_t facing = 0;
      for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left}) {
        const Cell n = Neighbour(c, d);
        if (Driven(n) && Traits(board_.Piece(n)).HasSocket(GameExtension::GetOppositeDirection(d)))
          facing = static_cast<std::uint8_t>(facing | (1u << (static_cast<unsigned>(d) - 1)));
      }
      if (facing) spots.push_back({i, facing});
    }
    bool unknown = false;
    for (const Spot& spot : spots)
      for (std::size_t k = 0; k < left_.size(); ++k) {
        if (left_[k] == 0 || (Traits(static_cast<GearType>(k)).SocketMask() & spot.facing) == 0) continue;
        --left_[k];
        board_.SetPieceAt(spot.cell, static_cast<GearType>(k));
        const Reach r = Grow();
        board_.SetPieceAt(spot.cell, GearType::None);
        ++left_[k];
        if (r == Reach::Yes || r == Reach::Cancelled) return r;
        unknown = unknown || r == Reach::Unknown;
        if (seen_.size() > maxNodes_) return Reach::Unknown;
      }
    return unknown ? Reach::Unknown : Reach::No;
  }

  // The pieces left, each on an empty cell where no driven gear links to it (the check of the
  // network just made is in check_).
  bool Park() {
    std::vector<GearType> pieces;
    for (std::size_t k = 0; k < left_.size(); ++k) pieces.insert(pieces.end(), left_[k], static_cast<GearType>(k));
    if (pieces.empty()) return true;
    std::vector<std::vector<std::uint32_t>> safe(pieces.size());
    for (std::size_t j = 0; j < pieces.size(); ++j)
      for (std::uint32_t i : open_) {
        if (board_.PieceAt(i) != GearType::None) continue;
        const Cell c = board_.CellAt(i);
        bool links = false;
        for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left}) {
          const Cell n = Neighbour(c, d);
          links = links || (Traits(pieces[j]).HasSocket(d) && Driven(n) && Traits(board_.Piece(n)).HasSocket(GameExtension::GetOppositeDirection(d)));
        }
        if (!links) safe[j].push_back(i);
      }
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return safe[a].size() < safe[b].size(); });
    Board parked = board_;
    std::vector<bool> used(board_.CellCount(), false);
    auto place = [&](auto& self, std::size_t at) -> bool {
      if (at == order.size()) return IsWon(parked, config_, parkWs_);
      const std::size_t j = order[at];
      for (std::uint32_t cell : safe[j]) {
        if (used[cell]) continue;
        used[cell] = true;
        parked.SetPieceAt(cell, pieces[j]);
        if (self(self, at + 1)) return true;
        parked.SetPieceAt(cell, GearType::None);
        used[cell] = false;
      }
      return false;
    };
    return place(place, 0);
  }

  const GameConfiguration& config_;
  std::size_t maxNodes_;
  const std::atomic<bool>* cancel_;
  Board board_;
  std::array<std::size_t, 16> left_{};
  std::vector<std::uint32_t> open_;  // the cells a piece may be placed on
  std::unordered_set<Board, BoardHash> seen_;
  Workspace ws_, parkWs_;
  const CheckResult* check_ = nullptr;
};

class Search {
 public:
  Search(const Board& start, const GameConfiguration& config, const SolveOptions& options)
      : config_(config), options_(options), scratch_(start) {
    maxStates_ = std::min<std::size_t>(std::max<std::size_t>(options.maxStates, 1), kNotFound - 1);
    for (std::size_t i = 0; i < start.CellCount(); ++i) {
      const GearType piece = start.PieceAt(i);
      const TileType tile = start.TileAt(i);
      if (piece == GearType::End) ends_.push_back(static_cast<std::uint32_t>(i));
      if (piece == GearType::Start) starts_.push_back(static_cast<std::uint32_t>(i));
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
    if (!EndsReached()) return false;
    return IsWon(scratch_, config_, workspace_);
  }

  // Every End is linked, gear to gear, to a Start: a flood over the links, without the senses.
  bool EndsReached() {
    if (ends_.empty()) return true;
    if (++floodStamp_ == 0) {
      std::fill(flood_.begin(), flood_.end(), 0u);
      floodStamp_ = 1;
    }
    if (flood_.size() < scratch_.CellCount()) flood_.resize(scratch_.CellCount(), 0u);
    stack_.clear();
    for (std::uint32_t s : starts_) {
      flood_[s] = floodStamp_;
      stack_.push_back(s);
    }
    const auto rows = static_cast<std::uint32_t>(scratch_.height());
    const auto cells = static_cast<std::uint32_t>(scratch_.CellCount());
    while (!stack_.empty()) {
      const std::uint32_t c = stack_.back();
      stack_.pop_back();
      const GearTraits& t = Traits(scratch_.PieceAt(c));
      for (std::uint8_t k = 0; k < t.socketCount; ++k) {
        const Direction d = t.sockets[k];
        std::uint32_t n;
        switch (d) {
          case Direction::Up:
            if (c % rows == 0) continue;
            n = c - 1;
            break;
          case Direction::Down:
            if (c % rows + 1 == rows) continue;
            n = c + 1;
            break;
          case Direction::Right:
            if (c + rows >= cells) continue;
            n = c + rows;
            break;
          default:
            if (c < rows) continue;
            n = c - rows;
            break;
        }
        if (flood_[n] == floodStamp_ || !Traits(scratch_.PieceAt(n)).HasSocket(GameExtension::GetOppositeDirection(d))) continue;
        flood_[n] = floodStamp_;
        stack_.push_back(n);
      }
    }
    for (std::uint32_t e : ends_)
      if (flood_[e] != floodStamp_) return false;
    return true;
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

  // Calls visit(hash) for every board one move before board `t`, with that board in candidate_:
  // a movable piece of `t` goes back to an empty Normal cell, where it was lifted from.
  template <class Visit>
  void ForEachPredecessor(std::uint32_t t, Visit visit) {
    std::memcpy(candidate_.data(), StateAt(t), stride_);
    const std::uint64_t hash = hashes_[t];
    std::vector<std::uint32_t> pieces, origins;
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const std::uint8_t p = Get(candidate_.data(), v);
      if (p != 0 && Traits(static_cast<GearType>(p)).movable) pieces.push_back(static_cast<std::uint32_t>(v));
      if (p == 0 && varLifts_[v]) origins.push_back(static_cast<std::uint32_t>(v));
    }
    for (std::uint32_t b : pieces) {
      const std::uint8_t p = Get(candidate_.data(), b);
      for (std::uint32_t a : origins) {
        Set(candidate_.data(), b, 0);
        Set(candidate_.data(), a, p);
        visit(hash ^ keys_[b * 16 + p] ^ keys_[a * 16 + p]);
        Set(candidate_.data(), a, 0);
        Set(candidate_.data(), b, p);
      }
    }
  }

  // Legal moves of board `s`: its lifts times its empty cells.
  std::size_t MoveCount(std::uint32_t s) const {
    std::size_t lifts = 0, empty = 0;
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const std::uint8_t p = Get(StateAt(s), v);
      empty += p == 0;
      lifts += p != 0 && varLifts_[v];
    }
    return lifts * empty;
  }

  // The figures of the boards on the path: which boards lie on a shortest solution (backwards
  // from the won ones, one layer at a time, through the boards one move before each), their
  // moves and good moves, the chance of a random player, and the traps one drop on a Locked tile
  // off the path.
  void Analyse(SolveResult& r) {
    const auto par = static_cast<std::size_t>(r.par);
    const std::size_t total = layerBegin_[par + 1];
    std::vector<std::uint8_t> onPath(total, 0);
    struct Edge {
      std::uint32_t from, to;
    };
    // The boards on the path of each layer, and the good moves out of each layer.
    std::vector<std::vector<std::uint32_t>> path(par + 1);
    std::vector<std::vector<Edge>> edges(par);
    path[par] = won_;
    for (std::uint32_t w : won_) onPath[w] = 1;
    for (std::size_t d = par; d-- > 0;) {
      const std::size_t begin = layerBegin_[d], end = layerBegin_[d + 1];
      for (std::uint32_t t : path[d + 1]) {
        if (Cancelled()) return;
        ForEachPredecessor(t, [&](std::uint64_t h) {
          const std::uint32_t p = Find(candidate_.data(), h);
          if (p == kNotFound || p < begin || p >= end) return;
          edges[d].push_back({p, t});
          if (!onPath[p]) {
            onPath[p] = 1;
            path[d].push_back(p);
          }
        });
      }
    }
    SolveAnalysis a;
    // The chance of a random player, forwards along the good moves.
    std::vector<double> chance(total, 0.0);
    std::vector<std::uint32_t> moves(total, 0);
    chance[0] = 1.0;
    std::size_t pathMoves = 0, pathGood = 0, pathExpanded = 0;
    for (std::size_t d = 0; d < par; ++d) {
      for (std::uint32_t s : path[d]) {
        moves[s] = static_cast<std::uint32_t>(MoveCount(s));
        pathMoves += moves[s];
        ++pathExpanded;
      }
      for (const Edge& e : edges[d]) chance[e.to] += chance[e.from] / static_cast<double>(moves[e.from]);
      pathGood += edges[d].size();
    }
    double p = 0;
    for (std::uint32_t w : won_) p += chance[w];
    for (const auto& layer : path) a.pathBoards += layer.size();
    a.meanMoves = pathExpanded ? static_cast<double>(pathMoves) / static_cast<double>(pathExpanded) : 0;
    a.meanGoodMoves = pathExpanded ? static_cast<double>(pathGood) / static_cast<double>(pathExpanded) : 0;
    a.randomBits = p >= 1.0 ? 0.0 : p > 0 ? -std::log2(p) : std::numeric_limits<double>::infinity();
    // Traps: the drops on an empty Locked tile from a board on the path that leave it, each
    // board searched once, stopping at its first win. Boards that differ only in where their
    // free pieces stand share the answer (Stratum), so each stratum is searched once.
    std::unordered_set<std::string> trapSeen;
    std::vector<std::vector<std::uint8_t>> trapCandidates;
    for (std::size_t d = 0; d < par; ++d) {
      const std::size_t next = layerBegin_[d + 1], nextEnd = layerBegin_[d + 2];
      for (std::uint32_t s : path[d]) {
        std::memcpy(candidate_.data(), StateAt(s), stride_);
        ListMoves(candidate_.data());
        const std::uint64_t hash = hashes_[s];
        for (std::uint32_t f : lifts_) {
          const std::uint8_t piece = Get(candidate_.data(), f);
          for (std::uint32_t t : empties_) {
            if (varLifts_[t]) continue;
            Set(candidate_.data(), f, 0);
            Set(candidate_.data(), t, piece);
            const std::uint32_t seen = Find(candidate_.data(), hash ^ keys_[f * 16 + piece] ^ keys_[t * 16 + piece]);
            const bool good = seen != kNotFound && seen >= next && seen < nextEnd && onPath[seen];
            if (!good && trapSeen.insert(std::string(candidate_.begin(), candidate_.end())).second) trapCandidates.push_back(candidate_);
            Set(candidate_.data(), t, 0);
            Set(candidate_.data(), f, piece);
          }
        }
      }
    }
    std::unordered_map<std::string, SolveStatus> answers;
    for (const auto& state : trapCandidates) {
      if (Cancelled()) return;
      auto [known, fresh] = answers.try_emplace(Stratum(state.data()), SolveStatus::Solved);
      if (fresh) known->second = CanStillWinState(state.data());
      if (known->second == SolveStatus::Cancelled) return;
      if (known->second == SolveStatus::Unsolvable) ++a.deadEnds;
      if (known->second == SolveStatus::GaveUp) ++a.deadEndsUnknown;
    }
    r.analysis = a;
  }

  SolveStatus CanStillWinState(const std::uint8_t* state) {
    Load(state);
    SolveOptions sub;
    sub.maxStates = options_.maxStates;
    sub.maxMemory = options_.maxMemory;
    sub.cancel = options_.cancel;
    return CanStillWin(scratch_, config_, sub);
  }

  // What decides whether a board can still be won. A drop on a Locked tile is the one move that
  // cannot be undone; every other move takes a piece to any empty cell, so while one Normal cell
  // is empty, every arrangement of the pieces on Normal tiles can reach every other. Such boards
  // share a stratum: the pieces on the Locked tiles that were empty at the start, and the
  // kinds (with counts) of the pieces on Normal tiles. A board with no empty Normal cell is a
  // stratum of its own.
  std::string Stratum(const std::uint8_t* state) const {
    std::string key;
    std::array<std::uint16_t, 16> loose{};
    bool roomy = false;
    for (std::size_t v = 0; v < varCell_.size(); ++v) {
      const std::uint8_t p = Get(state, v);
      if (!varLifts_[v])
        key += static_cast<char>('a' + p);
      else if (p == 0)
        roomy = true;
      else
        ++loose[p];
    }
    if (!roomy) {
      key.assign(1, '#');
      key.append(reinterpret_cast<const char*>(state), stride_);
      return key;
    }
    for (std::uint16_t n : loose) {
      key += ',';
      key += std::to_string(n);
    }
    return key;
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
  std::vector<std::uint32_t> ends_, starts_;
  std::vector<std::uint32_t> flood_, stack_;
  std::uint32_t floodStamp_ = 0;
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

SolveStatus CanStillWin(const Board& board, const GameConfiguration& config, const SolveOptions& options) {
  bool roomy = false;
  for (std::size_t i = 0; i < board.CellCount() && !roomy; ++i)
    roomy = board.TileAt(i) == TileType::Normal && board.PieceAt(i) == GearType::None;
  if (!roomy) {
    // No move but drops on Locked tiles: the few boards it reaches are searched as they come.
    SolveOptions sub = options;
    sub.countSolutions = false;
    sub.analyse = false;
    sub.progress = nullptr;
    return Solve(board, config, sub).status;
  }
  switch (WinSearch(board, config, options.maxStates, options.cancel).Run()) {
    case Reach::Yes: return SolveStatus::Solved;
    case Reach::No: return SolveStatus::Unsolvable;
    case Reach::Unknown: return SolveStatus::GaveUp;
    case Reach::Cancelled: break;
  }
  return SolveStatus::Cancelled;
}

std::optional<Move> NextMove(const Board& board, const GameConfiguration& config, SolveOptions options) {
  options.countSolutions = false;
  options.analyse = false;
  const SolveResult r = Solve(board, config, options);
  if (r.status != SolveStatus::Solved || r.moves.empty()) return std::nullopt;
  return r.moves.front();
}

}  // namespace Rules
