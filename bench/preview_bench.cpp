// SPDX-License-Identifier: MIT
// The drop preview of one lift on an 8 x 9 board: every empty cell checked with the piece
// dropped there (Rules::PreviewDrops). The game computes it once, when a gear is lifted, inside
// that frame: it must stay well inside one frame's budget (16.7 ms at 60 frames a second).
//   fill 66: two thirds of the cells hold a piece of any kind (some on Locked tiles), two
//            sources, two goals: a board of the game's kind.
//   fill 50: every other row full of FourDir gears, the rows between empty: a third more
//            candidates, and each drop joins two long rows, so the walks reach far: the dearest
//            mix for a preview.
// Time per preview and per candidate; heap allocations per preview once the workspace has grown.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "alloc_count.h"
#include "puzzle/game_configuration.h"
#include "puzzle/rules/drop_preview.h"

namespace {

const GameConfiguration& Shipped() {
  static const auto config = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
  return *config;
}

// The board and the cell of the piece lifted.
struct Lift {
  Rules::Board board;
  Rules::Cell from;
};

Lift PreviewBoard(int fill) {
  const GearType mixed[] = {GearType::FourDir,   GearType::FourDir,   GearType::FourDir,   GearType::StraightV, GearType::StartghtH,
                            GearType::Cross_U_R, GearType::Cross_R_D, GearType::Cross_D_L, GearType::Cross_L_U, GearType::Block};
  std::mt19937 rng(9);
  Lift lift{Rules::Board(8, 9), {3, 4}};
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 9; ++y) {
      if (fill == 50) {
        if (y % 2 == 0) lift.board.SetPiece({x, y}, GearType::FourDir);
        continue;
      }
      if (static_cast<int>(rng() % 100) >= fill) continue;
      lift.board.SetPiece({x, y}, mixed[rng() % 10]);
      if (rng() % 8 == 0) lift.board.SetTile({x, y}, TileType::Locked);
    }
  lift.board.SetPiece({0, 0}, GearType::Start);
  lift.board.SetPiece({7, fill == 50 ? 4 : 3}, GearType::Start);
  lift.board.SetPiece({0, 8}, GearType::End);
  lift.board.SetPiece({7, 7}, GearType::End);
  lift.board.SetTile(lift.from, TileType::Normal);
  lift.board.SetPiece(lift.from, GearType::FourDir);
  return lift;
}

void BM_Preview(benchmark::State& state) {
  const Lift lift = PreviewBoard(static_cast<int>(state.range(0)));
  Rules::PreviewWorkspace ws;
  std::vector<Rules::DropMark> marks;
  Rules::PreviewDrops(lift.board, lift.from, Shipped(), ws, marks);  // grows the workspace
  const std::uint64_t before = Bench::AllocationCount();
  for (int i = 0; i < 100; ++i) Rules::PreviewDrops(lift.board, lift.from, Shipped(), ws, marks);
  const double perPreview = static_cast<double>(Bench::AllocationCount() - before) / 100;
  for (auto _ : state) {
    Rules::PreviewDrops(lift.board, lift.from, Shipped(), ws, marks);
    benchmark::DoNotOptimize(marks.data());
  }
  int counts[4] = {0, 0, 0, 0};
  for (const Rules::DropMark& m : marks) ++counts[static_cast<int>(m.result)];
  const auto candidates = static_cast<double>(marks.size());
  state.counters["candidates"] = candidates;
  state.counters["time_per_candidate"] =
      benchmark::Counter(candidates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_preview"] = perPreview;
  state.counters["win"] = counts[static_cast<int>(Rules::DropResult::Win)];
  state.counters["partial"] = counts[static_cast<int>(Rules::DropResult::Partial)];
  state.counters["jam"] = counts[static_cast<int>(Rules::DropResult::Jam)];
  state.counters["none"] = counts[static_cast<int>(Rules::DropResult::None)];
}
BENCHMARK(BM_Preview)->ArgName("fill")->Arg(66)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
