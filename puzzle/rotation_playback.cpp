// SPDX-License-Identifier: MIT
// What the level shows after a rotation check, and the end of a level.
#include "core/events/event_manager.h"
#include "core/random/ilist_extensions.h"
#include "core/utils/wait_utils.h"
#include "platform/particles.h"
#include "puzzle/game_settings.h"
#include "puzzle/game_controller.h"
#include "puzzle/gear.h"
#include "puzzle/tile.h"
#include "puzzle/puzzle_services.h"

using Korvane::Core::Runtime::Extensions::IListExtensions;
using Korvane::Core::Runtime::Utils::WaitUtils;

Engine::Routine GameController::CoApplyRotate(bool isStuck) {
  // The check's outcome shows once the frame that ran it has been drawn.
  co_await WaitUtils::WaitForFrame;
  // Whatever board stands now is the one played: a rebuild in the same frame is honoured.
  if (isStuck) {
    musicBox->SetStuck();
    // The gears a drive reaches jam; those no drive reaches keep their idle look.
    for (auto& gear : gearList)
      if (Gear* g = gear.get()) {
        if (g->IsConnectedToSource())
          g->PlayStuck();
        else
          g->ApplyRotate();
      }
    // The jam explained, when the board that stands now is the jammed one.
    if (jamHighlight && LastJam()) jamHighlight->Play(JamDrawing());
  } else {
    musicBox->SetIdle();
    for (auto& gear : gearList)
      if (Gear* g = gear.get()) g->ApplyRotate();
    if (jamHighlight) jamHighlight->Stop();
  }
}

bool GameController::CheckFinishLevel() {
  for (const auto& gear : CategoryList(GearCategory::End))
    if (!gear->IsConnectedToSource()) return false;
  battleState = BattleState::GameOver;
  winEffects_ = StartCoroutine(PlayWinEff());
  // The result panel listens, when the scene has screens (board-only rigs have none).
  levelWonEvent_.moves = Moves();
  Korvane::Core::Runtime::EventManager::EventManager::Instance().Raise(levelWonEvent_);
  return true;
}

void GameController::EndWinEffects() {
  StopCoroutine(winEffects_);
  winEffects_ = {};
  for (const auto& ref : fireworkEffs)
    if (Engine::ParticleSystem* firework = ref.get()) firework->Stop(true, Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

Engine::Routine GameController::PlayWinEff() {
  for (int x = 0; x < gridSize_.x; ++x)
    for (int y = 0; y < gridSize_.y; ++y)
      if (Tile* t = Grid(x, y).get()) t->DoWinEffect();
  musicBox->PlayWinAnim();
  IListExtensions::Shuffle(fireworkEffs);
  co_await WaitUtils::Wait2Secs;
  // Reduced motion: the music box plays its win, the sky stays calm.
  if (GameSettings::ReducedMotion()) co_return;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(fireworkEffs.size()); ++i) {
    co_await WaitUtils::Wait0p1Sec;
    if (Engine::ParticleSystem* firework = fireworkEffs[static_cast<std::size_t>(i)].get()) firework->Play();
  }
}
