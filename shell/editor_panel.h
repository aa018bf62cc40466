// SPDX-License-Identifier: MIT
// The level editor's screen (shell/level_editor.h), over the board being made:
//   top       the close button, the level's name (a tap renames it), Save; below them the
//             solver's verdict and the editor's last word (saved, copied, why not)
//   the board a minus and a plus beside each side: a row or column less or more there
//   bottom    undo, redo, Test, Copy code; the palette, every entry drawn as the board draws it
//             with its key in a corner, the one painting with ringed
// The buttons are named for the script's `tap`: closeEditorButton, editorNameButton,
// saveLevelButton, undoEditButton, redoEditButton, testLevelButton, copyCodeButton, the sides'
// addRowTopButton, removeRowTopButton, addRowBottomButton, removeRowBottomButton,
// addColumnLeftButton, removeColumnLeftButton, addColumnRightButton, removeColumnRightButton,
// and the palette's palette<Name> (paletteErase, paletteNormal, paletteLocked, paletteStart, ...).
#pragma once
#include <string>
#include <vector>

#include "shell/base_ui.h"
#include "shell/play_layout.h"

struct ScreensAccess;

class EditorPanel : public BaseUI {
  ENGINE_COMPONENT(EditorPanel)
 public:
  // Where the play layout put the board (the size controls follow its sides).
  Engine::Ref<PlayLayout> layout;

  // The name of a palette entry's button.
  static std::string PaletteButtonName(int entry);

  // Follows the editor: the labels, the ringed entry, the tools that can be used, the size
  // controls beside the board's sides.
  void Update() override;
  // After the play layout placed the camera in the same frame.
  int ExecutionOrder() const override { return 9500; }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(nameTxt);
    ctx.Remap(verdictTxt);
    ctx.Remap(messageTxt);
    ctx.Remap(verdictMark);
    ctx.Remap(undoEditButton);
    ctx.Remap(redoEditButton);
    ctx.Remap(copyCodeButton);
    ctx.Remap(paletteButtons);
    ctx.Remap(sides);
    ctx.Remap(layout);
    ctx.Remap(bottomBar);
    ctx.Remap(tools);
  }

 private:
  friend struct ScreensAccess;
  Engine::Ref<Engine::UIText> nameTxt;
  Engine::Ref<Engine::UIText> verdictTxt;
  Engine::Ref<Engine::UIText> messageTxt;
  Engine::Ref<Engine::UIImage> verdictMark;
  Engine::Ref<Engine::GameObject> undoEditButton;
  Engine::Ref<Engine::GameObject> redoEditButton;
  Engine::Ref<Engine::GameObject> copyCodeButton;
  // One per palette entry, in palette order; each has a UIImage plate.
  std::vector<Engine::Ref<Engine::GameObject>> paletteButtons;
  // The size controls of the top, right, bottom and left side (Direction order less one).
  std::vector<Engine::Ref<Engine::Transform>> sides;
  // The bar under the board (anchored to the bottom edge) and its tools: undo, redo, Test,
  // Copy code. On a wide screen the tools stand in a column left of the board and the palette
  // in one right of it.
  Engine::Ref<Engine::Transform> bottomBar;
  std::vector<Engine::Ref<Engine::Transform>> tools;
  // Under the board, or (wide) beside it: left, right and middle are the board's sides and its
  // middle height in UI units.
  void Arrange(bool wide, float left, float right, float middle);
  std::vector<Engine::Vec3> narrow_;  // the tools' and the palette's places under the board
  // What the labels show now: they are set again only when it changes.
  int shownRevision_ = -1;
  int shownSelected_ = -1;
};
