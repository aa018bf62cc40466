#include "shell/game_over_panel.h"

#include "core/utils/wait_utils.h"
#include "puzzle/game_controller.h"
#include "shell/game_manager.h"
#include "shell/main_panel_ui.h"
#include "shell/ui_main_manager.h"

using Korvane::Core::Runtime::Utils::WaitUtils;

void GameOverPanel::WaitToShow(bool isWin) { StartCoroutine(CoWaitToShow(isWin)); }

Engine::Routine GameOverPanel::CoWaitToShow(bool isWin) {
  co_await WaitUtils::Wait5Secs;
  SetInfo(isWin);
}

void GameOverPanel::SetInfo(bool _isWin) {
  isWin = _isWin;
  titleTxt1->text(isWin ? "Yahoooo!" : "Oops!");
  titleTxt2->text(isWin ? "Level Completed" : "Level Failed");
  titleBgEff->effectMode(isWin ? Engine::EffectMode::None : Engine::EffectMode::Grayscale);
  continueTxt->text(isWin ? "Tap to Continue!" : "Try Again!");
  Show();
}

void GameOverPanel::NextLevel() {
  Hide();
  if (isWin) {
    GameManager::Instance()->NextLevel();
    UIMainManager::Instance()->mainUIPanel->SetLevelInfo();
  }
  GameController::Instance()->RestartGame();
}
