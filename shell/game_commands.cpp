// SPDX-License-Identifier: MIT
#include "shell/game_commands.h"

#include "puzzle/game_controller.h"
#include "puzzle/level_data.h"
#include "shell/game_manager.h"
#include "shell/hint_controller.h"
#include "shell/input_controller.h"
#include "shell/level_editor.h"
#include "shell/sound_controller.h"
#include "shell/ui_main_manager.h"

namespace GameCommands {

namespace {
// Routes each request to the object that can carry it out, looking the instances up at call time
// and refusing when one it needs is absent. Undo, Redo and Restart pass their Can check, act on
// the board, and go through Placed for the sound. Paths that change the level here keep one order:
// the level is set in GameManager, the main panel's info is refreshed, and only then is the board
// restarted.
GameController* Board() { return GameController::Instance(); }
// True for a drag by any holder, pointer or keyboard; the board must not be undone or rebuilt
// under a held gear.
bool Holding() {
  const InputController* input = InputController::Instance();
  return input && input->IsDragging();
}
// The place sound: the board changed as a drop changes it.
bool Placed(bool changed) {
  if (changed)
    if (SoundController* s = SoundController::Instance()) s->PlayOneShot(SoundType::Place, 1.0f);
  return changed;
}
MainPanelUI* MainPanel() {
  UIMainManager* ui = UIMainManager::Instance();
  return ui ? ui->mainUIPanel.get() : nullptr;
}
}  // namespace

bool CanUndo() { return Board() && !Holding() && Board()->CanUndo(); }
bool CanRedo() { return Board() && !Holding() && Board()->CanRedo(); }
bool CanRestart() { return Board() && !Holding() && Board()->CanRestart(); }

// The Can check comes first because it also proves that Board() is not null. When the board
// reports no change, the result is false and no sound plays.
bool Undo() { return CanUndo() && Placed(Board()->Undo()); }
bool Redo() { return CanRedo() && Placed(Board()->Redo()); }
bool Restart() { return CanRestart() && Placed(Board()->Restart()); }

bool NextLevel() {
  MainPanelUI* p = MainPanel();
  if (!p) return false;
  p->NextLevel();
  return true;
}

bool PreviousLevel() {
  MainPanelUI* p = MainPanel();
  if (!p) return false;
  p->PreviousLevel();
  return true;
}

bool GoToLevel(int levelNumber) {
  GameManager* gm = GameManager::Instance();
  MainPanelUI* p = MainPanel();
  // Any level of the database, as the level arrows reach any level.
  if (!gm || !p || !gm->PlayerProfile() || !gm->levelDatabase || levelNumber < 1 || levelNumber > gm->levelDatabase->LevelCount())
    return false;
  gm->SetLevelNumber(levelNumber);
  p->SetLevelInfo();
  // The level number is already set by now, so the command counts as done even without a board to
  // restart.
  if (GameController* gc = Board()) gc->RestartGame();
  return true;
}

bool Hint() {
  HintController* h = HintController::Instance();
  return h && h->RequestHint();
}

// Takes back one layer per call. With a pop-up open over a test, the first call closes the pop-up,
// the second returns to the editor and the third closes the editor.
bool BackOut(bool openSettings) {
  if (UIMainManager* ui = UIMainManager::Instance(); ui && ui->CloseTopPopup()) return true;
  if (InputController* input = InputController::Instance(); input && input->IsDragging()) {
    input->CancelDrag();
    return true;
  }
  // Out of a test, back to the editor; out of the editor (its level saved), back to the game.
  if (LevelEditor* editor = LevelEditor::Instance(); editor && editor->IsOpen()) {
    if (editor->Testing())
      editor->BackFromTest();
    else
      editor->Close();
    return true;
  }
  if (!openSettings) return false;
  if (UIMainManager* ui = UIMainManager::Instance()) ui->OpenSettings();
  return true;
}

bool PlayOutside(const Rules::Board& board, std::optional<int> par, GameManager::Source source, const std::string& title,
                 const std::string& bestKey) {
  GameManager* gm = GameManager::Instance();
  MainPanelUI* p = MainPanel();
  GameController* gc = Board();
  // Everything is checked before anything changes, so a refusal, for example for a board without
  // cells, leaves the current game as it was.
  if (!gm || !p || !gc || Holding() || board.CellCount() == 0) return false;
  if (LevelEditor* editor = LevelEditor::Instance(); editor && editor->IsOpen()) editor->Close();
  auto level = std::make_shared<LevelData>(LevelData::FromBoard(board));
  level->par = par;
  gm->PlayOutside(std::move(level), source, title, bestKey);
  // Pop-ups can be stacked, so closing repeats until CloseTopPopup reports that there was none.
  if (UIMainManager* ui = UIMainManager::Instance())
    while (ui->CloseTopPopup()) {
    }
  p->SetLevelInfo();
  gc->RestartGame();
  return true;
}

bool MakeLevel() {
  LevelEditor* editor = LevelEditor::Instance();
  if (!editor || Holding()) return false;
  editor->OpenNew();
  return true;
}

bool BackToEditor() {
  LevelEditor* editor = LevelEditor::Instance();
  if (!editor || !editor->Testing()) return false;
  editor->BackFromTest();
  return true;
}

bool ToggleSettings() {
  UIMainManager* ui = UIMainManager::Instance();
  if (!ui) return false;
  if (ui->CloseTopPopup()) return true;
  // Unlike BackOut, this leaves a held gear where it is and refuses.
  if (InputController* input = InputController::Instance(); input && input->IsDragging()) return false;
  ui->OpenSettings();
  return true;
}

}  // namespace GameCommands
