// "How to play": the pieces and tiles of the board, each drawn by the game's own renderers
// beside a line that says what it does, and how a level is won. Opened from the settings panel
// (and by the first-time hint of level 1); its close button goes back to what was under it.
#pragma once
#include "shell/base_ui.h"

struct ScreensAccess;

class HowToPlayPanel : public BaseUI {
  ENGINE_COMPONENT(HowToPlayPanel)
 public:
  void Open() { Show(); }
  void Close() { Hide(); }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(closeHowToPlayButton);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::GameObject> closeHowToPlayButton;
};
