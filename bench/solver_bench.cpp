// The search for the shortest solution on every shipped level, BM_Solve/<level file>: time per
// solve (every shortest solution counted, as `cogsong-levels check` does) and the boards it saw,
// and the same for a hint (BM_Hint/<level file>: stops at the first win).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/assets.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/solver.h"

namespace {

const GameConfiguration kNoTables;

void SolveLevel(benchmark::State& state, const Rules::Board& board, bool countSolutions) {
  Rules::SolveOptions options;
  options.countSolutions = countSolutions;
  Rules::SolveResult r;
  for (auto _ : state) {
    r = Rules::Solve(board, kNoTables, options);
    benchmark::DoNotOptimize(r.par);
  }
  state.counters["par"] = r.par;
  state.counters["states"] = static_cast<double>(r.states);
  state.counters["solutions"] = static_cast<double>(r.solutions);
  state.counters["cells"] = static_cast<double>(board.CellCount());
}

// One benchmark per level of the shipped database, registered before main runs them.
const bool kRegistered = [] {
  std::shared_ptr<LevelDatabase> db;
  try {
    db = LevelFiles::LoadDatabase(Engine::Assets::Path("levels/database.json"));
  } catch (const std::exception&) {
    return false;
  }
  for (const auto& level : db->levels) {
    const std::string file = level->sourcePath.substr(level->sourcePath.find_last_of('/') + 1);
    const Rules::Board board = level->ToBoard();
    benchmark::RegisterBenchmark(("BM_Solve/" + file).c_str(), [board](benchmark::State& s) { SolveLevel(s, board, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Hint/" + file).c_str(), [board](benchmark::State& s) { SolveLevel(s, board, false); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

namespace {

// One endless board (Rules::EndlessLevel): build, scramble and solve until one passes.
// BM_Generate/N is board N after the last level; the counters give its size and par and the
// candidates tried.
void BM_Generate(benchmark::State& state) {
  const auto number = static_cast<std::uint64_t>(state.range(0));
  Rules::GeneratedLevel g;
  for (auto _ : state) {
    g = Rules::EndlessLevel(number, kNoTables);
    benchmark::DoNotOptimize(g.solution.par);
  }
  state.counters["par"] = g.solution.par;
  state.counters["cells"] = static_cast<double>(g.board.CellCount());
  state.counters["candidates"] = g.attempts;
  state.counters["states"] = static_cast<double>(g.solution.states);
}
BENCHMARK(BM_Generate)->DenseRange(1, 9, 4)->DenseRange(10, 60, 5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The slowest of the first 200 boards, and the mean: each board timed once.
void BM_GenerateFirst200(benchmark::State& state) {
  double slowest = 0, total = 0;
  std::uint64_t slowestNumber = 0;
  for (auto _ : state) {
    for (std::uint64_t n = 1; n <= 200; ++n) {
      const auto t0 = std::chrono::steady_clock::now();
      const Rules::GeneratedLevel g = Rules::EndlessLevel(n, kNoTables);
      benchmark::DoNotOptimize(g.solution.par);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total += ms;
      if (ms > slowest) {
        slowest = ms;
        slowestNumber = n;
      }
    }
  }
  state.counters["mean_ms"] = total / 200.0 / static_cast<double>(state.iterations());
  state.counters["slowest_ms"] = slowest;
  state.counters["slowest_board"] = static_cast<double>(slowestNumber);
}
BENCHMARK(BM_GenerateFirst200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
