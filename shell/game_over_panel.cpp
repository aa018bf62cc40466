// SPDX-License-Identifier: MIT
#include "shell/game_over_panel.h"

#include <algorithm>

#include "platform/words.h"

#include "core/events/event_manager.h"
#include "core/utils/wait_utils.h"
#include "puzzle/game_controller.h"
#include "shell/game_commands.h"
#include "shell/game_manager.h"
#include "shell/main_panel_ui.h"
#include "shell/ui_main_manager.h"

using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;
using Korvane::Core::Runtime::Utils::WaitUtils;

// Presents the outcome of a level after a delay and moves the game on when tapped. WaitToShow
// starts a coroutine that ends in SetInfo; ShowNow takes the same step early, and Cancel drops
// both the wait and the panel. The handle waiting_ doubles as the sign that a wait is on, so each
// path that ends a wait empties or replaces it.
void GameOverPanel::OnEnable() {
  EventManager::Instance().AddListener(EventDelegate<BoardChangedEvent>(this, &GameOverPanel::OnBoardChanged));
}

void GameOverPanel::OnDisable() {
  EventManager::Instance().RemoveListener(EventDelegate<BoardChangedEvent>(this, &GameOverPanel::OnBoardChanged));
}

void GameOverPanel::OnBoardChanged(const BoardChangedEvent& e) {
  // Other reasons, such as a move, leave the wait and the panel alone.
  if (e.reason == BoardChangedEvent::Reason::LevelStart) Cancel();
}

void GameOverPanel::WaitToShow(bool isWin) {
  // Only one wait runs at a time: a second call starts the five seconds afresh with the newer
  // outcome.
  if (waiting_) StopCoroutine(waiting_);
  waitingWin_ = isWin;
  waiting_ = StartCoroutine(CoWaitToShow(isWin));
}

Engine::Routine GameOverPanel::CoWaitToShow(bool isWin) {
  co_await WaitUtils::Wait5Secs;
  // Emptied before the panel is filled, so IsWaiting is already false and a later Cancel has no
  // finished coroutine to stop.
  waiting_ = {};
  SetInfo(isWin);
}

bool GameOverPanel::ShowNow() {
  if (!waiting_) return false;
  // Without this the coroutine would fill and show the panel a second time.
  StopCoroutine(waiting_);
  waiting_ = {};
  SetInfo(waitingWin_);
  return true;
}

void GameOverPanel::Cancel() {
  if (waiting_) StopCoroutine(waiting_);
  waiting_ = {};
  if (IsVisible()) Hide();
}

void GameOverPanel::SetInfo(bool _isWin) {
  isWin = _isWin;
  // The level this panel is about, before its tap builds another (which may be won at once).
  const GameManager* gm = GameManager::Instance();
  shownLevel_ = gm && gm->LastWinRecorded() ? gm->LastWinRecorded()->levelInDatabase : 0;
  titleTxt1->text(isWin ? Tr("Yahoooo!") : Tr("Oops!"));
  titleTxt2->text(isWin ? Tr("Level Completed") : Tr("Level Failed"));
  titleBgEff->effectMode(isWin ? Engine::EffectMode::None : Engine::EffectMode::Grayscale);
  continueTxt->text(isWin ? Tr("Tap to Continue!") : Tr("Try Again!"));
  if (rewardTxt) rewardTxt->text(isWin && gm && gm->LastWinRecorded() ? RewardText(*gm->LastWinRecorded()) : std::string());
  Show();
}

void GameOverPanel::NextLevel() {
  Hide();
  // A test of the editor's level goes back to the editor.
  if (GameCommands::BackToEditor()) return;
  if (isWin) {
    // Must precede RestartGame, so that the rebuilt board is the new level; after a loss it is
    // skipped and the same level returns.
    GameManager::Instance()->NextLevel();
    UIMainManager::Instance()->mainUIPanel->SetLevelInfo();
  }
  GameController::Instance()->RestartGame();
  if (isWin) UIMainManager::Instance()->CheckShowEnding(shownLevel_);
}

std::string GameOverPanel::RewardText(const GameManager::LastWin& w) {
  using Engine::Words::Fill;
  // Clamped because a negative count would turn into a huge unsigned number when the plural form
  // is chosen.
  const unsigned long moves = static_cast<unsigned long>(std::max(0, w.moves));
  std::string s = Fill(TrN("{n} move", "{n} moves", moves), {{"n", std::to_string(w.moves)}});
  // TRANSLATORS: after "12 moves" on the result card; the level's par, the fewest moves it takes.
  if (w.par) s += Fill(Tr(" (par {par})"), {{"par", std::to_string(*w.par)}});
  // Gold takes precedence over the best. Five moves with par 3, no gold and a best of 3 read "5
  // moves (par 3) · best 3"; with a best of 5 nothing is added.
  if (w.reward.gold > 0)
    s += Fill(Tr(" \u00b7 +{gold} gold"), {{"gold", std::to_string(w.reward.gold)}});
  else if (w.reward.best && *w.reward.best < w.moves)
    s += Fill(Tr(" \u00b7 best {best}"), {{"best", std::to_string(*w.reward.best)}});
  return s;
}
