// SPDX-License-Identifier: MIT
// Cost of drawing one portrait frame (540 x 960) of a full board into the offscreen target.
// Reports operator new calls per frame (expected 0 once warm) and the kept pictures' memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_count.h"

#include "platform/camera.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/shapes.h"

using namespace Engine;

namespace {

void BuildBoard(int columns, int rows) {
  auto* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
  cam->isMain = true;
  for (int x = 0; x < columns; ++x)
    for (int y = 0; y < rows; ++y) {
      const Vec3 pos{(static_cast<float>(x) - (columns - 1) * 0.5f) * 1.1f, (static_cast<float>(y) - (rows - 1) * 0.5f) * 1.1f, 0};
      auto* tile = GameObject::Create("tile");
      tile->transform()->position(pos);
      tile->AddComponent<TileRenderer>()->style = (x + y) % 4 == 0 ? TileStyle::Locked : TileStyle::Normal;
      auto* gear = GameObject::Create("gear");
      gear->transform()->position(pos);
      auto* wheel = gear->AddComponent<WheelRenderer>();
      wheel->radius = 0.42f;
      wheel->sortingOrder = 1;
    }
  GameObject::Create("label")->AddComponent<TextRenderer>()->text = "Level 12";
}

void Begin(benchmark::State& state) {
  Scene::Clear();
  Screen::Set(540, 960, 160);
  const int side = static_cast<int>(state.range(0));
  BuildBoard(side, side);
  state.counters["renderers"] = static_cast<double>(2 * side * side + 1);
}

void End(benchmark::State& state) {
  state.counters["picture_MB"] = static_cast<double>(Rendering::pictureCacheBytes()) / (1 << 20);
  Rendering::Uninstall();
  Scene::Clear();
}

// A still board, pictures warm.
void BM_DrawBoardFrame(benchmark::State& state) {
  Begin(state);
  Rendering::RenderFrameToPixels();  // warm-up: surface, fonts, pictures
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(Rendering::RenderFrameToPixels().data);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
  End(state);
}
BENCHMARK(BM_DrawBoardFrame)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

// Every wheel turning at 100 degrees a second, after one whole turn has warmed the pictures.
void BM_DrawTurningBoard(benchmark::State& state) {
  Begin(state);
  std::vector<Transform*> wheels;
  for (WheelRenderer* w : FindObjectsOfType<WheelRenderer>()) wheels.push_back(w->transform());
  float angle = 0;
  auto step = [&] {
    angle -= 100.0f / 60;
    for (Transform* t : wheels) t->localEulerAngles({0, 0, angle});
    return Rendering::RenderFrameToPixels().data;
  };
  for (int i = 0; i < 220; ++i) step();
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(step());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
  End(state);
}
BENCHMARK(BM_DrawTurningBoard)->Arg(5)->Unit(benchmark::kMillisecond);

// The first frame of a board: every picture recorded (within the per-frame budget).
void BM_DrawBoardColdPictures(benchmark::State& state) {
  Begin(state);
  for (auto _ : state) {
    Rendering::pictureCache(false);  // drops every picture
    Rendering::pictureCache(true);
    benchmark::DoNotOptimize(Rendering::RenderFrameToPixels().data);
  }
  End(state);
}
BENCHMARK(BM_DrawBoardColdPictures)->Arg(5)->Unit(benchmark::kMillisecond);

// Everything drawn from paths every frame (no pictures), for comparison.
void BM_DrawBoardPathsOnly(benchmark::State& state) {
  Begin(state);
  Rendering::pictureCache(false);
  for (auto _ : state) benchmark::DoNotOptimize(Rendering::RenderFrameToPixels().data);
  End(state);
}
BENCHMARK(BM_DrawBoardPathsOnly)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

