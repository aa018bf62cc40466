// SPDX-License-Identifier: MIT
// A short message over the board: a title, two lines, a close button, and either "OK" or, when
// the board has no way forward, the two ways out, Undo and Restart (each closes the panel). The hints use it (too
// little gold, a board that cannot be won any more, a search that gave up).
#pragma once
#include <string>
#include <vector>

#include "shell/base_ui.h"

struct ScreensAccess;

class MessagePanel : public BaseUI {
  ENGINE_COMPONENT(MessagePanel)
 public:
  // Fills the title and up to three lines (the ones not given are empty) and shows the panel;
  // `offerWayOut` shows the Undo and Restart buttons.
  void ShowMessage(const std::string& title, const std::vector<std::string>& lines, bool offerWayOut);
  void Close() { Hide(); }
  // The Undo and Restart buttons: the command, then the panel closes.
  void UndoAndClose();
  void RestartAndClose();

  // What it says now; lines are counted from 1.
  static constexpr int kLines = 3;
  std::string Title() const;
  std::string Line(int i) const;
  bool OffersWayOut() const;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt);
    ctx.Remap(messageTxt1);
    ctx.Remap(messageTxt2);
    ctx.Remap(messageTxt3);
    ctx.Remap(messageUndoButton);
    ctx.Remap(messageRestartButton);
    ctx.Remap(closeMessageButton);
    ctx.Remap(messageOkButton);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::UIText> titleTxt;
  Engine::Ref<Engine::UIText> messageTxt1;
  Engine::Ref<Engine::UIText> messageTxt2;
  Engine::Ref<Engine::UIText> messageTxt3;
  Engine::Ref<Engine::GameObject> messageUndoButton;
  Engine::Ref<Engine::GameObject> messageRestartButton;
  Engine::Ref<Engine::GameObject> closeMessageButton;
  Engine::Ref<Engine::GameObject> messageOkButton;
};
