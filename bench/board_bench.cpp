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
#include "puzzle/gear.h"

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

std::string FourDirLevel(int n) {
  // FourDir everywhere with a Start in the corner: no jam (the grid's cycles are even), so
  // every wheel turns.
  std::string gears = "[", tiles = "[";
  for (int x = 0; x < n; ++x) {
    gears += x ? ", [" : "[";
    tiles += x ? ", [" : "[";
    for (int y = 0; y < n; ++y) {
      gears += (y ? ", " : "") + std::string(x == 0 && y == 0 ? "1" : "3");
      tiles += y ? ", 0" : "0";
    }
    gears += "]";
    tiles += "]";
  }
  return "{\"size\": {\"x\": " + std::to_string(n) + ", \"y\": " + std::to_string(n) + "}, \"Tiles\": " + tiles +
         "], \"Gears\": " + gears + "]}";
}

const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "cogsong_bench_board";

// The real game scene, headless, on one level; its first frame has run.
GameController* StartGame(const std::string& levelText) {
  Engine::Log::SetEcho(false);
  std::filesystem::create_directories(kDir);
  std::ofstream(kDir / "level.json") << levelText;
  Engine::PlayerPrefs::Open((kDir / "data").string());
  App::GameData data;
  data.levels = LevelFiles::SingleLevelDatabase((kDir / "level.json").string());
  App::LoadGameData(data);
  App::RegisterGameScene(data);
  Engine::Scene::Load("Game");
  Engine::Frame::drawEnabled(false);
  Engine::Frame::Run(1.0f / 60.0f);
  return GameController::Instance();
}

void StopGame() {
  Engine::Scene::Clear();
  Engine::PlayerPrefs::Reset();
  std::filesystem::remove_all(kDir);
  Engine::Log::SetEcho(true);
}

void BM_RestartGame(benchmark::State& state) {
  GameController* gc = StartGame(FullLevel(8));
  for (int i = 0; i < 5; ++i) gc->RestartGame();  // every pool now holds what a build needs

  const std::uint64_t before = Bench::AllocationCount();
  std::uint64_t outside = 0;
  for (auto _ : state) {
    gc->RestartGame();
    benchmark::ClobberMemory();
    // The frame that plays the restart's outcome is not part of the restart.
    state.PauseTiming();
    const std::uint64_t frameStart = Bench::AllocationCount();
    Engine::Frame::Run(1.0f / 60.0f);
    outside += Bench::AllocationCount() - frameStart;
    state.ResumeTiming();
  }
  state.counters["allocs_per_restart"] =
      static_cast<double>(Bench::AllocationCount() - before - outside) / static_cast<double>(state.iterations());
  state.counters["gears"] = static_cast<double>(gc->gearList.size());
  StopGame();
}
BENCHMARK(BM_RestartGame)->Unit(benchmark::kMicrosecond);

// One headless frame (no drawing) of an 8 x 8 board whose 64 gears all turn.
void BM_HeadlessFrameTurningBoard(benchmark::State& state) {
  GameController* gc = StartGame(FourDirLevel(8));
  for (int i = 0; i < 30; ++i) Engine::Frame::Run(1.0f / 60.0f);  // the wheels are turning now
  int turning = 0;
  for (auto& g : gc->gearList) turning += g->gearState() == GearState::Rotate;
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) Engine::Frame::Run(1.0f / 60.0f);
  state.counters["allocs_per_frame"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["turning"] = turning;
  StopGame();
}
BENCHMARK(BM_HeadlessFrameTurningBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
