// The result panel: shown five seconds after a level ends, says how it ended, and on a tap goes
// on to the next level after a win, to the same level again otherwise.
#pragma once
#include "platform/routine.h"
#include "shell/base_ui.h"

struct ScreensAccess;

class GameOverPanel : public BaseUI {
  ENGINE_COMPONENT(GameOverPanel)
 public:
  // Starts the 5-second wait, owned by the panel.
  void WaitToShow(bool isWin);
  // Fills the texts and the title background's effect for the outcome, then shows the panel.
  void SetInfo(bool _isWin);
  // The panel's tap: hides it, advances the level after a win, rebuilds the board.
  void NextLevel();

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt1);
    ctx.Remap(titleTxt2);
    ctx.Remap(continueTxt);
    ctx.Remap(titleBgEff);
  }

 private:
  friend struct ScreensAccess;
  Engine::Routine CoWaitToShow(bool isWin);

  Engine::Ref<Engine::UIText> titleTxt1;
  Engine::Ref<Engine::UIText> titleTxt2;
  Engine::Ref<Engine::UIText> continueTxt;
  Engine::Ref<Engine::UIEffect> titleBgEff;
  bool isWin = false;
};
