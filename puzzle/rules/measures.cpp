// SPDX-License-Identifier: MIT
#include "puzzle/rules/measures.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "puzzle/rules/check.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/seeded_random.h"

namespace Rules {

namespace {

struct DropResult {
  bool jammed = false;
  int ends = 0;   // End gears turning
  int gears = 0;  // gears turning, the Starts left out
  friend bool operator==(const DropResult&, const DropResult&) = default;
};

// The drops of a board, piece by piece. A piece dropped where none of its sockets meets a socket
// of a neighbour links to nothing there: the board then does what it does without the piece, so
// every such drop of one piece is one check (on a large board, most of them) and need not be
// listed.
class Drops {
 public:
  explicit Drops(const GameConfiguration& config) : config_(config) {}

  struct Piece {
    std::uint32_t from;
    // The drops to cells where it links to nothing: how many, and what each does.
    std::uint32_t unlinked = 0;
    DropResult alone;
    // The others, cell by cell in board order.
    std::vector<std::pair<std::uint32_t, DropResult>> linked;
  };

  // f(piece) for every piece that lifts, in board order; false when `maxWork` cells were
  // checked first (or the cancel flag was raised).
  template <class F>
  bool ForEach(const Board& board, std::size_t maxWork, const std::atomic<bool>* cancel, F f) {
    scratch_ = board;
    Piece piece;
    for (std::size_t from = 0; from < board.CellCount(); ++from) {
      const GearType p = board.PieceAt(from);
      if (!Liftable(p, board.TileAt(from))) continue;
      scratch_.SetPieceAt(from, GearType::None);
      piece.from = static_cast<std::uint32_t>(from);
      piece.unlinked = 0;
      piece.linked.clear();
      for (std::uint32_t to = 0; to < board.CellCount(); ++to) {
        if (board.PieceAt(to) != GearType::None) continue;
        if (LinksNothing(p, to)) {
          ++piece.unlinked;
          continue;
        }
        scratch_.SetPieceAt(to, p);
        DropResult r;
        const bool ok = Judge(r, maxWork, cancel);
        scratch_.SetPieceAt(to, GearType::None);
        if (!ok) return false;
        piece.linked.emplace_back(to, r);
      }
      if (piece.unlinked > 0 && !Judge(piece.alone, maxWork, cancel)) return false;
      f(piece);
      scratch_.SetPieceAt(from, p);
    }
    return true;
  }

  // The cells empty in `board` where the piece on `from` links to nothing, in board order.
  std::vector<std::uint32_t> Unlinked(const Board& board, std::uint32_t from) {
    scratch_ = board;
    const GearType p = board.PieceAt(from);
    scratch_.SetPieceAt(from, GearType::None);
    std::vector<std::uint32_t> cells;
    for (std::uint32_t to = 0; to < board.CellCount(); ++to)
      if (board.PieceAt(to) == GearType::None && LinksNothing(p, to)) cells.push_back(to);
    return cells;
  }

 private:
  bool LinksNothing(GearType p, std::uint32_t cell) const {
    const GearTraits& t = Traits(p);
    const Cell c = scratch_.CellAt(cell);
    for (std::uint8_t k = 0; k < t.socketCount; ++k)
      if (Traits(scratch_.Piece(Neighbour(c, t.sockets[k]))).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) return false;
    return true;
  }

  bool Judge(DropResult& r, std::size_t maxWork, const std::atomic<bool>* cancel) {
    work_ += scratch_.CellCount();
    if (work_ > maxWork) return false;
    if ((++checks_ & 1023) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    CheckOptions o;
    o.outcomeOnly = true;
    const CheckResult& c = Check(scratch_, config_, ws_, o);
    r = DropResult{};
    r.jammed = c.outcome == Outcome::Jammed;
    if (r.jammed) return true;
    for (std::size_t i = 0; i < scratch_.CellCount(); ++i) {
      const GearType g = scratch_.PieceAt(i);
      if (g == GearType::None || g == GearType::Start || !c.AtIndex(i).connected) continue;
      ++r.gears;
      r.ends += g == GearType::End;
    }
    return true;
  }

  const GameConfiguration& config_;
  Board scratch_;
  Workspace ws_;
  std::size_t work_ = 0, checks_ = 0;
};

// The greedy player's best drops of one board, kept compactly: per piece, whether its drops to
// cells where it links to nothing are among them, and the other cells that are.
struct Best {
  struct Piece {
    std::uint32_t from;
    std::uint32_t unlinked;  // 0 unless those drops are best
    std::vector<std::uint32_t> linked;
  };
  std::vector<Piece> pieces;
  std::size_t count = 0;
};

bool Better(const DropResult& a, const DropResult& b) { return a.ends > b.ends || (a.ends == b.ends && a.gears > b.gears); }

}  // namespace

double Greedy(const Board& board, int par, const GameConfiguration& config, std::size_t maxChecks, const std::atomic<bool>* cancel) {
  if (par == 0) return 1;
  if (par < 0) return 0;
  Drops drops(config);
  Workspace ws;
  const std::size_t maxWork = maxChecks * 64;
  std::unordered_map<Board, Best, BoardHash> known;
  int wins = 0;
  for (int run = 1; run <= kGreedyRuns; ++run) {
    SeededRandom rng(Mix(static_cast<std::uint64_t>(run)));
    Board now = board;
    for (int step = 0; step < 2 * par; ++step) {
      auto at = known.find(now);
      if (at == known.end()) {
        // Most Ends, then most gears, never a jam.
        std::vector<Drops::Piece> pieces;
        DropResult top{true, -1, -1};
        const bool done = drops.ForEach(now, maxWork, cancel, [&](const Drops::Piece& p) {
          if (p.unlinked > 0 && !p.alone.jammed && (top.jammed || Better(p.alone, top))) top = p.alone;
          for (const auto& [to, r] : p.linked)
            if (!r.jammed && (top.jammed || Better(r, top))) top = r;
          pieces.push_back(p);
        });
        if (!done) return -1;
        Best best;
        for (const Drops::Piece& p : pieces) {
          Best::Piece b{p.from, p.unlinked > 0 && !top.jammed && p.alone == top ? p.unlinked : 0, {}};
          for (const auto& [to, r] : p.linked)
            if (!top.jammed && r == top) b.linked.push_back(to);
          best.count += b.unlinked + b.linked.size();
          if (b.unlinked + b.linked.size() > 0) best.pieces.push_back(std::move(b));
        }
        at = known.emplace(now, std::move(best)).first;
      }
      const Best& best = at->second;
      if (best.count == 0) break;
      // The k-th best drop in the order of LegalMoves: pieces in board order, cells in board order.
      std::size_t k = rng.Below(best.count);
      for (const Best::Piece& p : best.pieces) {
        if (k >= p.unlinked + p.linked.size()) {
          k -= p.unlinked + p.linked.size();
          continue;
        }
        std::vector<std::uint32_t> cells = p.linked;
        if (p.unlinked > 0) {
          const std::vector<std::uint32_t> free = drops.Unlinked(now, p.from);
          cells.insert(cells.end(), free.begin(), free.end());
          std::sort(cells.begin(), cells.end());
        }
        ApplyMove(now, {now.CellAt(p.from), now.CellAt(cells[k])});
        break;
      }
      if (IsWon(now, config, ws)) {
        ++wins;
        break;
      }
    }
  }
  return static_cast<double>(wins) / kGreedyRuns;
}

int JamChances(const Board& board, const GameConfiguration& config) {
  Drops drops(config);
  int jams = 0;
  drops.ForEach(board, SIZE_MAX, nullptr, [&](const Drops::Piece& p) {
    if (p.alone.jammed) jams += static_cast<int>(p.unlinked);
    for (const auto& [to, r] : p.linked) jams += r.jammed;
  });
  return jams;
}

double Difficulty(int par, int answers, double greedy, int jamChances) {
  const double moves = par * (1 + 2 * (1 - std::clamp(greedy, 0.0, 1.0))) + std::log2(1.0 + std::max(0, jamChances));
  return moves / (1 + std::log2(std::max(1, answers)) / 2);
}

std::string_view ToString(Verdict v) {
  switch (v) {
    case Verdict::Solved: return "solved";
    case Verdict::WonAtStart: return "won at start";
    case Verdict::NoStart: return "no Start";
    case Verdict::Unsolvable: return "unsolvable";
    case Verdict::GaveUp: return "gave up";
    case Verdict::Cancelled: return "cancelled";
  }
  return "?";
}

LevelVerdict JudgeLevel(const Board& board, const GameConfiguration& config, const JudgeOptions& options) {
  LevelVerdict v;
  bool start = false;
  for (std::size_t i = 0; i < board.CellCount() && !start; ++i) start = board.PieceAt(i) == GearType::Start;
  if (!start) {
    v.verdict = Verdict::NoStart;
    return v;
  }
  SolveOptions o;
  o.maxStates = options.maxStates;
  o.maxMemory = options.maxMemory;
  o.cancel = options.cancel;
  o.progress = options.progress;
  o.countAnswers = true;
  const SolveResult r = Solve(board, config, o);
  v.states = r.states;
  v.outOfMemory = r.outOfMemory;
  switch (r.status) {
    case SolveStatus::Cancelled: v.verdict = Verdict::Cancelled; return v;
    case SolveStatus::GaveUp:
      v.verdict = Verdict::GaveUp;
      v.limit = r.outOfMemory     ? LevelVerdict::Limit::Memory
                : r.placementsCut ? LevelVerdict::Limit::Placements
                                  : LevelVerdict::Limit::Networks;
      return v;
    case SolveStatus::Unsolvable: v.verdict = Verdict::Unsolvable; return v;
    case SolveStatus::Solved: break;
  }
  v.par = r.par;
  v.solution = r.moves;
  v.answers = r.answers;
  v.answersAtLeast = r.answersAtLeast;
  try {
    v.jamChances = JamChances(board, config);
    if (r.par == 0) {
      v.verdict = Verdict::WonAtStart;
      v.greedy = 1;
      return v;
    }
    v.greedy = Greedy(board, r.par, config, options.maxChecks, options.cancel);
  } catch (const std::bad_alloc&) {
    v.verdict = Verdict::GaveUp;
    v.outOfMemory = true;
    v.limit = LevelVerdict::Limit::Memory;
    return v;
  }
  if (v.greedy < 0) {
    const bool cancelled = options.cancel != nullptr && options.cancel->load();
    v.verdict = cancelled ? Verdict::Cancelled : Verdict::GaveUp;
    if (!cancelled) v.limit = LevelVerdict::Limit::Checks;
    return v;
  }
  v.difficulty = Difficulty(v.par, v.answers, v.greedy, v.jamChances);
  v.verdict = Verdict::Solved;
  return v;
}

}  // namespace Rules
