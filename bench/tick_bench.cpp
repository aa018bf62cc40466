// SPDX-License-Identifier: MIT
// The tick pass: many tickables spread over groups, ticked as the manager's frame step ticks them.
// Reports allocations per pass (expected 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_count.h"
#include "core/tick/tick_manager.h"
#include "platform/scene.h"

namespace {

namespace KT = Korvane::Core::Runtime::TickManager;

// The smallest tickable that still does observable work: it adds up the time steps it is given.
// Its list index is only stored and handed back, and stays -1 until SetListIndex is called.
class Counter final : public KT::ITickable {
 public:
  explicit Counter(std::int32_t id) : id_(id) {}
  std::int32_t GetId() override { return id_; }
  void OnTickableEnabled() override {}
  void OnTickableDisabled() override {}
  void OnTickableUpdated(float dt) override { total += dt; }
  void SetListIndex(int index) override { index_ = index; }
  int GetListIndex() override { return index_; }
  float total = 0;

 private:
  std::int32_t id_;
  int index_ = -1;
};

void BM_TickPass(benchmark::State& state) {
  Engine::Scene::Clear();
  const int count = static_cast<int>(state.range(0));
  const int groups = static_cast<int>(state.range(1));
  auto* manager = Engine::GameObject::Create("UpdateManager")->AddComponent<KT::TickManager>();
  std::vector<std::unique_ptr<Counter>> tickables;
  for (int i = 0; i < count; ++i) {
    // Ids repeat every groups tickables: 1000 over 10 groups puts 100 under each id, and 1000 over
    // 1000 gives each its own.
    tickables.push_back(std::make_unique<Counter>(i % groups));
    // The manager is handed a raw pointer while the vector keeps ownership. Holding unique_ptrs
    // keeps each address valid when the vector grows.
    manager->AddTickable(tickables.back().get());
  }
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) manager->Tick(1.0f / 60);
  state.counters["allocs_per_pass"] = benchmark::Counter(
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
  benchmark::DoNotOptimize(tickables.front()->total);
  // Clears the scene that holds the manager while the tickables are still alive, since they are
  // destroyed only when the function returns.
  Engine::Scene::Clear();
}
BENCHMARK(BM_TickPass)->Args({100, 1})->Args({1000, 10})->Args({1000, 1000});

}  // namespace
