// SPDX-License-Identifier: MIT
// Builds the game's one scene from the loaded data.
#pragma once
#include <memory>
#include <optional>

#include "puzzle/level_data.h"

class ObjectPooler;
class SpriteCollection;
class GameConfiguration;
struct MusicBoxData;
struct FireworksData;
class SoundData;

namespace App {

struct GameData {
  std::shared_ptr<LevelDatabase> levels;
  std::shared_ptr<ObjectPooler> pooler;
  std::shared_ptr<SpriteCollection> colors;
  std::shared_ptr<GameConfiguration> config;
  std::shared_ptr<MusicBoxData> musicBox;
  std::shared_ptr<FireworksData> fireworks;
  // Sound sets: effects and music.
  std::shared_ptr<SoundData> effectSounds;
  std::shared_ptr<SoundData> music;
  // What the run opens on, from the command line: the level of a share code (its par set, played
  // first, --code), or the level editor (--edit), on a copy of a board when one is given.
  std::shared_ptr<LevelData> codeLevel;
  bool edit = false;
  std::optional<Rules::Board> editBoard;
};

// Registers the template readers of every component the game's templates use: shapes, the
// board's (tiles, gears), the effects' and the particles'. Safe to call twice.
void RegisterComponentReaders();

// Reads every data file the game needs (templates, pooler, colours, rotation offsets, music box
// and fireworks) besides
// the levels, and checks the levels against the templates; throws DataError.
void LoadGameData(GameData& data);

// Registers the scene "Game" (build it with Engine::Scene::Load("Game")) and the template
// "SoundController" the scene makes its sound controller from.
void RegisterGameScene(const GameData& data);

}  // namespace App
