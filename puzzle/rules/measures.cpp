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

// The drops of a board and what each does. A piece dropped where none of its sockets meets a
// socket of a neighbour links to nothing there: the board then does what it does without the
// piece, so every such drop of one piece is one check (on a large board, most of them).
class Drops {
 public:
  explicit Drops(const GameConfiguration& config) : config_(config) {}

  struct Result {
    bool jammed = false;
    int ends = 0;   // End gears turning
    int gears = 0;  // gears turning, the Starts left out
  };

  // f(move, result) for every legal move of `board`; false when the bound on checks was met
  // first (or the cancel flag raised).
  template <class F>
  bool ForEach(const Board& board, std::size_t maxChecks, const std::atomic<bool>* cancel, F f) {
    scratch_ = board;
    const std::size_t n = board.CellCount();
    empties_.clear();
    for (std::size_t i = 0; i < n; ++i)
      if (board.PieceAt(i) == GearType::None) empties_.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t from = 0; from < n; ++from) {
      const GearType p = board.PieceAt(from);
      if (!Liftable(p, board.TileAt(from))) continue;
      scratch_.SetPieceAt(from, GearType::None);
      bool alone = false;
      Result without;
      for (std::uint32_t to : empties_) {
        Result r;
        if (LinksNothing(p, to)) {
          if (!alone) {
            if (!Judge(without, maxChecks, cancel)) return false;
            alone = true;
          }
          r = without;
        } else {
          scratch_.SetPieceAt(to, p);
          const bool ok = Judge(r, maxChecks, cancel);
          scratch_.SetPieceAt(to, GearType::None);
          if (!ok) return false;
        }
        f(Move{board.CellAt(from), board.CellAt(to)}, r);
      }
      scratch_.SetPieceAt(from, p);
    }
    return true;
  }

  std::size_t checks() const { return checks_; }

 private:
  bool LinksNothing(GearType p, std::uint32_t cell) const {
    const GearTraits& t = Traits(p);
    const Cell c = scratch_.CellAt(cell);
    for (std::uint8_t k = 0; k < t.socketCount; ++k)
      if (Traits(scratch_.Piece(Neighbour(c, t.sockets[k]))).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) return false;
    return true;
  }

  bool Judge(Result& r, std::size_t maxChecks, const std::atomic<bool>* cancel) {
    if (++checks_ > maxChecks) return false;
    if ((checks_ & 1023) == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    CheckOptions o;
    o.outcomeOnly = true;
    const CheckResult& c = Check(scratch_, config_, ws_, o);
    r = Result{};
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
  std::vector<std::uint32_t> empties_;
  std::size_t checks_ = 0;
};

}  // namespace

double Greedy(const Board& board, int par, const GameConfiguration& config, std::size_t maxChecks, const std::atomic<bool>* cancel) {
  if (par == 0) return 1;
  if (par < 0) return 0;
  Drops drops(config);
  Workspace ws;
  // The best drops of each board met: most Ends, then most gears, never a jam.
  std::unordered_map<Board, std::vector<Move>, BoardHash> best;
  int wins = 0;
  for (int run = 1; run <= kGreedyRuns; ++run) {
    SeededRandom rng(Mix(static_cast<std::uint64_t>(run)));
    Board now = board;
    for (int step = 0; step < 2 * par; ++step) {
      auto at = best.find(now);
      if (at == best.end()) {
        std::vector<Move> moves;
        int ends = -1, gears = -1;
        const bool done = drops.ForEach(now, maxChecks, cancel, [&](const Move& m, const Drops::Result& r) {
          if (r.jammed || r.ends < ends || (r.ends == ends && r.gears < gears)) return;
          if (r.ends > ends || r.gears > gears) moves.clear();
          ends = r.ends;
          gears = r.gears;
          moves.push_back(m);
        });
        if (!done) return -1;
        at = best.emplace(now, std::move(moves)).first;
      }
      if (at->second.empty()) break;
      ApplyMove(now, at->second[rng.Below(at->second.size())]);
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
  drops.ForEach(board, SIZE_MAX, nullptr, [&](const Move&, const Drops::Result& r) { jams += r.jammed; });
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
    case SolveStatus::GaveUp: v.verdict = Verdict::GaveUp; return v;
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
    return v;
  }
  if (v.greedy < 0) {
    v.verdict = options.cancel != nullptr && options.cancel->load() ? Verdict::Cancelled : Verdict::GaveUp;
    return v;
  }
  v.difficulty = Difficulty(v.par, v.answers, v.greedy, v.jamChances);
  v.verdict = Verdict::Solved;
  return v;
}

}  // namespace Rules
