// SPDX-License-Identifier: MIT
// The per-frame cost of running tweens: a board's worth of endless wheel spins, shakes and
// colour fades, stepped as the frame steps them. Reports allocations per step (expected 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_count.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace {

using namespace Engine;

void BM_TweenStep(benchmark::State& state) {
  Scene::Clear();
  const int wheels = static_cast<int>(state.range(0));
  std::vector<Material> materials(static_cast<std::size_t>(wheels));
  for (int i = 0; i < wheels; ++i) {
    Transform* t = GameObject::Create("wheel")->transform();
    t->localEulerAngles({0, 0, static_cast<float>(i)});
    if (i % 3 == 0) {  // a stuck gear: the shake
      Tweens::LocalRotate(t, {0, 0, static_cast<float>(i) + 5}, 0.2f).SetDelay(0.1f).SetLoops(-1);
    } else {
      Tweens::LocalRotate(t, {0, 0, -360}, 100.0f + static_cast<float>(i), RotateMode::LocalAxisAdd)
          .SetEase(Ease::Linear)
          .SetLoops(-1, LoopType::Incremental)
          .SetSpeedBased(true);
    }
    Tweens::Color(&materials[static_cast<std::size_t>(i)], {0.5f, 0.5f, 1, 1}, 1e9f);  // a fade that lasts
  }
  Tweens::Step(1.0f / 60);  // every tween has begun
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) Tweens::Step(1.0f / 60);
  state.counters["allocs_per_step"] = benchmark::Counter(
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.counters["tweens"] = Tweens::ActiveCount();
  Tweens::Clear();
  Scene::Clear();
}
BENCHMARK(BM_TweenStep)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);

// Starting and killing: the slot reuse path of a pick-up (kill the wheel's tweens, fade).
void BM_TweenStartKill(benchmark::State& state) {
  Scene::Clear();
  Transform* t = GameObject::Create("wheel")->transform();
  Material m;
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) {
    Tweens::Kill(t);
    Tweens::LocalRotate(t, {0, 0, -360}, 100, RotateMode::LocalAxisAdd).SetLoops(-1).SetSpeedBased(true);
    Tweens::Color(&m, {1, 0, 0, 1}, 0.2f);
    Tweens::Kill(&m);
  }
  state.counters["allocs_per_iteration"] = benchmark::Counter(
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
  Tweens::Clear();
  Scene::Clear();
}
BENCHMARK(BM_TweenStartKill);

}  // namespace
