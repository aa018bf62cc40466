// SPDX-License-Identifier: MIT
#include "shell/main_panel_ui.h"

#include <string>

#include "platform/words.h"

#include "puzzle/game_controller.h"
#include "puzzle/level_data.h"
#include "shell/game_commands.h"
#include "shell/game_manager.h"
#include "shell/hint_controller.h"

namespace {
// A tool's button: pressable when its command can run; its icon dims when it cannot.
void Enable(Engine::GameObject* button, bool on) {
  if (!button) return;
  if (auto* b = button->GetComponent<Engine::Button>()) b->interactable = on;
  if (Engine::Transform* icon = button->transform()->Find("Icon"))
    if (auto* img = icon->gameObject()->GetComponent<Engine::UIImage>(); img && img->color.a != (on ? 1.0f : 0.3f)) {
      img->color.a = on ? 1.0f : 0.3f;
      img->outlineColor.a = on ? 1.0f : 0.3f;
      img->Changed();
    }
}
}  // namespace

void MainPanelUI::SetLevelInfo() {
  const GameManager* gm = GameManager::Instance();
  const bool outside = gm->PlaysOutside();
  levelTxt->text(outside ? gm->OutsideTitle()
                         : Engine::Words::Fill(Tr("Level {n}"), {{"n", std::to_string(gm->PlayerProfile()->GameLevel)}}));
  for (Engine::GameObject* arrow : {previousLevelButton.get(), nextLevelButton.get()})
    if (arrow) arrow->SetActive(!outside);
  const bool testing = gm->CurrentSource() == GameManager::Source::Test;
  if (Engine::GameObject* back = backToEditorButton.get()) back->SetActive(testing);
  // A name takes the room the arrows leave, and may be set a little smaller than a number before
  // it is cut ("Test: My level 12" whole beside the way back).
  const float room = !outside ? kLevelTextWidth : testing ? kLevelTextWidthBesideBack : kLevelTextWidthAlone;
  const float floor = outside ? 0.5f : Engine::TextFrame{}.minScale;
  if (levelTxt->frame.size.x != room || levelTxt->frame.minScale != floor) {
    levelTxt->frame.size.x = room;
    levelTxt->frame.minScale = floor;
    levelTxt->Changed();
  }
}

// The manager steps first because SetLevelInfo reads the level number back from the profile.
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
  for (Engine::GameObject* g : {undoButton.get(), redoButton.get(), restartButton.get(), hintButton.get(), levelSelectButton.get()})
    if (g) g->SetActive(isShown);
  if (movesTxt) movesTxt->gameObject()->SetActive(isShown);
}

std::string MainPanelUI::MovesText(int moves, int par) {
  using Engine::Words::Fill;
  // TRANSLATORS: the count of moves on the level bar, and the level's par after it: "Moves 3 · par 5".
  if (par >= 0) return Fill(Tr("Moves {moves} \u00b7 par {par}"), {{"moves", std::to_string(moves)}, {"par", std::to_string(par)}});
  return Fill(Tr("Moves {moves}"), {{"moves", std::to_string(moves)}});
}

void MainPanelUI::Update() {
  const GameController* gc = GameController::Instance();
  const HintController* hint = HintController::Instance();
  Enable(undoButton.get(), GameCommands::CanUndo());
  Enable(redoButton.get(), GameCommands::CanRedo());
  Enable(restartButton.get(), GameCommands::CanRestart());
  Enable(hintButton.get(), gc && gc->battleState == BattleState::WaitForInput && !(hint && hint->Searching()));
  if (movesTxt && gc) {
    const GameManager* gm = GameManager::Instance();
    const int par = gm && gm->CurrentLevel && gm->CurrentLevel->par ? *gm->CurrentLevel->par : -1;
    const bool reworded = Engine::Words::Version() != shownWords_;
    if (gc->Moves() != shownMoves_ || par != shownPar_ || movesTxt.get() != shownOn_ || reworded) {
      // Another language (not the first words shown): the level's name too.
      if (reworded && shownOn_ && gm) SetLevelInfo();
      movesTxt->text(MovesText(gc->Moves(), par));
      shownWords_ = Engine::Words::Version();
      shownMoves_ = gc->Moves();
      shownPar_ = par;
      shownOn_ = movesTxt.get();
    }
  }
}
