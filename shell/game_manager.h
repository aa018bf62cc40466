// SPDX-License-Identifier: MIT
// The game's central object: holds the designers' data assets, the saved player profile and the
// process manager, selects the level to play, and saves progress on pause and quit. It hands the
// board its data as PuzzleServices (the scene builder gives it to the level controller).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/process/process_manager.h"
#include "core/singleton/singleton.h"
#include "puzzle/level_data.h"
#include "puzzle/puzzle_services.h"
#include "shell/player_profile.h"

class GameConfiguration;
class ObjectPooler;
class SpriteCollection;

class GameManager : public Korvane::Core::Runtime::Singleton::Singleton<GameManager>, public PuzzleServices {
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
  // A level from a share code to play first instead of the database's (the run's --code); its
  // par is set.
  std::shared_ptr<LevelData> startLevel;

  ::PlayerProfile* PlayerProfile() const { return playerProfile_.get(); }
  ProcessManagerType* ProcessManager() const { return processManager_.get(); }

  void Init() override;
  void SetLevel();
  void NextLevel();
  void PreviousLevel();
  // Level number `levelNumber` (at least 1) becomes the one to play (the level list).
  void SetLevelNumber(int levelNumber);

  // Where the level being played comes from: the database (GameLevel), or outside it; Edit is
  // the level editor's board being made (nothing is played, nothing is recorded).
  enum class Source : std::uint8_t { Database, Mine, Code, Daily, Test, Edit };
  // A level from outside the database becomes the one to play (the caller rebuilds the board):
  // one of the player's own, one opened from a code, the daily board, or the editor's test of
  // the level being made. `title` is what the level label shows, `bestKey` the store's key of
  // its best (PlayerProfile::OutsideBestKey, DailyBestKey; empty for a test, which records
  // nothing). GameLevel stays as it was: SetLevel, NextLevel and PreviousLevel go back to the
  // database (a win's "continue" so returns to the level the player was at).
  void PlayOutside(std::shared_ptr<LevelData> level, Source source, std::string title, std::string bestKey);
  Source CurrentSource() const { return source_; }
  bool PlaysOutside() const { return source_ != Source::Database; }
  const std::string& OutsideTitle() const { return outsideTitle_; }
  const std::string& OutsideBestKey() const { return outsideBestKey_; }

  void Update() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
  // While enabled, a won level is recorded in the profile (best moves, gold).
  void OnEnable() override;
  void OnDisable() override;

  // Whether generated boards follow the database's last level (its "endless" flag; the ending
  // card says so): SetLevel then picks them (LevelDatabase::GetLevel, EndlessLevel).
  bool EndlessAfterLast() const { return levelDatabase && levelDatabase->endless; }
  // The level being played as the n-th level of the database (1-based), 0 when it is none of
  // them (no level, or one the database does not list).
  int CurrentLevelNumberInDatabase() const;
  // The last win recorded: which level, in how many moves, its par and what it brought.
  struct LastWin {
    int levelInDatabase = 0;
    int moves = 0;
    std::optional<int> par;
    ::PlayerProfile::WinReward reward;
  };
  const std::optional<LastWin>& LastWinRecorded() const { return lastWin_; }

  bool firstTimePending() const { return firstTIme; }

  // PuzzleServices: CurrentLevel, Pooler, GameConfig and SpriteCollection.
  const LevelData& CurrentLevelData() const override { return *CurrentLevel; }
  ObjectPooler& BoardPooler() const override { return *Pooler; }
  // Without tables, empty ones: a drive that needs an offset then fails as a missing pair does.
  const GameConfiguration& RotationOffsets() const override;
  const ::SpriteCollection& Colors() const override { return *SpriteCollection; }

 private:
  void SetupApplication();
  void OnLevelWon(const LevelWonEvent& e);

  std::unique_ptr<::PlayerProfile> playerProfile_;
  std::unique_ptr<ProcessManagerType> processManager_;
  bool firstTIme;
  std::optional<LastWin> lastWin_;
  Source source_ = Source::Database;
  std::string outsideTitle_;
  std::string outsideBestKey_;
};
