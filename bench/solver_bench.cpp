// The search for the shortest solution on every shipped level, BM_Solve/<level file>: time per
// solve (every shortest solution counted, as `cogsong-levels check` does) and the boards it saw,
// and the same for a hint (BM_Hint/<level file>: stops at the first win).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/assets.h"
#include "puzzle/level_data.h"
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
