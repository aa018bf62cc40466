// SPDX-License-Identifier: MIT
// The level editor's edits as values: the palette from the kinds' tables, painting and taking
// away, strokes as one edit, resizing from each side keeping the cells that fit, undo and redo.
#include "shell/board_edit.h"

#include <gtest/gtest.h>

#include <set>

#include "puzzle/rules/gear_traits.h"
#include "rules/draw_board.h"

namespace {

using DrawBoard::Draw;
using DrawBoard::Text;
using Entry = BoardEdit::Entry;

// Each kind goes into a set, where insert(...).second turns false on a repeat, and the set sizes
// are compared at the end. Together these show that no kind appears twice and none is missing.
TEST(BoardEdit, ThePaletteHoldsEveryTileAndPieceKindOnceWithAKeyEach) {
  const auto& p = BoardEdit::Palette();
  std::set<GearType> pieces;
  std::set<TileType> tiles;
  std::set<Engine::Key> keys;
  for (const Entry& e : p) {
    if (e.kind == Entry::Kind::Piece) {
      EXPECT_TRUE(pieces.insert(e.piece).second) << e.name;
    }
    if (e.kind == Entry::Kind::Tile) {
      EXPECT_TRUE(tiles.insert(e.tile).second) << e.name;
    }
    EXPECT_NE(e.key, Engine::Key::Unknown) << e.name;
    EXPECT_TRUE(keys.insert(e.key).second) << e.name << ": its key is another entry's";
    // The address difference is the entry's index in the palette, which the lookups by name and by
    // key must both give back.
    EXPECT_EQ(BoardEdit::EntryOf(e.name), &e - p.data());
    EXPECT_EQ(BoardEdit::EntryOfKey(e.key), &e - p.data());
  }
  // The eraser sits at index 0 and enters neither set, so the counts below cover tiles and pieces
  // alone.
  EXPECT_EQ(p.front().kind, Entry::Kind::Erase);
  EXPECT_EQ(tiles.size(), kAllTileTypes.size());
  EXPECT_EQ(pieces.size(), kAllGearTypes.size() - 1) << "every kind of the traits table but None";
  EXPECT_FALSE(pieces.count(GearType::None));
  EXPECT_EQ(p[static_cast<std::size_t>(BoardEdit::EntryOf(GearType::Start))].key, Engine::Key::Num1);
  EXPECT_EQ(p[static_cast<std::size_t>(BoardEdit::EntryOf(TileType::Locked))].key, Engine::Key::L);
  EXPECT_EQ(BoardEdit::EntryOf("nothing"), -1);
}

// Apart from the eraser, painting toggles: a cell that already shows the selected entry loses it.
// In SVE a FourDir replaces the V, and the second paint leaves an empty cell, not the V.
TEST(BoardEdit, PaintingLaysTheEntryAndASecondPaintTakesItAway) {
  struct Case {
    const char* why;
    std::vector<std::string> rows, locked;
    std::string entry;
    std::string after;  // Text() of the board after one paint of cell (1, 0)
    std::string again;  // and after a second one
  };
  // An x in the second list marks a Locked tile, which Text() shows as brackets. Piece and tile
  // are separate layers: changing one leaves the other, and only the eraser clears both.
  const Case cases[] = {
      {"a piece on an empty tile", {"S.E"}, {}, "FourDir", "SFE", "S.E"},
      {"a piece over another", {"SVE"}, {}, "FourDir", "SFE", "S.E"},
      {"a piece stays on its Locked tile", {"S.E"}, {".x."}, "Block", "S[B]E", "S[.]E"},
      {"a tile keeps its piece", {"SFE"}, {}, "Locked", "S[F]E", "SFE"},
      {"the eraser leaves a plain cell", {"SFE"}, {".x."}, "erase", "S.E", "S.E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BoardEdit edit(Draw(c.rows, c.locked));
    edit.Select(BoardEdit::EntryOf(c.entry));
    edit.Paint({1, 0});
    EXPECT_EQ(Text(edit.board()), c.after);
    edit.Paint({1, 0});
    EXPECT_EQ(Text(edit.board()), c.again);
  }
  BoardEdit edit(Draw({"S.E"}));
  // A refused paint must leave no undo step, or a later Undo would seem to do nothing.
  EXPECT_FALSE(edit.Paint({5, 0})) << "off the board";
  EXPECT_FALSE(edit.CanUndo());
}

TEST(BoardEdit, AStrokeIsOneEditAndItsFirstCellSaysWhetherItLaysOrTakesAway) {
  BoardEdit edit(Draw({".....", "....."}));
  edit.Select(BoardEdit::EntryOf(GearType::Block));
  edit.BeginStroke({0, 0});
  for (int x = 1; x < 4; ++x) edit.StrokeOver({x, 0});
  // (9, 9) lies outside the 5 x 2 board, so the stroke passes over it without a change.
  edit.StrokeOver({9, 9});
  edit.EndStroke();
  EXPECT_EQ(Text(edit.board()), "BBBB./.....");
  EXPECT_EQ(edit.UndoDepth(), 1);
  // Begun on a Block: the stroke takes Blocks away, and lays none on the empty cell it crosses.
  edit.BeginStroke({1, 0});
  edit.StrokeOver({1, 1});
  edit.StrokeOver({2, 0});
  edit.EndStroke();
  // Cells 1 and 2 of the top row are cleared; cell 3 was not crossed and keeps its Block.
  EXPECT_EQ(Text(edit.board()), "B..B./.....");
  EXPECT_EQ(edit.UndoDepth(), 2);
  // A stroke that changes nothing is no edit.
  edit.Select(BoardEdit::EntryOf("erase"));
  edit.BeginStroke({4, 1});
  edit.EndStroke();
  EXPECT_EQ(edit.UndoDepth(), 2);

  ASSERT_TRUE(edit.Undo());
  EXPECT_EQ(Text(edit.board()), "BBBB./.....");
  ASSERT_TRUE(edit.Undo());
  EXPECT_EQ(Text(edit.board()), "...../.....");
  EXPECT_FALSE(edit.Undo());
  ASSERT_TRUE(edit.Redo());
  EXPECT_EQ(Text(edit.board()), "BBBB./.....");
  // A new edit after an undo drops what lay ahead.
  EXPECT_FALSE(edit.Paint({4, 1})) << "erasing a plain cell changes nothing";
  // Two undos and one redo leave one edit ahead. The paint that changed nothing must not drop it;
  // the End laid next does.
  EXPECT_TRUE(edit.CanRedo());
  edit.Select(BoardEdit::EntryOf(GearType::End));
  edit.Paint({4, 1});
  EXPECT_FALSE(edit.CanRedo());
  EXPECT_EQ(Text(edit.board()), "BBBB./....E");
}

TEST(BoardEdit, ResizingFromEachSideKeepsTheCellsThatStillFit) {
  // 3 x 2, every cell different: where each lands shows the rule.
  const Rules::Board start = Draw({"SFV", "HEB"}, {"x..", "..."});
  struct Case {
    Direction side;
    int delta;
    std::string after;
  };
  // A change on the left or the top shifts the coordinates of the cells: with Left +1 the S goes
  // from (0, 0) to (1, 0), and its Locked tile goes with it.
  const Case cases[] = {
      {Direction::Right, +1, "[S]FV./HEB."},
      {Direction::Right, -1, "[S]F/HE"},
      {Direction::Down, +1, "[S]FV/HEB/..."},
      {Direction::Down, -1, "[S]FV"},
      {Direction::Left, +1, ".[S]FV/.HEB"},
      {Direction::Left, -1, "FV/EB"},
      {Direction::Up, +1, ".../[S]FV/HEB"},
      {Direction::Up, -1, "HEB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.side)) + " " + std::to_string(c.delta));
    BoardEdit edit(start);
    ASSERT_TRUE(edit.Resize(c.side, c.delta));
    EXPECT_EQ(Text(edit.board()), c.after);
    ASSERT_TRUE(edit.Undo());
    // Undo has to bring back the cells a shrink cut off as well, such as the S and H lost by Left
    // -1.
    EXPECT_TRUE(edit.board() == start);
  }
  BoardEdit one(Draw({"S"}));
  EXPECT_FALSE(one.Resize(Direction::Left, -1)) << "a board keeps one column";
  EXPECT_FALSE(one.Resize(Direction::Up, -1));
  EXPECT_FALSE(one.Resize(Direction::Up, 2));
  BoardEdit largest(Rules::Board(64, 3));
  EXPECT_FALSE(largest.Resize(Direction::Right, 1)) << "at most 64 columns";
  // Being at the full width does not stop the board from growing in height.
  EXPECT_TRUE(largest.Resize(Direction::Down, 1));
  EXPECT_EQ(largest.board().height(), 4);
}

TEST(BoardEdit, ChangedSaysWhetherTheBoardDiffersFromTheLastSave) {
  BoardEdit edit;
  EXPECT_EQ(edit.board().width(), BoardEdit::kNewWidth);
  EXPECT_FALSE(edit.Changed());
  // Nothing is selected first: the editor's initial choice already changes cell (0, 0) of a new
  // board.
  edit.Paint({0, 0});
  EXPECT_TRUE(edit.Changed());
  edit.MarkSaved();
  EXPECT_FALSE(edit.Changed());
  // Changed() follows the saved state, not the number of edits: undo leaves that state, and redo
  // returns to it.
  edit.Undo();
  EXPECT_TRUE(edit.Changed()) << "back before the save is a change too";
  edit.Redo();
  EXPECT_FALSE(edit.Changed());
}

}  // namespace
