// SPDX-License-Identifier: MIT
#include "app/edit_commands.h"

#include "platform/data_error.h"
#include "puzzle/level_data.h"
#include "shell/game_manager.h"
#include "shell/input_controller.h"
#include "shell/level_editor.h"
#include "shell/my_levels.h"

namespace App {

// Matches the command's verb against a chain of ifs and forwards it to the one level editor,
// turning each refusal into a sentence and success into an empty string. The order of the chain
// carries the rules: verbs that open a level come first and work from any editor state, then come
// those that need an open editor, then those that need it to be editing rather than testing.
std::string RunEditCommand(const ScriptCommand& c) {
  LevelEditor* editor = LevelEditor::Instance();
  if (!editor) return "there is no level editor";
  const std::string& v = c.text;
  // Checked before the verb is looked at, so even an unknown verb gets this answer during a drag.
  if (const InputController* input = InputController::Instance(); input && input->IsDragging()) return "a gear is held";
  if (v == "new") {
    editor->OpenNew();
    return {};
  }
  if (v == "open") {
    // Only a DataError becomes the command's answer; any other exception passes on to the caller.
    try {
      const std::shared_ptr<LevelData> level = LevelFiles::LoadLevel(c.arg);
      editor->OpenCopy(level->ToBoard(), "");
    } catch (const DataError& e) {
      return e.what();
    }
    return {};
  }
  if (v == "level") {
    const GameManager* gm = GameManager::Instance();
    const int n = static_cast<int>(c.a);
    if (!gm || !gm->levelDatabase || n > gm->levelDatabase->LevelCount()) return "there is no level " + std::to_string(n);
    // Level numbers count from 1 and the vector from 0: level 3 is levels[2], opened as "Level 3
    // (copy)".
    editor->OpenCopy(gm->levelDatabase->levels[static_cast<std::size_t>(n - 1)]->ToBoard(), "Level " + std::to_string(n) + " (copy)");
    return {};
  }
  if (v == "mine") {
    const std::optional<MyLevel> level = MyLevels(MyLevels::Folder()).Load(c.arg);
    if (!level) return "there is no level " + c.arg + " in the levels folder";
    editor->Open(*level);
    return {};
  }
  // Must stay above the Editing() check, which turns away a level under test. The comma runs
  // BackFromTest() first, then yields the empty success string.
  if (v == "back") return editor->Testing() ? (editor->BackFromTest(), std::string()) : "the editor's level is not being tested";
  if (!editor->IsOpen()) return "the editor is not open";
  if (v == "close") {
    editor->Close();
    return {};
  }
  if (v == "save") return editor->Save() ? std::string() : editor->Message();
  if (v == "copy") return editor->CopyCode() ? std::string() : editor->Message();
  if (v == "name") return editor->Rename(c.arg) ? std::string() : editor->Message();
  // The verbs above also run during a test; those below are refused until "back".
  if (!editor->Editing()) return "the editor's level is being tested";
  if (v == "select") {
    editor->Select(BoardEdit::EntryOf(c.arg));
    return {};
  }
  if (v == "paint") {
    const Rules::Cell cell{static_cast<int>(c.a), static_cast<int>(c.b)};
    if (!editor->Edit().board().Contains(cell)) return "the board has no tile (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
    editor->Paint(cell);
    return {};
  }
  if (v == "resize") return editor->Resize(static_cast<Direction>(static_cast<int>(c.a)), static_cast<int>(c.b)) ? std::string() : "the board is at its bound on that side";
  if (v == "undo") return editor->Undo() ? std::string() : "there is nothing to undo";
  if (v == "redo") return editor->Redo() ? std::string() : "there is nothing to redo";
  if (v == "test") {
    editor->Test();
    return {};
  }
  // Reached only with the editor open and editing; otherwise an unknown verb gets an earlier
  // refusal.
  return "unknown edit command " + v;
}

}  // namespace App
