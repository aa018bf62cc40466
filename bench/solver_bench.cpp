// SPDX-License-Identifier: MIT
// The solver on every shipped level and on a deep one (bench/data/deep_7x9.json: 7 x 9, eight
// movable pieces, par 7): BM_Solve/<level file> the par and one shortest solution (as a hint
// and `cogsong-levels solve` without answers need), BM_Answers/<level file> the same search
// counting the answers too, BM_Rate/<level file> every measure (Rules::JudgeLevel, as
// `cogsong-levels rate` and `check` run it). The counters give the par, the answers and the
// networks met. COGSONG_BENCH_LEVELS (level files separated by ':') adds levels of one's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/assets.h"
#include "platform/data_file.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/measures.h"
#include "puzzle/rules/solver.h"

namespace {

const GameConfiguration kNoTables;

void SolveLevel(benchmark::State& state, const Rules::Board& board, bool answers) {
  Rules::SolveOptions options;
  options.countAnswers = answers;
  Rules::SolveResult r;
  for (auto _ : state) {
    r = Rules::Solve(board, kNoTables, options);
    benchmark::DoNotOptimize(r.par);
  }
  state.counters["par"] = r.par;
  state.counters["states"] = static_cast<double>(r.states);
  if (answers) state.counters["answers"] = r.answers;
  state.counters["cells"] = static_cast<double>(board.CellCount());
}

void RateLevel(benchmark::State& state, const Rules::Board& board) {
  Rules::LevelVerdict v;
  for (auto _ : state) {
    v = Rules::JudgeLevel(board, kNoTables);
    benchmark::DoNotOptimize(v.difficulty);
  }
  state.counters["par"] = v.par;
  state.counters["answers"] = v.answers;
  state.counters["greedy"] = v.greedy;
  state.counters["jamChances"] = v.jamChances;
  state.counters["difficulty"] = v.difficulty;
}

void Register(const std::string& name, const Rules::Board& board) {
  benchmark::RegisterBenchmark(("BM_Solve/" + name).c_str(), [board](benchmark::State& s) { SolveLevel(s, board, false); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_Answers/" + name).c_str(), [board](benchmark::State& s) { SolveLevel(s, board, true); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_Rate/" + name).c_str(), [board](benchmark::State& s) { RateLevel(s, board); })->Unit(benchmark::kMillisecond);
}

// One set per level of the shipped database and the deep board, registered before main runs them.
const bool kRegistered = [] {
  try {
    const std::string deep = std::string(COGSONG_SOURCE_DIR) + "/bench/data/deep_7x9.json";
    Register("deep_7x9.json", Rules::ReadLevel(Engine::ReadJsonFile(deep, "Level file"), deep));
    // Level files of one's own (a set being made) beside them: COGSONG_BENCH_LEVELS=a.json:b.json
    if (const char* extra = std::getenv("COGSONG_BENCH_LEVELS")) {
      std::string list = extra;
      for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(':', at), list.size());
        const std::string file = list.substr(at, end - at);
        if (!file.empty()) Register(file.substr(file.find_last_of('/') + 1), Rules::ReadLevel(Engine::ReadJsonFile(file, "Level file"), file));
        at = end + 1;
      }
    }
    const std::shared_ptr<LevelDatabase> db = LevelFiles::LoadDatabase(Engine::Assets::Path("levels/database.json"));
    for (const auto& level : db->levels) Register(level->sourcePath.substr(level->sourcePath.find_last_of('/') + 1), level->ToBoard());
  } catch (const std::exception&) {
    return false;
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
