// SPDX-License-Identifier: MIT
#include "puzzle/rules/answers.h"

#include <algorithm>
#include <cstring>

#include "puzzle/rules/arrangement.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"

namespace Rules {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

std::uint32_t Next(const Board& b, std::uint32_t cell, Direction d) {
  const auto rows = static_cast<std::uint32_t>(b.height());
  const std::uint32_t y = cell % rows;
  switch (d) {
    case Direction::Up: return y == 0 ? kNone : cell - 1;
    case Direction::Down: return y + 1 == rows ? kNone : cell + 1;
    case Direction::Right: return cell + rows >= b.CellCount() ? kNone : cell + rows;
    case Direction::Left: return cell < rows ? kNone : cell - rows;
    default: return kNone;
  }
}

// The linked neighbours of `cell` among the cells `in` holds.
template <class F>
void ForEachLink(const Board& b, std::uint32_t cell, const std::vector<std::uint8_t>& in, F f) {
  const GearTraits& t = Traits(b.PieceAt(cell));
  for (std::uint8_t k = 0; k < t.socketCount; ++k) {
    const std::uint32_t m = Next(b, cell, t.sockets[k]);
    if (m != kNone && in[m] && Traits(b.PieceAt(m)).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) f(m);
  }
}

// The turning pieces `turning` marks, less those that drive nothing: a piece but a Start or an
// End linked to at most one piece still kept goes, until none is left to go.
std::string Key(const Board& b, std::vector<std::uint8_t> turning) {
  const auto cells = static_cast<std::uint32_t>(b.CellCount());
  std::vector<std::uint8_t> links(cells, 0);
  std::vector<std::uint32_t> leaves;
  auto terminal = [&](std::uint32_t c) { return b.PieceAt(c) == GearType::Start || b.PieceAt(c) == GearType::End; };
  for (std::uint32_t c = 0; c < cells; ++c) {
    if (!turning[c]) continue;
    ForEachLink(b, c, turning, [&](std::uint32_t) { ++links[c]; });
    if (links[c] <= 1 && !terminal(c)) leaves.push_back(c);
  }
  while (!leaves.empty()) {
    const std::uint32_t c = leaves.back();
    leaves.pop_back();
    if (!turning[c]) continue;
    turning[c] = 0;
    ForEachLink(b, c, turning, [&](std::uint32_t m) {
      if (--links[m] == 1 && !terminal(m)) leaves.push_back(m);
    });
  }
  std::string key(cells, '\0');
  for (std::uint32_t c = 0; c < cells; ++c)
    if (turning[c]) key[c] = static_cast<char>(b.PieceAt(c));
  return key;
}

// Shown to be reached without passing a win: searches the moves from the start towards one won
// board, each move either a piece into a cell of its kind in the target, or a piece set aside
// (on an empty Normal cell the target leaves empty, where it links to nothing, or where it
// links to something), within a few moves more than the shortest. Boards already met at no more
// moves are not met again; past `budget` boards, or `maxWork` cells checked (a check of a board
// of n cells is n), it gives up (not shown either way).
class PathSearch {
 public:
  PathSearch(const Board& start, const Board& target, const GameConfiguration& config, std::size_t budget,
             std::size_t maxWork, const std::atomic<bool>* cancel)
      : start_(start), target_(target), config_(config), budget_(budget), maxWork_(maxWork), cancel_(cancel) {}
  // The cells checked so far.
  std::size_t Work() const { return work_; }

  bool Run(int slack) {
    const int shortest = MovesBetween(start_, target_);
    if (shortest < 0) return false;
    for (int limit = shortest; limit <= shortest + slack; ++limit) {
      seen_.clear();
      Board now = start_;
      if (Walk(now, 0, limit)) return true;
      if (visited_ >= budget_) return false;
    }
    return false;
  }

 private:
  struct Child {
    Move move;
    int ends;  // Ends turning after it: the fewer, the further from a win on the way
  };

  bool Walk(Board& now, int moves, int limit) {
    if (now == target_) return true;
    const int left = MovesBetween(now, target_);
    if (left < 0 || moves + left > limit || ++visited_ > budget_) return false;
    auto [at, fresh] = seen_.try_emplace(now, moves);
    if (!fresh) {
      if (at->second <= moves) return false;
      at->second = moves;
    }
    std::vector<Child> children;
    const std::size_t n = now.CellCount();
    auto consider = [&](std::uint32_t from, std::uint32_t to) {
      // A check of the whole board each: the flag is read as often.
      work_ += n;
      if (work_ > maxWork_ || (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed))) {
        visited_ = budget_ + 1;
        return;
      }
      const GearType p = now.PieceAt(from);
      now.SetPieceAt(to, p);
      now.SetPieceAt(from, GearType::None);
      CheckOptions o;
      o.outcomeOnly = true;
      const CheckResult& r = Check(now, config_, ws_, o);
      int ends = 0;
      for (std::size_t c = 0; c < n; ++c) ends += now.PieceAt(c) == GearType::End && r.AtIndex(c).connected;
      const bool winOnTheWay = r.outcome == Outcome::Won && !(now == target_);
      now.SetPieceAt(from, p);
      now.SetPieceAt(to, GearType::None);
      if (!winOnTheWay) children.push_back({{now.CellAt(from), now.CellAt(to)}, r.outcome == Outcome::Jammed ? -1 : ends});
    };
    for (std::uint32_t t = 0; t < n; ++t) {
      const GearType want = target_.PieceAt(t);
      if (want == GearType::None || now.PieceAt(t) != GearType::None) continue;
      for (std::uint32_t s = 0; s < n; ++s)
        if (now.PieceAt(s) == want && target_.PieceAt(s) != want && Liftable(want, now.TileAt(s))) consider(s, t);
    }
    if (moves + left < limit) {
      // Set aside: on the first empty cell where the piece links to nothing, and on the first
      // where it links to something.
      for (std::uint32_t s = 0; s < n; ++s) {
        if (!Liftable(now.PieceAt(s), now.TileAt(s))) continue;
        const GearTraits& t = Traits(now.PieceAt(s));
        bool inert = false, linked = false;
        for (std::uint32_t p = 0; p < n && !(inert && linked); ++p) {
          if (p == s || now.PieceAt(p) != GearType::None || now.TileAt(p) != TileType::Normal || target_.PieceAt(p) != GearType::None) continue;
          bool links = false;
          for (std::uint8_t k = 0; k < t.socketCount && !links; ++k) {
            const std::uint32_t m = Next(now, p, t.sockets[k]);
            links = m != kNone && m != s && Traits(now.PieceAt(m)).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]));
          }
          if (links ? linked : inert) continue;
          (links ? linked : inert) = true;
          consider(s, p);
        }
      }
    }
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.ends < b.ends; });
    for (const Child& c : children) {
      const std::size_t from = now.Index(c.move.from), to = now.Index(c.move.to);
      const GearType p = now.PieceAt(from);
      now.SetPieceAt(to, p);
      now.SetPieceAt(from, GearType::None);
      const bool found = Walk(now, moves + 1, limit);
      now.SetPieceAt(from, p);
      now.SetPieceAt(to, GearType::None);
      if (found) return true;
      if (visited_ > budget_) return false;
    }
    return false;
  }

  const Board& start_;
  const Board& target_;
  const GameConfiguration& config_;
  const std::size_t budget_, maxWork_;
  const std::atomic<bool>* cancel_;
  std::size_t visited_ = 0, work_ = 0;
  Workspace ws_;
  std::unordered_map<Board, int, BoardHash> seen_;
};

// Every board the start reaches without passing a win, breadth first, each kept as the pieces on
// the cells that can change (four bits a cell); the answers of the won boards one move further.
// Bounded by boards kept, their bytes, and the checks made (maxStates checks of 64 cells).
class ReachSearch {
 public:
  ReachSearch(const Board& start, const GameConfiguration& config, std::size_t maxStates, std::size_t maxBytes,
              const std::atomic<bool>* cancel)
      : scratch_(start), config_(config), maxStates_(maxStates), maxBytes_(maxBytes), cancel_(cancel) {
    for (std::uint32_t i = 0; i < start.CellCount(); ++i) {
      const GearType p = start.PieceAt(i);
      if (Liftable(p, start.TileAt(i)) || p == GearType::None) cells_.push_back(i);
    }
    stride_ = std::max<std::size_t>(1, (cells_.size() + 1) / 2);
  }

  // False when a bound or the cancel flag stopped it first.
  bool Run(std::unordered_set<std::string>& answers) {
    std::vector<std::uint8_t> state(stride_, 0);
    Pack(state.data());
    if (!Add(state.data())) return false;
    std::vector<std::uint32_t> lifts, empties;
    for (std::size_t s = 0; s < count_; ++s) {
      std::memcpy(state.data(), arena_.data() + s * stride_, stride_);
      Unpack(state.data());
      lifts.clear();
      empties.clear();
      for (std::uint32_t v = 0; v < cells_.size(); ++v) {
        const std::uint32_t c = cells_[v];
        if (scratch_.PieceAt(c) == GearType::None)
          empties.push_back(v);
        else if (scratch_.TileAt(c) == TileType::Normal)
          lifts.push_back(v);
      }
      for (std::uint32_t f : lifts)
        for (std::uint32_t t : empties) {
          const GearType p = scratch_.PieceAt(cells_[f]);
          scratch_.SetPieceAt(cells_[t], p);
          scratch_.SetPieceAt(cells_[f], GearType::None);
          // A check of n cells is n / 64 of the bound's checks: the work it is. The flag is read
          // at every check.
          work_ += scratch_.CellCount();
          if (work_ > maxStates_ * 64 || (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed))) {
            scratch_.SetPieceAt(cells_[f], p);
            scratch_.SetPieceAt(cells_[t], GearType::None);
            return false;
          }
          if (IsWon(scratch_, config_, ws_)) {
            answers.insert(AnswerKey(scratch_, config_, ws_));
          } else {
            Set(state.data(), f, 0);
            Set(state.data(), t, static_cast<std::uint8_t>(p));
            const bool added = Add(state.data());
            Set(state.data(), t, 0);
            Set(state.data(), f, static_cast<std::uint8_t>(p));
            if (!added) {
              scratch_.SetPieceAt(cells_[f], p);
              scratch_.SetPieceAt(cells_[t], GearType::None);
              return false;
            }
          }
          scratch_.SetPieceAt(cells_[f], p);
          scratch_.SetPieceAt(cells_[t], GearType::None);
        }
    }
    return true;
  }

 private:
  static void Set(std::uint8_t* s, std::size_t v, std::uint8_t p) {
    const unsigned shift = (v % 2) * 4;
    s[v / 2] = static_cast<std::uint8_t>((s[v / 2] & ~(0x0Fu << shift)) | (static_cast<unsigned>(p) << shift));
  }
  void Pack(std::uint8_t* s) const {
    for (std::size_t v = 0; v < cells_.size(); ++v) Set(s, v, static_cast<std::uint8_t>(scratch_.PieceAt(cells_[v])));
  }
  void Unpack(const std::uint8_t* s) {
    for (std::size_t v = 0; v < cells_.size(); ++v) scratch_.SetPieceAt(cells_[v], static_cast<GearType>((s[v / 2] >> ((v % 2) * 4)) & 0x0F));
  }
  std::uint64_t Hash(const std::uint8_t* s) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < stride_; ++i) h = (h ^ s[i]) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  // Adds a board not met before; false when it does not fit within the bounds.
  bool Add(const std::uint8_t* s) {
    const std::uint64_t h = Hash(s);
    if (!table_.empty()) {
      const std::size_t mask = table_.size() - 1;
      for (std::size_t slot = h & mask; table_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t e = table_[slot] - 1;
        if (std::memcmp(arena_.data() + e * stride_, s, stride_) == 0) return true;
      }
    }
    if (count_ + 1 > maxStates_ || (count_ + 1) * (stride_ + 2 * sizeof(std::uint32_t)) > maxBytes_) return false;
    arena_.insert(arena_.end(), s, s + stride_);
    ++count_;
    if (table_.size() < 2 * count_) {
      table_.assign(std::max<std::size_t>(64, table_.size() * 2), 0);
      for (std::uint32_t i = 0; i < count_; ++i) Place(i, Hash(arena_.data() + i * stride_));
    } else {
      Place(static_cast<std::uint32_t>(count_ - 1), h);
    }
    return true;
  }
  void Place(std::uint32_t i, std::uint64_t h) {
    const std::size_t mask = table_.size() - 1;
    std::size_t slot = h & mask;
    while (table_[slot] != 0) slot = (slot + 1) & mask;
    table_[slot] = i + 1;
  }

  Board scratch_;
  const GameConfiguration& config_;
  const std::size_t maxStates_, maxBytes_;
  const std::atomic<bool>* cancel_;
  std::vector<std::uint32_t> cells_;
  std::size_t stride_ = 1;
  std::vector<std::uint8_t> arena_;
  std::vector<std::uint32_t> table_;
  std::size_t count_ = 0;
  std::size_t work_ = 0;
  Workspace ws_;
};

constexpr std::size_t kBytesPerAnswer = 64;  // beside its characters, in a hash set
constexpr int kSearchesPerAnswer = 2;
constexpr std::size_t kPathBudget = 400;
// Cells checked by one short search at most (64 checks of 64 cells a board it may meet: far more
// than a search of a small board makes, some 400 checks of a 64 x 64 one), and by all of a
// count's proofs (the direct paths and the short searches) per network the search may meet: past
// them the answers left open stay open (or go to the last resort). A check of n cells is n.
constexpr std::size_t kPathWork = kPathBudget * 64 * 64;
constexpr std::size_t kProofWorkPerState = 256;

}  // namespace

std::string AnswerKey(const Board& board, const GameConfiguration& config, Workspace& workspace) {
  CheckOptions o;
  o.outcomeOnly = true;
  const CheckResult& r = Check(board, config, workspace, o);
  std::vector<std::uint8_t> turning(board.CellCount(), 0);
  for (std::size_t c = 0; c < board.CellCount(); ++c) turning[c] = board.PieceAt(c) != GearType::None && r.AtIndex(c).connected;
  return Key(board, std::move(turning));
}

AnswerCount::AnswerCount(const Board& start, const GameConfiguration& config, const SolveOptions& options)
    : start_(start), config_(config), options_(options) {
  // No two-wheel piece and every Start on one colour of the chessboard: the links of any board
  // join gears of opposite colours only, each turning against the other, so nothing ever jams.
  jamFree_ = true;
  int colour = -1;
  for (std::size_t c = 0; c < start.CellCount(); ++c) {
    const GearType p = start.PieceAt(c);
    if (IsTwoWheel(p)) jamFree_ = false;
    if (p == GearType::Start) {
      const Cell at = start.CellAt(c);
      const int here = (at.x + at.y) % 2;
      if (colour >= 0 && here != colour) jamFree_ = false;
      colour = here;
    }
  }
}

bool AnswerCount::Remember(const std::string& key) {
  bytes_ += key.size() + kBytesPerAnswer;
  if (bytes_ > options_.maxMemory) outOfRoom_ = true;
  return !outOfRoom_;
}

bool AnswerCount::Direct(const Board& won) {
  Board now = start_;
  const std::vector<Move> moves = ShortestMoves(start_, won);
  for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
    ApplyMove(now, moves[i]);
    if (!SpendProof(now.CellCount()) || IsWon(now, config_, ws_)) return false;
  }
  return !moves.empty();
}

bool AnswerCount::SpendProof(std::size_t cells) {
  const std::size_t total = options_.maxStates > SIZE_MAX / kProofWorkPerState ? SIZE_MAX : options_.maxStates * kProofWorkPerState;
  if (proofWork_ + cells > total) return false;
  proofWork_ += cells;
  return true;
}

bool AnswerCount::Search(const Board& won) {
  const std::size_t total = options_.maxStates > SIZE_MAX / kProofWorkPerState ? SIZE_MAX : options_.maxStates * kProofWorkPerState;
  if (proofWork_ >= total) return false;
  PathSearch search(start_, won, config_, kPathBudget, std::min(kPathWork, total - proofWork_), options_.cancel);
  const bool found = search.Run(2);
  proofWork_ += search.Work();
  return found;
}

// Every movable piece of the answer `key` can go without an End standing still.
bool AnswerCount::NeedsNoPiece(const NetworkSearch& s, const std::string& key) const {
  const Board& b = s.board();
  const auto cells = static_cast<std::uint32_t>(b.CellCount());
  std::vector<std::uint8_t> kept(cells, 0), reached(cells, 0);
  for (std::uint32_t c = 0; c < cells; ++c) kept[c] = key[c] != '\0';
  std::vector<std::uint32_t> stack;
  for (std::uint32_t without = 0; without < cells; ++without) {
    if (!kept[without] || !s.Placed(without)) continue;
    kept[without] = 0;
    std::fill(reached.begin(), reached.end(), 0);
    stack.clear();
    for (std::uint32_t c = 0; c < cells; ++c)
      if (kept[c] && b.PieceAt(c) == GearType::Start) {
        reached[c] = 1;
        stack.push_back(c);
      }
    while (!stack.empty()) {
      const std::uint32_t c = stack.back();
      stack.pop_back();
      ForEachLink(b, c, kept, [&](std::uint32_t m) {
        if (!reached[m]) {
          reached[m] = 1;
          stack.push_back(m);
        }
      });
    }
    kept[without] = 1;
    for (std::uint32_t c = 0; c < cells; ++c)
      if (kept[c] && b.PieceAt(c) == GearType::End && !reached[c]) return false;
  }
  return true;
}

void AnswerCount::Meet(const NetworkSearch& s, const Board& won, int cost) {
  if (Full() || outOfRoom_) return;
  const Board& b = s.board();
  std::vector<std::uint8_t> turning(b.CellCount(), 0);
  for (std::size_t c = 0; c < b.CellCount(); ++c) turning[c] = s.Driven(c);
  std::string key = Key(b, std::move(turning));
  if (reached_.count(key) || refuted_.count(key)) return;
  auto open = open_.find(key);
  if (open == open_.end()) {
    if (jamFree_ && NeedsNoPiece(s, key)) {
      if (Remember(key)) refuted_.insert(std::move(key));
      return;
    }
    if (!Remember(key)) return;
    open = open_.emplace(key, 0).first;
  }
  if (cost < 0) return;
  bool reached = Direct(won);
  if (!reached && open->second < kSearchesPerAnswer) {
    ++open->second;
    reached = Search(won);
  }
  if (!reached) return;
  open_.erase(open);
  reached_.insert(std::move(key));
}

std::vector<std::string> AnswerCount::Keys() const {
  std::vector<std::string> keys(reached_.begin(), reached_.end());
  std::sort(keys.begin(), keys.end());
  return keys;
}

void AnswerCount::Settle() {
  if (open_.empty() || Full() || outOfRoom_ || !options_.settleAnswers) return;
  std::unordered_set<std::string> all;
  const std::size_t room = options_.maxMemory > bytes_ ? options_.maxMemory - bytes_ : 0;
  ReachSearch search(start_, config_, options_.maxStates, room, options_.cancel);
  if (!search.Run(all)) return;
  reached_ = std::move(all);
  open_.clear();
}

}  // namespace Rules
