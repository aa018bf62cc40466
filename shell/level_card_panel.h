// SPDX-License-Identifier: MIT
// A level's card, over the level list: one of the player's own levels, or a level opened from a
// code. It says what the level is (its size, par and best, or that it is a draft) and shows its
// code, and offers what can be done with it:
//   one of the player's   Play (when it can be played), Edit, Copy code (when it can be shared),
//                         Rename, Duplicate, Delete (which asks first: Delete for good, or Keep)
//   from a code           Play, Edit a copy, Save (to the player's levels)
// A code's level is judged off the frame before it can be played: the card says "Checking" until
// the verdict is in, and a level that cannot be played closes the card with the reason.
// Buttons: cardPlayButton, cardEditButton, cardCopyButton, cardRenameButton, cardDuplicateButton,
// cardDeleteButton, cardSaveButton, cardConfirmDeleteButton, cardKeepButton, closeLevelCardButton.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "puzzle/level_watch.h"
#include "shell/base_ui.h"
#include "shell/my_levels.h"

struct ScreensAccess;

class LevelCardPanel : public BaseUI {
  ENGINE_COMPONENT(LevelCardPanel)
 public:
  LevelCardPanel() = default;
  // A copy shares the labels and buttons, not the level or its judging.
  LevelCardPanel(const LevelCardPanel& o)
      : BaseUI(o), titleTxt(o.titleTxt), line1Txt(o.line1Txt), line2Txt(o.line2Txt), buttons(o.buttons) {}

  enum class Mode : std::uint8_t { Mine, Code };
  void OpenMine(const MyLevel& level);
  // A board read from a code (the caller decoded it): judged before it can be played.
  void OpenCode(const Rules::Board& board);
  void Close() { Hide(); }

  void Play();
  void EditLevel();
  void CopyCode();
  void AskRename();
  void Duplicate();
  // Delete asks first; ConfirmDelete deletes, Keep goes back.
  void Delete();
  void ConfirmDelete();
  void Keep();
  void SaveToMine();

  Mode CurrentMode() const { return mode_; }
  const MyLevel& Level() const { return level_; }
  bool AsksToDelete() const { return asking_; }
  // The verdict on a code's level, null while it is being judged.
  const Rules::LevelVerdict* Verdict() const { return watch_.VerdictOf(level_.board); }
  std::string Line(int i) const;
  std::string Title() const;

  void Update() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt);
    ctx.Remap(line1Txt);
    ctx.Remap(line2Txt);
    ctx.Remap(buttons);
  }

  // The buttons, in this order (their objects are named after them).
  enum Button : std::uint8_t { PlayB, EditB, CopyB, RenameB, DuplicateB, DeleteB, SaveB, ConfirmB, KeepB, kButtons };
  static const char* ButtonName(Button b);

 private:
  friend struct ScreensAccess;
  void Refresh();
  void ShowButtons();
  // The list under the card shows the folder again.
  static void RefreshList();

  Engine::Ref<Engine::UIText> titleTxt;
  Engine::Ref<Engine::UIText> line1Txt;
  Engine::Ref<Engine::UIText> line2Txt;
  std::vector<Engine::Ref<Engine::GameObject>> buttons;
  Mode mode_ = Mode::Mine;
  MyLevel level_;
  bool asking_ = false;
  LevelWatch watch_;
  bool judged_ = false;
};
