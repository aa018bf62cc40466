// SPDX-License-Identifier: MIT
// The level editor, in the game: the board being made is the game's own board (built by the
// level controller from the board's templates, its gears turning and jamming as in play, but the
// level never ends), painted from a palette of every tile and piece kind with a finger, the
// mouse or the keyboard, resized from any side, its edits undone and redone; the solver judges
// it off the frame after every edit (LevelWatch) and the verdict shows at the top. "Test" plays
// it with the game's own play (undo, restart, hint) and one key or button comes back.
//
// A level is saved in the player's levels folder (MyLevels) when asked, and by itself when it
// changed and the editor closes, the player tests it or the game pauses or quits: a draft when
// it cannot be played, with its par when the solver found it solvable and not won at its start,
// which is also when its code can be copied and it is listed to play. A level of the database or
// one opened from a code is edited as a copy: it becomes a level of the player's own when saved.
//
// While the editor is open the game manager plays the board being made as Source::Edit (Test
// while it is tested); closing it goes back to the level the player was at.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/singleton/singleton.h"
#include "puzzle/level_watch.h"
#include "puzzle/puzzle_services.h"
#include "shell/board_edit.h"
#include "shell/editor_panel.h"
#include "shell/my_levels.h"
#include "shell/play_layout.h"

class LevelData;

class LevelEditor : public Korvane::Core::Runtime::Singleton::Singleton<LevelEditor> {
  ENGINE_COMPONENT(LevelEditor)
 public:
  LevelEditor() = default;
  LevelEditor(const LevelEditor& o)
      : Singleton(o), panel(o.panel), layout(o.layout), openAtStart(o.openAtStart), openAtStartBoard(o.openAtStartBoard) {}

  // The editor's screen (the scene builder's), hidden while the editor is closed or testing,
  // and the play layout it switches to the editor's (PlayLayout::SetEditing).
  Engine::Ref<EditorPanel> panel;
  Engine::Ref<PlayLayout> layout;
  // Open the editor before the first frame (the run's --edit), on a copy of this board when set.
  bool openAtStart = false;
  std::optional<Rules::Board> openAtStartBoard;

  // Opening: a new board of BoardEdit::kNewWidth x kNewHeight; one of the player's levels
  // (saved over its own file); a copy of any board (a level of the database, one from a code),
  // which becomes a new level when saved.
  void OpenNew();
  void Open(const MyLevel& level);
  void OpenCopy(const Rules::Board& board, const std::string& name);
  bool IsOpen() const { return open_; }
  bool Editing() const { return open_ && !testing_; }
  bool Testing() const { return open_ && testing_; }
  // Saves a changed level and goes back to the level the player was at.
  void Close();

  // The edits, each put on screen and judged. False when nothing changed.
  void Select(int entry);
  int Selected() const { return edit_.Selected(); }
  bool Paint(Rules::Cell cell);
  bool BeginStroke(Rules::Cell cell);
  bool StrokeOver(Rules::Cell cell);
  void EndStroke();
  bool Resize(Direction side, int delta);
  bool Undo();
  bool Redo();
  bool CanUndo() const { return Editing() && edit_.CanUndo(); }
  bool CanRedo() const { return Editing() && edit_.CanRedo(); }

  // Writes the level now (a draft when it cannot be played yet). False with the message saying
  // why when it could not be written.
  bool Save();
  // Puts the level's code on the clipboard: only for a level that can be won and is not won at
  // its start (the message says why not, or that the code was copied).
  bool CopyCode();
  // A new name (MyLevels::NameFault says which are names); saved at once when the level has a file.
  bool Rename(const std::string& name);
  // Opens the name field over the editor (RenamePanel) with the level's name.
  void AskName();

  // Plays the level with the game's own play, and back.
  void Test();
  void BackFromTest();

  // What the solver says of the board as it stands; null while it is being judged.
  const Rules::LevelVerdict* Verdict() const { return watch_.VerdictOf(edit_.board()); }
  // The verdict in words: "7 x 9 · par 4 · 1 answer · difficulty 9.2 · 3 jam chances",
  // "won at start", "no Start", "unsolvable", "too large to check", "checking...".
  std::string VerdictText() const { return VerdictText(edit_.board().width(), edit_.board().height(), Verdict()); }
  static std::string VerdictText(int width, int height, const Rules::LevelVerdict* verdict);
  // The last thing the editor has to say (saved, copied, why not), empty at first.
  const std::string& Message() const { return message_; }
  // The level's code when it can be shared (its verdict is in and solved), else empty.
  std::string ShareableCode() const;

  const BoardEdit& Edit() const { return edit_; }
  const MyLevel& Level() const { return level_; }
  // Moves whenever what the editor shows changes (an edit, a verdict, a message, a name).
  int Revision() const { return revision_; }
  // The level's name and whether it changed since it was last saved.
  bool Changed() const { return edit_.Changed() || nameChanged_; }

  // The layout the editor asks of the play layout for a screen of this width over height: its
  // bars, no music box, room for the size controls around the board (in UI units). A wide
  // screen (Wide) takes the tools and the palette to the sides of the board.
  static PlayLayoutInput Layout(float aspect);
  static bool Wide(float aspect);
  // Reach of the editor's bars from the top and the bottom edge of the screen, and the room
  // kept around the board for the size controls, in UI units; on a wide screen the columns of
  // the tools and the palette beside the board.
  static constexpr float kTopReach = 2.6f;
  static constexpr float kBottomReach = 3.45f;
  static constexpr float kSideRoom = 0.75f;
  static constexpr float kWideBottomReach = 0.3f;
  static constexpr float kWideSideRoom = 3.7f;

  void Init() override {}
  // After the level controller built its first board (its Start comes first).
  int ExecutionOrder() const override { return 100; }
  void Start() override;
  void Update() override;
  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(panel);
    ctx.Remap(layout);
  }
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;

 private:
  // Opens on `level` (file empty: not saved yet).
  void OpenOn(MyLevel level);
  // The edited board on screen, judged; `rebuild` builds the whole level again (opening, back
  // from a test).
  void Show(bool rebuild);
  // Saves when changed (closing, testing, pausing, quitting); the message says what happened.
  void SaveIfChanged();
  bool Write(std::string& why);
  // The UI of the game or the editor, the layout, the level controller's mode.
  void ShowEditorScreen(bool editor);

  bool open_ = false;
  bool testing_ = false;
  bool nameChanged_ = false;
  BoardEdit edit_;
  MyLevel level_;
  // The level the game manager plays while editing (the board being made).
  std::shared_ptr<LevelData> current_;
  LevelWatch watch_;
  std::string message_;
  // A save made while the verdict was not in: the par is written once it comes, when the board
  // is still the one saved.
  bool parPending_ = false;
  int revision_ = 0;
};
