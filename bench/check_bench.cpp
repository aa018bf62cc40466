// SPDX-License-Identifier: MIT
// The rule alone, without a scene: one Rules::Check of an N x N board full of FourDir gears (a
// Start at (0, 0), an End at (N - 1, N - 1)), with and without wheel angles; and "what if"
// checks: 1000 candidate moves of one 8 x 8 board, each applied to a scratch copy and checked,
// as a drop preview or a solver would. Time per check and per gear; heap allocations per check
// once the workspace has grown to the board.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "alloc_count.h"
#include "puzzle/game_configuration.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/gear_traits.h"

namespace {

Rules::Board FullBoard(int n) {
  Rules::Board b(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) b.SetPiece({x, y}, GearType::FourDir);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({n - 1, n - 1}, GearType::End);
  return b;
}

const GameConfiguration& Shipped() {
  static const auto config = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
  return *config;
}

void BM_Check(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool outcomeOnly = state.range(1) != 0;
  const Rules::Board board = FullBoard(n);
  const std::vector<Rules::Euler> wheels{{0, 0, 12.5f}};
  const Rules::CheckOptions options{wheels, outcomeOnly};
  Rules::Workspace ws;
  Rules::Check(board, Shipped(), ws, options);  // grows the workspace to the board
  // Allocations of 100 checks, outside the timed loop (whose own bookkeeping allocates).
  const std::uint64_t before = Bench::AllocationCount();
  for (int i = 0; i < 100; ++i) Rules::Check(board, Shipped(), ws, options);
  const double perCheck = static_cast<double>(Bench::AllocationCount() - before) / 100;
  // An int: DoNotOptimize on a one-byte enum lets the value read back wrong.
  int outcome = -1;
  for (auto _ : state) {
    outcome = static_cast<int>(Rules::Check(board, Shipped(), ws, options).outcome);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["gears"] = n * n;
  state.counters["allocs_per_check"] = perCheck;
  state.counters["time_per_gear"] =
      benchmark::Counter(static_cast<double>(n * n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["won"] = outcome == static_cast<int>(Rules::Outcome::Won) ? 1 : 0;
}
BENCHMARK(BM_Check)->ArgNames({"n", "outcomeOnly"})->Args({8, 0})->Args({64, 0})->Args({8, 1})->Args({64, 1})->Unit(benchmark::kMicrosecond);

// An 8 x 8 board of every piece kind (FourDir more often), a third of it empty, some Locked
// tiles, two sources and two goals; drawn from a fixed seed. Of its legal moves about a fifth
// leave it waiting and the rest jam it.
Rules::Board MixedBoard() {
  const GearType kinds[] = {GearType::FourDir,   GearType::FourDir,   GearType::FourDir,   GearType::StraightV, GearType::StartghtH,
                            GearType::Cross_U_R, GearType::Cross_R_D, GearType::Cross_D_L, GearType::Cross_L_U, GearType::Block};
  std::mt19937 rng(1);
  Rules::Board b(8, 8);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      if (rng() % 3 == 0) continue;
      b.SetPiece({x, y}, kinds[rng() % 10]);
      if (rng() % 8 == 0) b.SetTile({x, y}, TileType::Locked);
    }
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({7, 3}, GearType::Start);
  b.SetPiece({0, 7}, GearType::End);
  b.SetPiece({7, 7}, GearType::End);
  return b;
}

void BM_WhatIf(benchmark::State& state) {
  const bool outcomeOnly = state.range(0) != 0;
  const Rules::Board board = MixedBoard();
  // Every legal move, taken round until there are 1000.
  std::vector<Rules::Move> legal;
  for (std::size_t from = 0; from < board.CellCount(); ++from)
    for (std::size_t to = 0; to < board.CellCount(); ++to) {
      const Rules::Move m{board.CellAt(from), board.CellAt(to)};
      if (Rules::CanDrop(board, m)) legal.push_back(m);
    }
  std::vector<Rules::Move> candidates;
  for (std::size_t i = 0; candidates.size() < 1000; ++i) candidates.push_back(legal[i % legal.size()]);
  const std::vector<Rules::Euler> wheels{{0, 0, 40}, {0, 0, 300}};
  const Rules::CheckOptions options{wheels, outcomeOnly};
  Rules::Workspace ws;
  Rules::Board scratch = board;
  Rules::Check(scratch, Shipped(), ws, options);
  int won = 0, jammed = 0;
  auto checkAll = [&] {
    won = jammed = 0;
    for (const Rules::Move& m : candidates) {
      scratch = board;  // same size: the copy reuses the scratch board's storage
      Rules::ApplyMove(scratch, m);
      const Rules::Outcome o = Rules::Check(scratch, Shipped(), ws, options).outcome;
      won += o == Rules::Outcome::Won;
      jammed += o == Rules::Outcome::Jammed;
    }
  };
  const std::uint64_t before = Bench::AllocationCount();
  checkAll();
  const double allocs = static_cast<double>(Bench::AllocationCount() - before);
  for (auto _ : state) {
    checkAll();
    benchmark::DoNotOptimize(won);
  }
  state.counters["moves"] = static_cast<double>(candidates.size());
  state.counters["legal_moves"] = static_cast<double>(legal.size());
  state.counters["allocs_per_1000"] = allocs;
  state.counters["time_per_move"] =
      benchmark::Counter(static_cast<double>(candidates.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["won"] = won;
  state.counters["jammed"] = jammed;
}
BENCHMARK(BM_WhatIf)->ArgName("outcomeOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
