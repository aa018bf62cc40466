// SPDX-License-Identifier: MIT
// What a frame pays while a hint searches: BM_HintTakeWhileSearching is the frame's one call
// (HintSearch::Take) while the worker searches a board large enough to keep it busy (an 8 x 8
// board with twelve movable pieces and no way to win, searched to the hint's bound), and
// BM_HintStartAndCancel what starting a search and abandoning it cost the caller (the thread's
// start, no wait for its end).
#include <benchmark/benchmark.h>

#include <memory>

#include "puzzle/hint_search.h"
#include "puzzle/rules/board.h"

namespace {

// A Start in one corner, an End in the other walled in by Blocks on Locked tiles, twelve
// FourDir pieces between: every arrangement is searched, none is won.
Rules::Board BusyBoard() {
  Rules::Board b(8, 8);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({7, 7}, GearType::End);
  for (Rules::Cell c : {Rules::Cell{6, 7}, Rules::Cell{7, 6}, Rules::Cell{6, 6}}) {
    b.SetTile(c, TileType::Locked);
    b.SetPiece(c, GearType::Block);
  }
  int placed = 0;
  for (int x = 1; x < 6 && placed < 12; ++x)
    for (int y = 1; y < 6 && placed < 12; y += 2, ++placed) b.SetPiece({x, y}, GearType::FourDir);
  return b;
}

void BM_HintTakeWhileSearching(benchmark::State& state) {
  auto config = std::make_shared<const GameConfiguration>();
  HintSearch search;
  search.Start(BusyBoard(), config);
  std::int64_t answered = 0;
  for (auto _ : state) {
    auto r = search.Take();
    answered += r ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["answered"] = static_cast<double>(answered);
  search.Cancel();
}
BENCHMARK(BM_HintTakeWhileSearching);

void BM_HintStartAndCancel(benchmark::State& state) {
  auto config = std::make_shared<const GameConfiguration>();
  const Rules::Board board = BusyBoard();
  HintSearch search;
  for (auto _ : state) {
    search.Start(board, config);
    search.Cancel();
  }
}
BENCHMARK(BM_HintStartAndCancel)->Iterations(200);

}  // namespace
