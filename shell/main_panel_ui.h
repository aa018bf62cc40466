// The main panel: the number of the level being played, a settings button, and buttons that
// step to the next or the previous level.
#pragma once
#include "shell/base_ui.h"

struct ScreensAccess;

class MainPanelUI : public BaseUI {
  ENGINE_COMPONENT(MainPanelUI)
 public:
  // Shows the saved level number before the first frame.
  void Start() override { SetLevelInfo(); }

  // The label reads "Level {0}" with the profile's GameLevel.
  void SetLevelInfo();
  // The level buttons: change the level, update the label, rebuild the board.
  void NextLevel();
  void PreviousLevel();
  // Activates or deactivates the settings button and the level label.
  void ShowUI(bool isShown);

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(settingButGo);
    ctx.Remap(levelTxt);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::GameObject> settingButGo;
  Engine::Ref<Engine::UIText> levelTxt;
};
