// SPDX-License-Identifier: MIT
// What the level editor does to a board, as plain values: the palette (every tile kind and every
// piece kind, read from the kinds' tables, so a kind added there is in the palette), painting a
// cell, strokes of a finger or a mouse over many cells as one edit, resizing from any side, and
// the undo and redo of edits. The level editor (level_editor.h) puts the result on screen.
//
//   BoardEdit edit(Rules::Board(5, 5));
//   edit.Select(edit.EntryOf(GearType::Start));
//   edit.Paint({1, 2});                      // one edit
//   edit.BeginStroke({0, 0}); edit.StrokeOver({1, 0}); edit.EndStroke();   // one edit
//   edit.Resize(Direction::Left, +1);        // a column more on the left, the cells kept
//   edit.Undo();
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"
#include "puzzle/rules/board.h"
#include "puzzle/rules/game_types.h"

class BoardEdit {
 public:
  // One entry of the palette: the eraser, a tile kind, or a piece kind.
  struct Entry {
    enum class Kind : std::uint8_t { Erase, Tile, Piece };
    Kind kind = Kind::Erase;
    TileType tile = TileType::Normal;
    GearType piece = GearType::None;
    // The key that picks it and paints with it at the cursor.
    Engine::Key key = Engine::Key::Unknown;
    // Its name as the dump and the script say it: "erase", "Normal", "Locked", "Start", ...
    std::string name;
  };
  // The eraser, then every tile kind (kAllTileTypes), then every piece kind of the traits table
  // (kAllGearTypes but None). Keys: Backspace the eraser, then N and L for the tiles (the first
  // letter of each tile kind), then 1 to 9, 0, -, = for the pieces in value order.
  static const std::vector<Entry>& Palette();
  // The entry of a piece or tile kind, or of a name ("erase", "Locked", "FourDir"); -1 when none.
  static int EntryOf(GearType piece);
  static int EntryOf(TileType tile);
  static int EntryOf(const std::string& name);
  static int EntryOfKey(Engine::Key key);

  // The largest and smallest sides (kMaxLevelSide, 1), and a new level's board.
  static constexpr int kNewWidth = 5;
  static constexpr int kNewHeight = 5;

  explicit BoardEdit(Rules::Board board = Rules::Board(kNewWidth, kNewHeight));

  const Rules::Board& board() const { return board_; }
  int Selected() const { return selected_; }
  const Entry& SelectedEntry() const { return Palette()[static_cast<std::size_t>(selected_)]; }
  void Select(int entry);

  // The cell with the selected entry: a piece stands on the tile it finds (a Locked tile stays
  // Locked), a tile kind keeps the piece on it, the eraser leaves a Normal tile with no piece.
  // Painting a cell with what it has already takes it away again (a second click undoes the
  // first): the piece goes, a Locked tile turns Normal. Returns whether the board changed; each
  // change is one edit of the history.
  bool Paint(Rules::Cell cell);
  // A stroke: the first cell decides whether it lays the selected entry or takes it away (as
  // Paint would), and every cell it passes over gets the same; the whole stroke is one edit.
  bool BeginStroke(Rules::Cell cell);
  bool StrokeOver(Rules::Cell cell);
  void EndStroke();
  bool InStroke() const { return stroking_; }

  // A row or column more (+1) or less (-1) on `side`, the cells that still fit kept where they
  // are (LevelData::OnSizeChanged's rule; on the left and the top side the board shifts so that
  // the row or column comes or goes there). False at the bounds (1 and kMaxLevelSide).
  bool Resize(Direction side, int delta);
  // Any board at all (a test of the solver, a pasted one): one edit.
  bool Replace(const Rules::Board& board);

  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ + 1 < history_.size(); }
  bool Undo();
  bool Redo();
  // Edits since the last MarkSaved (or since it was opened): there is something to save.
  bool Changed() const { return board_ != saved_; }
  void MarkSaved() { saved_ = board_; }
  // Edits an undo can take back now, and edits ahead of the board for a redo.
  int UndoDepth() const { return static_cast<int>(at_); }
  int RedoDepth() const { return static_cast<int>(history_.size() - 1 - at_); }

  // At most this many edits are kept (the oldest go first).
  static constexpr std::size_t kMaxHistory = 500;

 private:
  // The cell's tile and piece after the selected entry is laid (lay) or taken away.
  void Apply(Rules::Board& b, Rules::Cell c, bool lay) const;
  // Whether painting the cell with the selected entry would take it away (it has it already).
  bool Has(const Rules::Board& b, Rules::Cell c) const;
  void Record();

  Rules::Board board_;
  Rules::Board saved_;
  std::vector<Rules::Board> history_;
  std::size_t at_ = 0;
  int selected_ = 0;
  bool stroking_ = false;
  bool strokeLays_ = true;
  bool strokeChanged_ = false;
};
