// Tearing down and rebuilding an 8 x 8 board from the pools (RestartGame), after warm-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "alloc_count.h"
#include "app/game_scene.h"
#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "puzzle/game_controller.h"

namespace {

std::string FullLevel(int n) {
  // Every piece kind, a Start in the corner and an End in the opposite one.
  std::string gears = "[", tiles = "[";
  const int kinds[] = {3, 4, 5, 6, 7, 8, 9, 10};
  for (int x = 0; x < n; ++x) {
    gears += x ? ", [" : "[";
    tiles += x ? ", [" : "[";
    for (int y = 0; y < n; ++y) {
      int g = (x == 0 && y == 0) ? 1 : (x == n - 1 && y == n - 1) ? 2 : kinds[(x * 3 + y) % 8];
      gears += (y ? ", " : "") + std::to_string(g);
      tiles += (y ? ", " : "") + std::string((x + y) % 7 == 3 ? "1" : "0");
    }
    gears += "]";
    tiles += "]";
  }
  return "{\"size\": {\"x\": " + std::to_string(n) + ", \"y\": " + std::to_string(n) + "}, \"Tiles\": " + tiles +
         "], \"Gears\": " + gears + "]}";
}

void BM_RestartGame(benchmark::State& state) {
  Engine::Log::SetEcho(false);
  const auto dir = std::filesystem::temp_directory_path() / "cogsong_bench_board";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "level.json") << FullLevel(8);
  Engine::PlayerPrefs::Open((dir / "data").string());
  App::GameData data;
  data.levels = LevelFiles::SingleLevelDatabase((dir / "level.json").string());
  App::LoadGameData(data);
  App::RegisterGameScene(data);
  Engine::Scene::Load("Game");
  Engine::Frame::Run(1.0f / 60.0f);
  GameController* gc = GameController::Instance();
  for (int i = 0; i < 5; ++i) gc->RestartGame();  // every pool now holds what a build needs

  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) {
    gc->RestartGame();
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_restart"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["gears"] = static_cast<double>(gc->gearList.size());
  Engine::Scene::Clear();
  Engine::PlayerPrefs::Reset();
  std::filesystem::remove_all(dir);
  Engine::Log::SetEcho(true);
}
BENCHMARK(BM_RestartGame)->Unit(benchmark::kMicrosecond);

}  // namespace
