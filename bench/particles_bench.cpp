// SPDX-License-Identifier: MIT
// The per-frame cost of playing particle emitters: a firework family (rockets that burst into
// sparks on death) in a steady state, stepped and drawn as the frame does it. Reports
// allocations per frame (expected 0) and the live particle count.
#include <benchmark/benchmark.h>

#include <string_view>

#include "alloc_count.h"
#include "platform/canvas.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace {

using namespace Engine;

// Paints nothing: measures the emitter's own drawing work.
class NullCanvas : public Canvas {
 public:
  void Save() override {}
  void Restore() override {}
  void Translate(float, float) override {}
  void Rotate(float) override {}
  void Scale(float, float) override {}
  void BeginPath() override {}
  void MoveTo(float, float) override {}
  void LineTo(float, float) override {}
  void Arc(float, float, float, float, float) override {}
  void ClosePath() override {}
  void Fill(const ColorRGBA&) override {}
  void FillPreserve(const ColorRGBA&) override {}
  void Stroke(const ColorRGBA&, float) override {}
  void StrokePreserve(const ColorRGBA&, float) override {}
  void FillLinear(float, float, const ColorRGBA&, float, float, const ColorRGBA&) override {}
  void FillRadial(float, float, float, const ColorRGBA&, float, const ColorRGBA&) override {}
  void DrawText(std::string_view, float, float, const TextStyle&, const ColorRGBA&) override {}
  TextExtent MeasureText(std::string_view, const TextStyle&) override { return {}; }
};

void BM_FireworkStepAndDraw(benchmark::State& state) {
  Scene::Clear();
  // A fixed seed gives each run the same random sequence, so results at one rate can be compared
  // between runs.
  Random::InitState(1);
  const int rate = static_cast<int>(state.range(0));
  GameObject* go = GameObject::Create("firework");
  auto* rockets = go->AddComponent<ParticleSystem>();
  rockets->simulationSpace = ParticleSimulationSpace::World;
  rockets->loop = true;
  // Rockets live 0.4 to 0.8 s, so at this rate at most about 0.8 * rate are alive at once. For 100
  // a second that is 80, below the cap of 100 set by maxParticles, so the cap does not hold back
  // emission.
  rockets->rateOverTime = static_cast<float>(rate);
  rockets->startLifetime = {0.4f, 0.8f};
  rockets->startSpeed = {3, 6};
  rockets->gravity = {0, -4, 0};
  rockets->maxParticles = rate;
  GameObject* sparkObject = GameObject::Create("sparks");
  sparkObject->transform()->SetParent(go->transform(), false);
  auto* sparks = sparkObject->AddComponent<ParticleSystem>();
  // The sparks do not start by themselves: they are fed by the rockets' deaths through
  // subEmitterOnDeath below.
  sparks->playOnAwake = false;
  sparks->simulationSpace = ParticleSimulationSpace::World;
  sparks->shape = ParticleShape::Point;
  sparks->startSpeed = {1, 2};
  sparks->startLifetime = 0.6f;
  sparks->drag = 1.0f;
  sparks->colorOverLifetimeEnd = {1, 1, 1, 0};
  // At the steady state about rate rockets die each second, each leaving 12 sparks that live 0.6
  // s. For a rate of 20 that is 20 * 12 * 0.6 = 144 live sparks, under the cap of 240.
  sparks->maxParticles = rate * 12;
  rockets->subEmitterOnDeath = sparks;
  rockets->subEmitterCount = 12;
  NullCanvas canvas;
  // The longest chain from a rocket's birth to its last spark's end is 0.8 + 0.6 = 1.4 s, so 120
  // steps of 1/60 s outlast it and the live count has levelled off before timing starts.
  for (int i = 0; i < 120; ++i) {  // two seconds: a steady state
    rockets->Step(1.0f / 60);
    sparks->Step(1.0f / 60);
  }
  // Read after the warm-up, so whatever the emitters allocate while filling up is not charged to
  // the measured frames.
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) {
    rockets->Step(1.0f / 60);
    sparks->Step(1.0f / 60);
    rockets->Draw(canvas);
    sparks->Draw(canvas);
  }
  // The total is divided by the iterations, so a value between 0 and 1 means that some frames
  // allocated and others did not.
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
  // A single sample taken after the last frame, not an average. It must be read before
  // Scene::Clear, while the emitters still exist.
  state.counters["particles"] = rockets->particleCount() + sparks->particleCount();
  Scene::Clear();
}
BENCHMARK(BM_FireworkStepAndDraw)->Arg(20)->Arg(100)->Arg(400);

}  // namespace
