// Builds the game's one scene from the loaded data.
#pragma once
#include <memory>

#include "puzzle/level_data.h"

namespace App {

struct GameData {
  std::shared_ptr<LevelDatabase> levels;
};

// Registers the scene "Game" (build it with Engine::Scene::Load("Game")).
void RegisterGameScene(const GameData& data);

}  // namespace App
