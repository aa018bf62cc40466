// SPDX-License-Identifier: MIT
// "How to play": each kind of piece and tile of the board, drawn by the game's own renderers
// with the sides it links on marked, beside a line that says what it does; how a level is won,
// how pieces move and jam, and, while a gamepad is connected, its buttons. Opened from the
// settings panel; its close button goes back to what was under it.
#pragma once
#include "shell/base_ui.h"
#include "platform/words.h"

struct ScreensAccess;

class HowToPlayPanel : public BaseUI {
  ENGINE_COMPONENT(HowToPlayPanel)
 public:
  static constexpr const char* kPadButtons = TrNoop("Gamepad: A lifts and drops, B backs out, X undoes, Y hints, LB and RB change the level, Start opens the settings.");

  void Open() { Show(); }
  void Close() { Hide(); }
  // Whether the pad's line shows: while a pad is connected.
  bool PadButtonsShown() const;
  void Update() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(closeHowToPlayButton);
    ctx.Remap(padNote);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::GameObject> closeHowToPlayButton;
  Engine::Ref<Engine::GameObject> padNote;
};
