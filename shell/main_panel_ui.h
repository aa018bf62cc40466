// SPDX-License-Identifier: MIT
// The main panel: the top bar (the coin bar, the level list button, the settings button), and
// the level bar below the board: the number of the level being played between the buttons that
// step to the next or the previous level, and above it the tools (undo, redo, restart, hint)
// around the moves made.
#pragma once
#include "shell/base_ui.h"

struct ScreensAccess;

class MainPanelUI : public BaseUI {
  ENGINE_COMPONENT(MainPanelUI)
 public:
  // Shows the saved level number before the first frame.
  void Start() override { SetLevelInfo(); }
  // Each tool can be pressed only while its command can run (dimmed otherwise); the moves label
  // follows the board.
  void Update() override;

  // The label reads "Level {0}" with the profile's GameLevel, or the title of a level from
  // outside the database (GameManager::OutsideTitle); the level arrows show only for the
  // database's levels, the button back to the editor only while the editor's level is tested.
  void SetLevelInfo();
  // The level buttons: change the level, update the label, rebuild the board.
  void NextLevel();
  void PreviousLevel();
  // Activates or deactivates the settings button, the level label and the tools.
  void ShowUI(bool isShown);

  // The level label's room (UI units) between the level arrows, beside the button back to the
  // editor alone, and with neither (a level from outside the database) across its plate.
  static constexpr float kLevelTextWidth = 2.9f;
  static constexpr float kLevelTextWidthBesideBack = 3.1f;
  static constexpr float kLevelTextWidthAlone = 4.3f;

  // What the moves label says: "Moves 2", with the par when the level has one ("Moves 2 · par 3").
  static std::string MovesText(int moves, int par);

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(settingButGo);
    ctx.Remap(levelTxt);
    ctx.Remap(movesTxt);
    ctx.Remap(undoButton);
    ctx.Remap(redoButton);
    ctx.Remap(restartButton);
    ctx.Remap(hintButton);
    ctx.Remap(levelSelectButton);
    ctx.Remap(previousLevelButton);
    ctx.Remap(nextLevelButton);
    ctx.Remap(backToEditorButton);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::GameObject> settingButGo;
  Engine::Ref<Engine::UIText> levelTxt;
  Engine::Ref<Engine::UIText> movesTxt;
  Engine::Ref<Engine::GameObject> undoButton;
  Engine::Ref<Engine::GameObject> redoButton;
  Engine::Ref<Engine::GameObject> restartButton;
  Engine::Ref<Engine::GameObject> hintButton;
  Engine::Ref<Engine::GameObject> levelSelectButton;
  Engine::Ref<Engine::GameObject> previousLevelButton;
  Engine::Ref<Engine::GameObject> nextLevelButton;
  Engine::Ref<Engine::GameObject> backToEditorButton;
  // What the moves label shows now: it is written again only when that changes (a new string
  // every frame would allocate in each drawn frame).
  int shownMoves_ = -1;
  int shownPar_ = -2;
  const Engine::UIText* shownOn_ = nullptr;
  unsigned shownWords_ = 0;  // the language it was worded in (Words::Version)
};
