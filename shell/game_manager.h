// The game's central object: holds the designers' data assets, the saved player profile and the
// process manager, selects the level to play, and saves progress on pause and quit.
#pragma once
#include <memory>

#include "core/process/process_manager.h"
#include "core/singleton/singleton.h"
#include "puzzle/level_data.h"
#include "shell/player_profile.h"

class GameConfiguration;
class ObjectPooler;
class SpriteCollection;

class GameManager : public Korvane::Core::Runtime::Singleton::Singleton<GameManager> {
  ENGINE_COMPONENT(GameManager)
 public:
  using ProcessManagerType = Korvane::Core::Runtime::Process::ProcessManager;

  GameManager();
  GameManager(const GameManager& other);

  std::shared_ptr<GameConfiguration> GameConfig;
  std::shared_ptr<ObjectPooler> Pooler;
  // The level to build; written only by SetLevel.
  std::shared_ptr<LevelData> CurrentLevel;
  std::shared_ptr<LevelDatabase> levelDatabase;
  std::shared_ptr<::SpriteCollection> SpriteCollection;

  ::PlayerProfile* PlayerProfile() const { return playerProfile_.get(); }
  ProcessManagerType* ProcessManager() const { return processManager_.get(); }

  void Init() override;
  void SetLevel();
  void NextLevel();
  void PreviousLevel();

  void Update() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;

  bool firstTimePending() const { return firstTIme; }

 private:
  void SetupApplication();

  std::unique_ptr<::PlayerProfile> playerProfile_;
  std::unique_ptr<ProcessManagerType> processManager_;
  bool firstTIme;
};
