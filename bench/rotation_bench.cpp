// SPDX-License-Identifier: MIT
// The cost of one rotation check on an N x N board full of FourDir gears (a Start at (0, 0), an
// End at (N - 1, N - 1)): time, time per gear and heap allocations per check, for the level
// controller's check on the scene (the rule, and its result copied onto every gear) and for the
// plain walk the rule's linear walk replaces (which queues a gear once per shortest route, so it
// is only run on small boards). The rule alone: check_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "alloc_count.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "tests/game/board_rig.h"
#include "tests/rules/plain_walk.h"

namespace {

using namespace Engine;

std::shared_ptr<LevelData> FullBoard(int n) {
  std::vector<BoardRig::Piece> pieces;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) pieces.push_back({x, y, GearType::FourDir});
  pieces.front().type = GearType::Start;
  pieces.back().type = GearType::End;
  return BoardRig::Level(n, n, pieces);
}

// A routine of the playback's shape, to tell its start's allocations from the check's own.
class RoutineProbe : public Component {
  ENGINE_COMPONENT(RoutineProbe)
 public:
  RoutineProbe() = default;
  Routine Wait() { co_await WaitForEndOfFrame{}; }
};

void Fresh() {
  Scene::Clear();
  Time::Reset();
  PlayerPrefs::Reset();
}

void BM_DoCheckRotateGear(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fresh();
  LogCapture quiet;
  {
    BoardRig rig;
    rig.Build(FullBoard(n));
    Frame::Run(1.0f / 60);
    GameController& gc = *rig.gc;
    // The first check on a board may grow the working storage; measure the ones after it.
    gc.DoCheckRotateGear();
    Routines::StepEndOfFrame();

    const std::uint64_t before = Bench::AllocationCount();
    gc.DoCheckRotateGear();
    const std::uint64_t perCheck = Bench::AllocationCount() - before;
    Routines::StepEndOfFrame();

    RoutineProbe* probe = GameObject::Create("probe")->AddComponent<RoutineProbe>();
    const std::uint64_t beforeRoutine = Bench::AllocationCount();
    probe->StartCoroutine(probe->Wait());
    const std::uint64_t perRoutine = Bench::AllocationCount() - beforeRoutine;
    Routines::StepEndOfFrame();

    int sinceDrain = 0;
    for (auto _ : state) {
      gc.DoCheckRotateGear();
      if (++sinceDrain == 256) {
        // Each check leaves a playback routine waiting for the end of the frame.
        state.PauseTiming();
        Routines::StepEndOfFrame();
        sinceDrain = 0;
        state.ResumeTiming();
      }
    }
    Routines::StepEndOfFrame();
    state.counters["gears"] = n * n;
    state.counters["allocs_per_check"] = static_cast<double>(perCheck);
    state.counters["allocs_routine_start"] = static_cast<double>(perRoutine);
    state.counters["time_per_gear"] =
        benchmark::Counter(static_cast<double>(n * n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["connected_end"] = gc.CategoryList(GearCategory::End).front()->IsConnectedToSource() ? 1 : 0;
  }
  Fresh();
}
BENCHMARK(BM_DoCheckRotateGear)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_ReferenceRotateWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto config = BoardRig::ShippedConfig();
  const Rules::Board board = FullBoard(n)->ToBoard();
  PlainWalk walk(board, *config);
  const std::vector<Rules::Euler> wheels{{0, 0, 12.5f}};
  walk.Run(wheels);
  const std::uint64_t before = Bench::AllocationCount();
  const std::uint64_t dequeuesBefore = walk.dequeues;
  walk.Run(wheels);
  const std::uint64_t perCheck = Bench::AllocationCount() - before;
  const std::uint64_t dequeues = walk.dequeues - dequeuesBefore;
  for (auto _ : state) benchmark::DoNotOptimize(walk.Run(wheels));
  state.counters["gears"] = n * n;
  state.counters["dequeues_per_check"] = static_cast<double>(dequeues);
  state.counters["allocs_per_check"] = static_cast<double>(perCheck);
  state.counters["time_per_gear"] =
      benchmark::Counter(static_cast<double>(n * n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferenceRotateWalk)->Arg(8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
