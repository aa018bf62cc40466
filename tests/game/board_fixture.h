// SPDX-License-Identifier: MIT
// Builds the real game scene headless on a level given as JSON text, for the board tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_scene.h"
#include "platform/frame.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"

class BoardFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("cogsong_board_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::PlayerPrefs::Open((dir / "data").string());
  }
  void TearDown() override {
    Engine::Scene::Clear();
    Engine::PlayerPrefs::Reset();
    std::filesystem::remove_all(dir);
  }

  // Levels as JSON texts; the first is played. Runs the first frame (the level starts before it).
  GameController* Play(const std::vector<std::string>& levels, int frames = 1) {
    auto db = std::make_shared<LevelDatabase>();
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto path = dir / ("level" + std::to_string(i) + ".json");
      std::ofstream(path) << levels[i];
      db->levels.push_back(LevelFiles::LoadLevel(path.string()));
    }
    App::GameData data;
    data.levels = db;
    App::LoadGameData(data);
    App::RegisterGameScene(data);
    Engine::Scene::Load("Game");
    for (int i = 0; i < frames; ++i) Engine::Frame::Run(1.0f / 60.0f);
    return GameController::Instance();
  }
  GameController* Play(const std::string& level, int frames = 1) { return Play(std::vector<std::string>{level}, frames); }

  static Gear* GearAt(GameController* gc, int x, int y) { return gc->Grid(x, y)->curGear.get(); }
};

// A level of one row or more, gears given column by column as in the file format.
std::string LevelJson(int w, int h, const std::vector<std::vector<int>>& gears, const std::vector<std::vector<int>>& tiles = {});
