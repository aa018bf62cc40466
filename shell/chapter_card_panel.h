// SPDX-License-Identifier: MIT
// A chapter's card: the first time a level of a chapter that has a card starts, the card shows
// over the board: "Chapter N of M" on its ribbon, the chapter's name, the pictures of How to
// play its database entry names (Rules::Chapter::art) and its text; "Play" (or a tap beside it)
// closes it. Shown once per chapter: the store keeps "card_<chapter name>" = 1 once it was closed
// (a run that ends with the card open shows it again), so a card seen is not shown again,
// whatever the chapter's place in a later database.
#pragma once
#include <string>
#include <vector>

#include "shell/base_ui.h"

struct ScreensAccess;
class LevelDatabase;

class ChapterCardPanel : public BaseUI {
  ENGINE_COMPONENT(ChapterCardPanel)
 public:
  // The card of `chapter` (an index of db.chapters) when it has one that was not shown yet: it
  // is filled in and shown. Returns whether it opened.
  bool OpenOnce(const LevelDatabase& db, int chapter);
  void Close() { Hide(); }
  // Closing (however it closes) remembers the card.
  void OnOutAnimationStart() override;
  // The pictures the card shows (names of Rules::kCardArt).
  const std::vector<std::string>& Art() const { return shownArt_; }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt);
    ctx.Remap(nameTxt);
    ctx.Remap(cardTxt);
    ctx.Remap(playButton);
    for (auto& a : art) ctx.Remap(a);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::UIText> titleTxt;
  Engine::Ref<Engine::UIText> nameTxt;
  Engine::Ref<Engine::UIText> cardTxt;
  Engine::Ref<Engine::GameObject> playButton;
  // One picture per PieceArt::Kinds() entry, in that order; hidden but for those shown.
  std::vector<Engine::Ref<Engine::GameObject>> art;
  // The chapter's name, remembered at the close.
  std::string name_;
  std::vector<std::string> shownArt_;
};
