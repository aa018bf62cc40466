// SPDX-License-Identifier: MIT
// The card after the last level of the database is won for the first time: "All levels
// complete" (or, when levels were skipped on the way, "The last level is won" and where the rest
// is), the levels solved and the gold gathered, and what follows (the endless boards after the
// last chapter, or the levels again from the first); "Play on" closes it. Shown once: the store keeps
// "all_done" = 1 from then on.
#pragma once
#include "shell/base_ui.h"

struct ScreensAccess;

class EndingPanel : public BaseUI {
  ENGINE_COMPONENT(EndingPanel)
 public:
  // Fills the card (gold, what follows) and shows it.
  void Open();
  void Close() { Hide(); }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(headTxt);
    ctx.Remap(summaryTxt);
    ctx.Remap(nextTxt);
    ctx.Remap(playOnButton);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::UIText> headTxt;
  Engine::Ref<Engine::UIText> summaryTxt;
  Engine::Ref<Engine::UIText> nextTxt;
  Engine::Ref<Engine::GameObject> playOnButton;
};
