// SPDX-License-Identifier: MIT
// The keyboard: the whole game without a mouse.
//
//   arrows              move the cursor over the tiles (a ring shows where it is); a gear lifted
//                       by the keyboard follows it
//   Space, Return       lift the gear under the cursor, or drop the one held there
//   Ctrl+Z, U           undo;  Ctrl+Y, Shift+U  redo;  R  restart;  H  hint
//   PageDown, ]         next level;  PageUp, [  previous level
//   Escape              close the panel on top, or put a held gear back, or open the settings
//   F11                 full screen on and off;  Ctrl+Q  quit (the progress is saved)
//
// In the level editor the cursor paints: the arrows move it, Space or Return paints the cell
// under it with the palette's entry, each entry's key picks it and paints with it there
// (Backspace the eraser, N and L the tiles, 1 to 0 the pieces), Ctrl+Z / U and Ctrl+Y / Shift+U
// undo and redo, Shift+arrow adds a row or column on that side and Ctrl+arrow takes one away,
// Ctrl+S saves, Ctrl+C copies the code, T tests; while testing, E (or Escape) comes back.
//
// While a panel is open (a pop-up, or the result panel), the arrows and Tab move a ring over its
// buttons and Space or Return presses the one it is on; the board's keys wait until it closes.
//
// A game pad plays the same way: the d-pad and the left stick are the arrows, A is Space, B backs
// out (as Escape, but never opens the settings), X undoes, Y asks for a hint, the shoulders
// change the level, Start opens the settings (or closes the panel on top).
//
// The rings hide as soon as the mouse or a finger moves: the pointer took over; the next key or
// pad press shows them again where they were.
#pragma once
#include <cstdint>

#include "core/singleton/singleton.h"
#include "platform/input.h"
#include "platform/pads.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "puzzle/puzzle_services.h"

class BaseUI;

class GameKeys : public Korvane::Core::Runtime::Singleton::Singleton<GameKeys> {
  ENGINE_COMPONENT(GameKeys)
 public:
  GameKeys() = default;
  // A copy has no subscription of its own yet.
  GameKeys(const GameKeys& o) : Singleton(o), cursor(o.cursor), buttonFocus(o.buttonFocus) {}

  // The ring over the board's cursor cell (world), and the one over a panel's focused button
  // (under the UI root); made by the scene builder, hidden until a key is used.
  Engine::Ref<Engine::GameObject> cursor;
  Engine::Ref<Engine::GameObject> buttonFocus;

  bool CursorShown() const { return cursorShown_; }
  Engine::Vec2i CursorCell() const { return cell_; }
  // The button the panel ring is on (nullptr when none).
  Engine::Button* FocusedButton() const { return focused_.get(); }

  void Init() override {}
  void Start() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  // Keeps the rings on what they mark (a panel pops, a board is built again).
  void Update() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(cursor);
    ctx.Remap(buttonFocus);
  }

 private:
  void OnKey(const Engine::KeyEvent& e);
  void OnPad(const Engine::PadEvent& e);
  void OnBoardChanged(const BoardChangedEvent& e);
  // The panel keys take the focus to; nullptr when none is open.
  Engine::GameObject* OpenPanel() const;
  bool PanelKey(const Engine::KeyEvent& e, Engine::GameObject* panel);
  void BoardKey(const Engine::KeyEvent& e);
  // The level editor's keys; false when the key is none of them.
  bool EditorKey(const Engine::KeyEvent& e);
  void MoveCursor(int dx, int dy);
  void PlaceCursor();

  int subscription_ = 0;
  int padSubscription_ = 0;
  std::uint64_t pointerEvents_ = 0;  // Touch::PointerEvents() when a ring was last wanted
  bool cursorShown_ = false;
  Engine::Vec2i cell_{0, 0};
  Engine::Ref<Engine::Button> focused_;
};
