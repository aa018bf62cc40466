// SPDX-License-Identifier: MIT
// A process-manager pass over running library processes (countdowns, vector interpolations,
// moves by speed), none of which starts or ends during the measured passes. Reports allocations
// per pass (expected 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_count.h"
#include "core/process/count_down_process.h"
#include "core/process/linear_interpolate_process.h"
#include "core/process/process_manager.h"
#include "core/process/vector3_interpolate_process.h"
#include "platform/curve.h"

namespace {

using namespace Korvane::Core::Runtime::Process;

void BM_ProcessLibraryPass(benchmark::State& state) {
  const int each = static_cast<int>(state.range(0));
  ProcessManager manager;
  const Engine::AnimationCurve ease = Engine::AnimationCurve::EaseInOut();
  float sink = 0;
  for (int i = 0; i < each; ++i) {
    auto countdown = std::make_shared<CountDownProcess>(1 << 30, 0);
    countdown->AddTimeUpdateCallback([&sink](std::int32_t v) { sink += static_cast<float>(v); });
    manager.LaunchProcess(countdown);
    auto v = std::make_shared<Vector3InterpolateProcess>();
    v->SetInfo({0, 0, 0}, {1, 2, 3}, 1e9f, 0, &ease, nullptr);
    manager.LaunchProcess(v);
    auto linear = std::make_shared<LinearInterpolateProcess>(0.0f, 1e9f, 1.0f, 0.1f);
    linear->AddTimeUpdateCallback([&sink](float x) { sink += x; });
    manager.LaunchProcess(linear);
  }
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) manager.UpdateProcesses(1.0f / 60);
  state.counters["allocs_per_pass"] = benchmark::Counter(
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
  benchmark::DoNotOptimize(sink);
}
// The manager's list has room for 100 processes; 33 of each kind fill it.
BENCHMARK(BM_ProcessLibraryPass)->Arg(1)->Arg(33);

}  // namespace
