// SPDX-License-Identifier: MIT
// How the real game scene's costs grow with the board: loading a board, restarting it from the
// pools, a headless frame of a turning board, a drawn frame of it and clearing the scene, at 8,
// 16, 32, 64 and 128 tiles per side. Each reports the time per iteration, heap allocations
// (operator new) per iteration and the number of gears, so that costs per gear can be compared
// across sizes: a cost that grows only with the work stays flat per gear.
//
// The board: FourDir pieces everywhere with a Start in the top-left corner, and an End in the
// opposite corner that is kept apart by two-wheel pieces (no socket faces it), so every gear but
// the End turns and the level is not won (no fireworks or result panel in the measurement).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/game_scene.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/board.h"

namespace {

Rules::Board TurningBoard(int n) {
  Rules::Board board(n, n);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      GearType g = GearType::FourDir;
      if (x == 0 && y == 0) g = GearType::Start;
      if (x == n - 1 && y == n - 1) g = GearType::End;
      if (x == n - 1 && y == n - 2) g = GearType::StartghtH;  // above the End: no Down socket
      if (x == n - 2 && y == n - 1) g = GearType::StraightV;  // left of the End: no Right socket
      board.SetPiece({x, y}, g);
    }
  return board;
}

const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "cogsong_bench_board";

// Reads the game's data (templates, pooler, colours, ...) for an n x n board: what a run of the
// game does before its scene (the board made in code). Scene::Clear destroys the templates, so this follows every clear.
App::GameData LoadData(int n) {
  Engine::Log::SetEcho(false);
  std::filesystem::create_directories(kDir);
  Engine::PlayerPrefs::Open((kDir / "data").string());
  App::GameData data;
  // Made in code rather than read from a file: the largest size is past what the level loader
  // accepts, and the engine's costs are what is measured here.
  data.levels = std::make_shared<LevelDatabase>();
  data.levels->levels.push_back(std::make_shared<LevelData>(LevelData::FromBoard(TurningBoard(n))));
  App::LoadGameData(data);
  return data;
}

// The real game scene, headless, on an n x n board; its first frame has run.
GameController* StartGame(int n) {
  Engine::Scene::Clear();
  Engine::Time::Reset();
  Engine::Screen::Set(540, 960, 160);
  App::RegisterGameScene(LoadData(n));
  // A player who has made a move before: level 1's first-time hint (a search at every start of
  // level 1 until then) is no part of building a board.
  Engine::PlayerPrefs::SetInt("first_hint", 1);
  Engine::Scene::Load("Game");
  Engine::Frame::drawEnabled(false);
  Engine::Frame::Run(1.0f / 60.0f);
  return GameController::Instance();
}

void StopGame() {
  Engine::Rendering::Uninstall();
  Engine::Scene::Clear();
  Engine::Frame::ClearHooks();
}

void Report(benchmark::State& state, std::uint64_t allocations, double gears) {
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["gears"] = gears;
}

// The measured time per iteration and gear: what stays flat across sizes when a cost follows
// the board.
void PerGear(benchmark::State& state, double gears) {
  state.counters["per_gear"] =
      benchmark::Counter(gears, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Building a board from nothing: the scene load and the first frame, which starts the level.
void BM_LoadBoard(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::uint64_t allocations = 0;
  double gears = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Scene::Clear();
    Engine::Time::Reset();
    App::RegisterGameScene(LoadData(n));
    Engine::Frame::drawEnabled(false);
    const std::uint64_t before = Bench::AllocationCount();
    state.ResumeTiming();
    Engine::Scene::Load("Game");
    Engine::Frame::Run(1.0f / 60.0f);
    state.PauseTiming();
    allocations += Bench::AllocationCount() - before;
    gears = static_cast<double>(GameController::Instance()->gearList.size());
    state.ResumeTiming();
  }
  Report(state, allocations, gears);
  StopGame();
}

// Tearing the board down and building it again from the pools (RestartGame), once warm.
void BM_RestartGame(benchmark::State& state) {
  GameController* gc = StartGame(static_cast<int>(state.range(0)));
  for (int i = 0; i < 3; ++i) {
    gc->RestartGame();  // every pool now holds what a build needs
    Engine::Frame::Run(1.0f / 60.0f);
  }
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = Bench::AllocationCount();
    gc->RestartGame();
    allocations += Bench::AllocationCount() - before;
    // The frame that plays the restart's outcome is not part of the restart.
    state.PauseTiming();
    Engine::Frame::Run(1.0f / 60.0f);
    state.ResumeTiming();
  }
  Report(state, allocations, static_cast<double>(gc->gearList.size()));
  PerGear(state, static_cast<double>(gc->gearList.size()));
  StopGame();
}

// One headless frame (no drawing) while every wheel turns.
void BM_HeadlessFrame(benchmark::State& state) {
  GameController* gc = StartGame(static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) Engine::Frame::Run(1.0f / 60.0f);  // the wheels are turning now
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) Engine::Frame::Run(1.0f / 60.0f);
  Report(state, Bench::AllocationCount() - before, static_cast<double>(gc->gearList.size()));
  StopGame();
}

// One frame drawn into the 540 x 960 target while every wheel turns (the kept pictures warm:
// two whole turns of the slowest wheel ran before).
void BM_DrawFrame(benchmark::State& state) {
  GameController* gc = StartGame(static_cast<int>(state.range(0)));
  Engine::Frame::drawEnabled(true);
  Engine::Rendering::SetPresenter([](const Engine::Rendering::PixelBuffer& p, std::span<const Engine::PixelRect>) {
    benchmark::DoNotOptimize(p.data);
  });
  for (int i = 0; i < 430; ++i) Engine::Frame::Run(1.0f / 60.0f);
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) Engine::Frame::Run(1.0f / 60.0f);
  Report(state, Bench::AllocationCount() - before, static_cast<double>(gc->gearList.size()));
  state.counters["picture_MB"] = static_cast<double>(Engine::Rendering::pictureCacheBytes()) / (1 << 20);
  StopGame();
}

// One frame of what the window does, into the 540 x 960 target, with the changed rectangles
// copied out as the window copies them into its pixels: `turning` 0 is the first shipped level
// (only its Start turns: the window at rest), 1 the 8 x 8 board whose gears all turn. The
// counters say how many frames painted something and the share of the picture painted.
void BM_WindowFrame(benchmark::State& state) {
  const bool turning = state.range(0) != 0;
  Engine::Scene::Clear();
  Engine::Time::Reset();
  Engine::Screen::Set(540, 960, 160);
  App::GameData data = LoadData(8);
  if (!turning) data.levels->levels[0] = LevelFiles::LoadLevel(Engine::Assets::Path("levels/001.json"));
  App::RegisterGameScene(data);
  // The 8 x 8 board is played as by a player who has made a move before (its first-time hint
  // would search the whole board on a worker through the measure); level 1 shows its hint.
  Engine::PlayerPrefs::SetInt("first_hint", turning ? 1 : 0);
  Engine::Scene::Load("Game");
  Engine::Frame::drawEnabled(true);
  std::vector<std::uint32_t> window(540u * 960u);
  std::int64_t painted = 0;
  Engine::Rendering::SetPresenter([&](const Engine::Rendering::PixelBuffer& p, std::span<const Engine::PixelRect> changed) {
    for (const Engine::PixelRect& r : changed) {
      painted += r.area();
      for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(&window[static_cast<std::size_t>(y) * 540 + static_cast<std::size_t>(r.x0)],
                    p.data + static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(r.x0) * 4,
                    static_cast<std::size_t>(r.width()) * 4);
    }
  });
  for (int i = 0; i < 430; ++i) Engine::Frame::Run(1.0f / 60.0f);  // the pictures warm
  painted = 0;
  const std::int64_t drawnBefore = Engine::Rendering::drawnPictures();
  const std::uint64_t before = Bench::AllocationCount();
  for (auto _ : state) Engine::Frame::Run(1.0f / 60.0f);
  Report(state, Bench::AllocationCount() - before, static_cast<double>(GameController::Instance()->gearList.size()));
  const double frames = static_cast<double>(state.iterations());
  state.counters["drawn_share"] = static_cast<double>(Engine::Rendering::drawnPictures() - drawnBefore) / frames;
  state.counters["painted_share"] = static_cast<double>(painted) / frames / (540.0 * 960.0);
  StopGame();
}

// Destroying the whole scene of a built board (what quitting does after the quit notices).
void BM_SceneClear(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double gears = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gears = static_cast<double>(StartGame(n)->gearList.size());
    const std::uint64_t before = Bench::AllocationCount();
    state.ResumeTiming();
    Engine::Scene::Clear();
    state.PauseTiming();
    allocations += Bench::AllocationCount() - before;
    state.ResumeTiming();
  }
  Report(state, allocations, gears);
  PerGear(state, gears);
  StopGame();
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {8, 16, 32, 64, 128}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_LoadBoard)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_RestartGame)->Apply(Sizes);
BENCHMARK(BM_HeadlessFrame)->Apply(Sizes);
BENCHMARK(BM_DrawFrame)->Apply(Sizes);
// Clears of a small board take well under a millisecond: enough of them to measure, and as few
// of the large ones as give a steady figure (each clear needs a board built first, untimed).
BENCHMARK(BM_SceneClear)->Arg(8)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneClear)->Arg(16)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneClear)->Arg(32)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneClear)->Arg(64)->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneClear)->Arg(128)->Iterations(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrame)->ArgName("turning")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
