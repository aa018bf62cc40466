// SPDX-License-Identifier: MIT
#include "shell/board_edit.h"

#include "puzzle/level_data.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_reader.h"

namespace {

using Engine::Key;

// Edits a board by painting palette entries on its cells, one click or one drag at a time, and by
// resizing or replacing it whole. The palette is a fixed list of an eraser, the tiles and the
// pieces, and the selection is an index into it. Each edit that changes something goes through
// Record, which keeps whole boards in history_; at_ marks the one that equals board_, and Undo and
// Redo only move that mark.
std::vector<BoardEdit::Entry> MakePalette() {
  std::vector<BoardEdit::Entry> p;
  BoardEdit::Entry erase;
  erase.kind = BoardEdit::Entry::Kind::Erase;
  erase.key = Key::Backspace;
  erase.name = "erase";
  p.push_back(erase);
  for (const TileType t : kAllTileTypes) {
    BoardEdit::Entry e;
    e.kind = BoardEdit::Entry::Kind::Tile;
    e.tile = t;
    e.name = std::string(ToString(t));
    e.key = Engine::Keys::FromName(e.name.substr(0, 1));
    p.push_back(e);
  }
  constexpr Key kPieceKeys[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5, Key::Num6,
                                Key::Num7, Key::Num8, Key::Num9, Key::Num0, Key::Minus, Key::Equals};
  // Counts pieces rather than loop turns, since None is skipped and must not use up a key. A
  // thirteenth piece would get Unknown and be reached by its entry alone.
  std::size_t k = 0;
  for (const GearType g : kAllGearTypes) {
    if (g == GearType::None) continue;
    BoardEdit::Entry e;
    e.kind = BoardEdit::Entry::Kind::Piece;
    e.piece = g;
    e.name = std::string(Traits(g).name);
    e.key = k < std::size(kPieceKeys) ? kPieceKeys[k] : Key::Unknown;
    ++k;
    p.push_back(e);
  }
  return p;
}

}  // namespace

const std::vector<BoardEdit::Entry>& BoardEdit::Palette() {
  static const std::vector<Entry> p = MakePalette();
  return p;
}

// None has no entry, so it gives -1 like any kind not found; Select ignores that value.
int BoardEdit::EntryOf(GearType piece) {
  for (std::size_t i = 0; i < Palette().size(); ++i)
    if (Palette()[i].kind == Entry::Kind::Piece && Palette()[i].piece == piece) return static_cast<int>(i);
  return -1;
}

int BoardEdit::EntryOf(TileType tile) {
  for (std::size_t i = 0; i < Palette().size(); ++i)
    if (Palette()[i].kind == Entry::Kind::Tile && Palette()[i].tile == tile) return static_cast<int>(i);
  return -1;
}

int BoardEdit::EntryOf(const std::string& name) {
  for (std::size_t i = 0; i < Palette().size(); ++i)
    if (Palette()[i].name == name) return static_cast<int>(i);
  return -1;
}

int BoardEdit::EntryOfKey(Engine::Key key) {
  // Entries without a key hold Unknown too, so an unknown key would otherwise pick the first of
  // them. Where two entries share a key, the earlier one wins.
  if (key == Key::Unknown) return -1;
  for (std::size_t i = 0; i < Palette().size(); ++i)
    if (Palette()[i].key == key) return static_cast<int>(i);
  return -1;
}

// saved_ copies the member, as the parameter has been moved from by then; board_ must therefore
// stay declared before saved_. The opening board is the first history entry, which Undo can return
// to.
BoardEdit::BoardEdit(Rules::Board board) : board_(std::move(board)), saved_(board_) {
  history_.push_back(board_);
  selected_ = EntryOf(GearType::FourDir);
}

void BoardEdit::Select(int entry) {
  if (entry >= 0 && entry < static_cast<int>(Palette().size())) selected_ = entry;
}

bool BoardEdit::Has(const Rules::Board& b, Rules::Cell c) const {
  const Entry& e = SelectedEntry();
  switch (e.kind) {
    // Erasing is never already there, so it always lays and never toggles.
    case Entry::Kind::Erase: return false;
    case Entry::Kind::Tile: return b.Tile(c) == e.tile && e.tile != TileType::Normal;
    case Entry::Kind::Piece: return b.Piece(c) == e.piece;
  }
  return false;
}

void BoardEdit::Apply(Rules::Board& b, Rules::Cell c, bool lay) const {
  const Entry& e = SelectedEntry();
  switch (e.kind) {
    case Entry::Kind::Erase:
      b.SetTile(c, TileType::Normal);
      b.SetPiece(c, GearType::None);
      break;
    case Entry::Kind::Tile: b.SetTile(c, lay ? e.tile : TileType::Normal); break;
    case Entry::Kind::Piece:
      // Taking away touches the selected kind only: a stroke that lifts one kind passes over other
      // pieces and leaves them.
      if (lay)
        b.SetPiece(c, e.piece);
      else if (b.Piece(c) == e.piece)
        b.SetPiece(c, GearType::None);
      break;
  }
}

// Drops the undone boards past at_ before adding the new one: with 5 boards and at_ at 2, 3 stay,
// the new one makes 4 and at_ becomes 3. The extra place beyond kMaxHistory is for the current
// board, so that many undo steps remain.
void BoardEdit::Record() {
  history_.resize(at_ + 1);
  history_.push_back(board_);
  if (history_.size() > kMaxHistory + 1) history_.erase(history_.begin());
  at_ = history_.size() - 1;
}

bool BoardEdit::Paint(Rules::Cell cell) {
  if (!board_.Contains(cell)) return false;
  Rules::Board b = board_;
  Apply(b, cell, !Has(board_, cell));
  if (b == board_) return false;
  board_ = std::move(b);
  Record();
  return true;
}

bool BoardEdit::BeginStroke(Rules::Cell cell) {
  stroking_ = true;
  strokeChanged_ = false;
  // Laying or taking away is settled at the first cell for the whole stroke, so crossing a cell
  // twice doesn't toggle it back. A stroke begun off the board lays.
  strokeLays_ = !board_.Contains(cell) || !Has(board_, cell);
  return StrokeOver(cell);
}

bool BoardEdit::StrokeOver(Rules::Cell cell) {
  if (!stroking_ || !board_.Contains(cell)) return false;
  const Rules::Board before = board_;
  Apply(board_, cell, strokeLays_);
  if (board_ == before) return false;
  // The stroke's first change opens its edit; the others join it.
  if (!strokeChanged_) {
    Record();
    strokeChanged_ = true;
  } else {
    // Overwrites the stroke's own entry, so a drag over five cells is taken back by one Undo. This
    // needs at_ to stay put, which is why Undo and Redo refuse during a stroke.
    history_[at_] = board_;
  }
  return true;
}

void BoardEdit::EndStroke() { stroking_ = false; }

bool BoardEdit::Resize(Direction side, int delta) {
  if (delta != 1 && delta != -1) return false;
  const bool across = side == Direction::Left || side == Direction::Right;
  const int w = board_.width() + (across ? delta : 0);
  const int h = board_.height() + (across ? 0 : delta);
  if (w < 1 || h < 1 || w > Rules::kMaxLevelSide || h > Rules::kMaxLevelSide) return false;
  // The rule keeps the cells of the top-left corner both sizes share; a row or column that comes
  // or goes at the left or the top shifts the board by one first (a removal) or after (an addition).
  const int dx = side == Direction::Left ? delta : 0;
  const int dy = side == Direction::Up ? delta : 0;
  // Cell (x, y) of the result comes from (x - sx, y - sy), so the edge row or column reads outside
  // b. Removing the left column of 5 uses sx = -1: columns 1 to 4 move to 0 to 3, and the resize
  // cuts the last. Adding one there uses sx = 1 after the resize, which leaves the new column at
  // 0.
  auto shifted = [](const Rules::Board& b, int sx, int sy) {
    Rules::Board out(b.width(), b.height());
    for (int x = 0; x < b.width(); ++x)
      for (int y = 0; y < b.height(); ++y) {
        const Rules::Cell from{x - sx, y - sy};
        out.SetTile({x, y}, b.Tile(from));
        out.SetPiece({x, y}, b.Piece(from));
      }
    return out;
  };
  Rules::Board start = delta < 0 ? shifted(board_, dx, dy) : board_;
  LevelData level = LevelData::FromBoard(start);
  level.size = {w, h};
  level.OnSizeChanged();
  Rules::Board resized = level.ToBoard();
  if (delta > 0) resized = shifted(resized, dx, dy);
  board_ = std::move(resized);
  Record();
  return true;
}

bool BoardEdit::Replace(const Rules::Board& board) {
  // An equal board or one of no cells is refused and leaves the history as it is.
  if (board == board_ || board.CellCount() == 0) return false;
  board_ = board;
  Record();
  return true;
}

bool BoardEdit::Undo() {
  if (!CanUndo() || stroking_) return false;
  // The newer boards stay in history_ for Redo until the next Record cuts them off.
  board_ = history_[--at_];
  return true;
}

bool BoardEdit::Redo() {
  if (!CanRedo() || stroking_) return false;
  board_ = history_[++at_];
  return true;
}
