// SPDX-License-Identifier: MIT
#include "shell/game_manager.h"

#include <algorithm>
#include <limits>

#include "core/events/event_manager.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/words.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/level_code.h"

using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;

// Chooses which level is played and books what the player achieves on it. Init must run before any
// level selector, because these use the profile without checking that it exists. Each selection
// sets CurrentLevel together with its source, title and best key, so that a later LevelWonEvent is
// booked under the matching entry; building the board is left to the caller. Update drives the
// processes by frame time.
GameManager::GameManager() : firstTIme(true) {}

// A copy carries the designers' data; its profile and processes are made by its own Init.
GameManager::GameManager(const GameManager& other)
    : Singleton(other),
      GameConfig(other.GameConfig),
      Pooler(other.Pooler),
      CurrentLevel(other.CurrentLevel),
      levelDatabase(other.levelDatabase),
      SpriteCollection(other.SpriteCollection),
      startLevel(other.startLevel),
      firstTIme(true) {}

const GameConfiguration& GameManager::RotationOffsets() const {
  // Static because the caller receives a reference, which has to outlive this call.
  static const GameConfiguration kNoTables;
  return GameConfig ? *GameConfig : kNoTables;
}

void GameManager::Init() {
  processManager_ = std::make_unique<ProcessManagerType>();
  playerProfile_ = std::make_unique<::PlayerProfile>();
  // Loaded before a level is chosen, since SetLevel reads GameLevel from the profile.
  playerProfile_->Load();
  SetupApplication();
  if (startLevel)
    PlayOutside(startLevel, Source::Code, Tr("Shared level"), PlayerProfile::OutsideBestKey(Rules::LevelCode(startLevel->ToBoard())));
  else
    SetLevel();
}

void GameManager::OnEnable() { EventManager::Instance().AddListener(EventDelegate<LevelWonEvent>(this, &GameManager::OnLevelWon)); }

void GameManager::OnDisable() {
  EventManager::Instance().RemoveListener(EventDelegate<LevelWonEvent>(this, &GameManager::OnLevelWon));
}

int GameManager::CurrentLevelNumberInDatabase() const {
  if (!levelDatabase || !CurrentLevel) return 0;
  // IndexOf counts from 0, so index 4 gives level 5. The promised 0 for an unlisted level relies
  // on IndexOf answering -1.
  return levelDatabase->IndexOf(CurrentLevel.get()) + 1;
}

void GameManager::OnLevelWon(const LevelWonEvent& e) {
  // Only the registered manager keeps the progress (a surplus copy waits for its removal).
  if (Instance() != this || !playerProfile_) return;
  LastWin w;
  w.levelInDatabase = CurrentLevelNumberInDatabase();
  w.moves = e.moves;
  if (CurrentLevel) w.par = CurrentLevel->par;
  switch (source_) {
    // Database wins are booked by level number, the outside ones below by outsideBestKey_.
    case Source::Database: w.reward = playerProfile_->RecordWin(w.levelInDatabase, w.moves, w.par); break;
    // The day's board pays as a level does, once; the player's own and shared ones never.
    case Source::Daily: w.reward = playerProfile_->RecordWin(outsideBestKey_, w.moves, w.par, true); break;
    case Source::Mine:
    case Source::Code: w.reward = playerProfile_->RecordWin(outsideBestKey_, w.moves, w.par, false); break;
    case Source::Test:
    // Nothing reaches the profile here. The best equals this win's own moves, so the result card
    // finds no lower best to mention.
    case Source::Edit: w.reward.best = w.moves; break;
  }
  // Replaces the previous win; the result panel reads it later, when its texts are filled.
  lastWin_ = w;
}

void GameManager::SetupApplication() {
  auto p = Engine::Application::platform();
  if (p == Engine::RuntimePlatform::Android || p == Engine::RuntimePlatform::IPhonePlayer)
    Engine::Application::targetFrameRate(60);
}

void GameManager::SetLevel() {
  source_ = Source::Database;
  outsideTitle_.clear();
  outsideBestKey_.clear();
  CurrentLevel = levelDatabase->GetLevel(playerProfile_->GameLevel);
}

void GameManager::PlayOutside(std::shared_ptr<LevelData> level, Source source, std::string title, std::string bestKey) {
  CurrentLevel = std::move(level);
  source_ = source;
  outsideTitle_ = std::move(title);
  outsideBestKey_ = std::move(bestKey);
}

void GameManager::NextLevel() {
  // From outside the database: back to the level the player was at.
  if (PlaysOutside()) {
    // GameLevel is not raised: a player at level 7 who finishes a shared board returns to 7, not
    // 8.
    SetLevel();
    return;
  }
  // The level number grows without bound; it stops at the largest 32-bit value instead of
  // wrapping into negative numbers.
  if (playerProfile_->GameLevel < std::numeric_limits<int>::max()) playerProfile_->GameLevel += 1;
  SetLevel();
}

void GameManager::SetLevelNumber(int levelNumber) {
  // Anything below 1 becomes 1, so 0 and -3 both select level 1; there is no upper limit here.
  playerProfile_->GameLevel = std::max(1, levelNumber);
  SetLevel();
}

void GameManager::PreviousLevel() {
  if (PlaysOutside()) {
    SetLevel();
    return;
  }
  // Level 1 is the floor: 2 steps down to 1, while at 1 even CurrentLevel stays as it is.
  if (playerProfile_->GameLevel >= 2) {
    playerProfile_->GameLevel -= 1;
    SetLevel();
  }
}

void GameManager::Update() {
  if (processManager_) processManager_->UpdateProcesses(Engine::Time::deltaTime());
}

void GameManager::OnApplicationPause(bool pause) {
  Engine::Log::Info(std::string("---------------OnApplicationPause = ") + (pause ? "True" : "False"));
  if (pause) {
    if (playerProfile_) playerProfile_->Save();
  } else if (Engine::Application::platform() == Engine::RuntimePlatform::Android && firstTIme) {
    // The first resume on Android is swallowed once per manager, so PauseProcesses(false) is not
    // called for it. A pause arriving earlier leaves the flag set.
    firstTIme = false;
    Engine::Log::Info("---------------OnApplicationPause: First time: pause = False");
    return;
  }
  if (processManager_) processManager_->PauseProcesses(pause);
}

void GameManager::OnApplicationQuit() {
  Engine::Log::Info("---------------OnApplicationQuit");
  if (playerProfile_) playerProfile_->Save();
}
