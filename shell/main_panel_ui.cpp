#include "shell/main_panel_ui.h"

#include <string>

#include "puzzle/game_controller.h"
#include "shell/game_manager.h"

void MainPanelUI::SetLevelInfo() {
  levelTxt->text("Level " + std::to_string(GameManager::Instance()->PlayerProfile()->GameLevel));
}

void MainPanelUI::NextLevel() {
  GameManager::Instance()->NextLevel();
  SetLevelInfo();
  GameController::Instance()->RestartGame();
}

void MainPanelUI::PreviousLevel() {
  GameManager::Instance()->PreviousLevel();
  SetLevelInfo();
  GameController::Instance()->RestartGame();
}

void MainPanelUI::ShowUI(bool isShown) {
  settingButGo->SetActive(isShown);
  levelTxt->gameObject()->SetActive(isShown);
}
