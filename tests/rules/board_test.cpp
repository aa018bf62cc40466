// SPDX-License-Identifier: MIT
// The board value, the moves a player can make on it, the gear traits and reading a level file's
// fields into a board.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "puzzle/rules/board.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_reader.h"

namespace {

using namespace Rules;
using G = GearType;
using T = TileType;

// Checks the board as a plain value: how cells map to indices, what happens outside its edges, and
// that equality and hash depend on content and size.
TEST(BoardValue, CellsAreColumnMajorOffBoardReadsEmptyAndCopiesCompareAndHashByContent) {
  Board b(3, 2);
  EXPECT_EQ(b.CellCount(), 6u);
  // An index is column times height plus row: {1, 0} is 1 * 2 + 0 = 2, and going back, 5 is column
  // 2, row 1. The unequal sides make a row-major mix-up show.
  EXPECT_EQ(b.Index({1, 0}), 2u);
  EXPECT_EQ(b.CellAt(5), (Cell{2, 1}));
  b.SetPiece({2, 1}, G::Cross_L_U);
  b.SetTile({2, 1}, T::Locked);
  b.SetPiece({0, 0}, G::Block);
  EXPECT_EQ(b.Piece({2, 1}), G::Cross_L_U);
  EXPECT_EQ(b.Tile({2, 1}), T::Locked);
  EXPECT_EQ(b.PieceAt(0), G::Block);
  // A tile and a piece share a cell's byte without disturbing each other.
  b.SetTile({2, 1}, T::Normal);
  EXPECT_EQ(b.Piece({2, 1}), G::Cross_L_U);
  // One cell beyond each of the four edges. Reading there gives None and writing does nothing, so
  // callers may probe neighbours without checking bounds first.
  for (Cell off : {Cell{-1, 0}, Cell{3, 0}, Cell{0, 2}, Cell{0, -1}}) {
    EXPECT_FALSE(b.Contains(off));
    EXPECT_EQ(b.Piece(off), G::None);
    b.SetPiece(off, G::Start);  // ignored
  }
  Board copy = b;
  EXPECT_EQ(copy, b);
  EXPECT_EQ(copy.Hash(), b.Hash());
  // Changing the copy must leave b as it was; the two boards share no storage.
  copy.SetPiece({1, 1}, G::FourDir);
  EXPECT_NE(copy, b);
  // The size is part of the value: a 2 x 3 board of the same bytes is another board.
  EXPECT_NE(Board(2, 3), Board(3, 2));
  EXPECT_NE(Board(2, 3).Hash(), Board(3, 2).Hash());
  // b goes in twice and is kept once, which needs the hash and the equality to agree.
  std::unordered_set<Board, BoardHash> seen{b, copy, b};
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(Board(0, 5).CellCount(), 0u);
  // Reset is a fresh board of the new size, whatever the board held.
  copy.Reset(2, 3);
  EXPECT_EQ(copy, Board(2, 3));
  // A board with no columns equals a default one, so the leftover height of 4 is not part of its
  // value.
  copy.Reset(0, 4);
  EXPECT_EQ(copy, Board());
}

TEST(Moves, PiecesLiftWhenMovableOnANormalTileAndDropOnAnyEmptyCell) {
  // Column 0: Start, FourDir; column 1: End, Block; column 2: StraightV on a Locked tile, an
  // empty Locked tile; column 3: two empty Normal tiles.
  Board b(4, 2);
  b.SetPiece({0, 0}, G::Start);
  b.SetPiece({0, 1}, G::FourDir);
  b.SetPiece({1, 0}, G::End);
  b.SetPiece({1, 1}, G::Block);
  b.SetPiece({2, 0}, G::StraightV);
  b.SetTile({2, 0}, T::Locked);
  b.SetTile({2, 1}, T::Locked);
  // A move with its expected verdict; the text names the case when a check fails.
  struct Case {
    Move move;
    bool legal;
    const char* why;
  };
  const Case cases[] = {
      {{{0, 1}, {3, 0}}, true, "a FourDir to an empty Normal tile"},
      {{{1, 1}, {3, 1}}, true, "a Block on a Normal tile moves"},
      {{{0, 1}, {2, 1}}, true, "an empty Locked tile takes a piece"},
      {{{0, 0}, {3, 0}}, false, "a Start never lifts"},
      {{{1, 0}, {3, 0}}, false, "an End never lifts"},
      {{{2, 0}, {3, 0}}, false, "a piece on a Locked tile stays"},
      {{{3, 0}, {3, 1}}, false, "nothing to lift"},
      {{{0, 1}, {1, 0}}, false, "the target holds a piece"},
      {{{0, 1}, {0, 1}}, false, "its own cell"},
      {{{0, 1}, {4, 0}}, false, "off the board"},
      {{{0, 1}, {-1, 1}}, false, "off the board"},
  };
  // CanDrop and ApplyMove must give the same verdict for each move. ApplyMove works on a fresh
  // copy, so a legal move in one case does not alter the board of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CanDrop(b, c.move), c.legal);
    Board after = b;
    EXPECT_EQ(ApplyMove(after, c.move), c.legal);
    if (c.legal) {
      EXPECT_EQ(after.Piece(c.move.to), b.Piece(c.move.from));
      EXPECT_EQ(after.Piece(c.move.from), G::None);
      EXPECT_EQ(after.Tile(c.move.to), b.Tile(c.move.to)) << "tiles never move";
    } else {
      EXPECT_EQ(after, b) << "a refused move changes nothing";
    }
  }
  // Dropped on a Locked tile, a piece is there for good.
  Board b2 = b;
  // The FourDir was free to move from its Normal tile. After the drop it stands on the Locked tile
  // at {2, 1}, and the tile under a piece decides whether it lifts, so it cannot be taken back.
  ASSERT_TRUE(ApplyMove(b2, {{0, 1}, {2, 1}}));
  EXPECT_FALSE(CanLift(b2, {2, 1}));
}

// Checks the traits table against rules that hold across the gear types, so a new piece with an
// inconsistent row fails here.
TEST(GearTraitsTable, FamiliesSocketsAndSpeedsFollowTheKindsOfPiece) {
  for (G t : kAllGearTypes) {
    // The row found for a type must name that same type, which catches a table whose order has
    // drifted from the enum.
    const GearTraits& tr = Traits(t);
    SCOPED_TRACE(tr.name);
    EXPECT_EQ(tr.type, t);
    EXPECT_EQ(ToString(t), tr.name);
    // A two-wheel piece has its wheels at its two sockets; a single wheel meshes on all four.
    const int sockets[] = {0, 4, 2};
    // Indexed by the number of wheels: none gives 0 sockets, one gives 4, two give 2. A piece with
    // more than two wheels would need a longer array here.
    EXPECT_EQ(tr.socketCount, sockets[tr.wheels]);
    // The speed follows the size of the wheels (14 : 7 : 5), so that meshed wheels stay meshed.
    if (tr.wheels > 0) {
      // The array follows the order of the size classes, largest first. Class 0 gives 14 / 14 = 1,
      // class 1 gives 14 / 7 = 2 and class 2 gives 14 / 5 = 2.8, so the smaller wheel turns
      // faster. Reordering the size classes means reordering this array.
      const float size[] = {14, 7, 5};
      EXPECT_FLOAT_EQ(tr.speedFactor, 14.0f / size[static_cast<int>(tr.sizeClass)]);
    }
    // SocketIndex must undo the sockets array: looking up the direction stored at place k gives k
    // again.
    for (std::uint8_t k = 0; k < tr.socketCount; ++k) EXPECT_EQ(tr.SocketIndex(tr.sockets[k]), k);
  }
  // The names of the two-wheel pieces give their sockets in order.
  EXPECT_EQ(Traits(G::Cross_D_L).sockets[0], Direction::Down);
  EXPECT_EQ(Traits(G::Cross_D_L).sockets[1], Direction::Left);
  EXPECT_EQ(Traits(G::StartghtH).sockets[0], Direction::Left);
  // The cast makes a value outside the enum's members, and looking it up must still give a usable
  // row, not read past the table.
  EXPECT_FALSE(Traits(static_cast<G>(200)).movable) << "a value no member names reads as None";
}

// A level's grids are lists of columns, each running over the rows, matching the board's own
// order. Faults are checked by their whole message.
TEST(LevelReader, ReadsTheGridsColumnByColumnAndNamesTheFieldThatDoesNotFit) {
  // The outer lists have 3 entries for x and the inner ones 2 for y. In Gears the 3 is column 1,
  // row 0, and the 2 is column 2, row 1; in Tiles the 1 is column 1, row 1. Swapping the axes
  // would not fit this size.
  const nlohmann::json good = nlohmann::json::parse(R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 1], [0, 0]], "Gears": [[1, 0], [3, 0], [0, 2]]})");
  const Board b = ReadLevel(good, "l.json");
  EXPECT_EQ(b.width(), 3);
  EXPECT_EQ(b.height(), 2);
  EXPECT_EQ(b.Piece({1, 0}), G::FourDir);
  EXPECT_EQ(b.Piece({2, 1}), G::End);
  EXPECT_EQ(b.Tile({1, 1}), T::Locked);
  EXPECT_FALSE(ReadLevelFile(good, "l.json").par) << "a file of no par (as every file was before par) still loads";
  nlohmann::json withPar = good;
  // Neither the par nor an unknown key reaches the board, so ReadLevel still gives the same value
  // as for the file without them.
  withPar["par"] = 4;
  withPar["notes"] = "a key of a later version";
  EXPECT_EQ(ReadLevelFile(withPar, "l.json").par, 4);
  EXPECT_EQ(ReadLevel(withPar, "l.json"), b);
  struct Case {
    const char* text;
    const char* message;
  };
  // The number 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if
  // squeezed into a signed type. The message must show it as it was written. The cases with a bad
  // size carry no grids, so the size has to be checked before them.
  const Case cases[] = {
      {"[1]", "Level file l.json: expected a JSON object"},
      {R"({"size": {"x": 0, "y": 2}})", "Level file l.json: field \"size.x\": expected a number from 1 to 64, found 0"},
      {R"({"size": {"x": 18446744073709551615, "y": 2}})", "Level file l.json: field \"size.x\": expected a number from 1 to 64, found 18446744073709551615"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[11]]})", "Level file l.json: field \"Gears[0][0]\": unknown GearType value 11"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[18446744073709551615]]})", "Level file l.json: field \"Gears[0][0]\": unknown GearType value 18446744073709551615"},
      {R"({"size": {"x": 2, "y": 1}, "Tiles": [[0]], "Gears": [[0], [0]]})", "Level file l.json: field \"Tiles\": expected 2 columns (size.x), found 1"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": -1})", "Level file l.json: field \"par\": expected a whole number of moves from 0 to 9999, found -1"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": "3"})", "Level file l.json: field \"par\": expected a whole number of moves from 0 to 9999, found \"3\""},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": 2.5})", "Level file l.json: field \"par\": expected a whole number of moves from 0 to 9999, found 2.5"},
      {R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": 18446744073709551615})", "Level file l.json: field \"par\": expected a whole number of moves from 0 to 9999, found 18446744073709551615"},
  };
  for (const Case& c : cases) {
    try {
      // A fault must arrive as a LevelError. Text that is not JSON at all would throw the parser's
      // own exception, which is not caught here and fails the test.
      ReadLevel(nlohmann::json::parse(c.text), "l.json");
      // Reached when the reader threw nothing. The failure is recorded and the loop goes on to the
      // remaining cases.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const LevelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(DatabaseReader, ChaptersRunFromTheirFirstLevelToTheNextAndEveryFaultNamesItsField) {
  // A database with just a list of levels is complete: chapters come out empty and endless is off.
  const DatabaseFile plain = ReadDatabase(nlohmann::json::parse(R"({"levels": ["a.json", "b.json"]})"), "db.json");
  EXPECT_EQ(plain.levels, (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_TRUE(plain.chapters.empty());
  EXPECT_FALSE(plain.endless);

  const DatabaseFile db = ReadDatabase(nlohmann::json::parse(R"({"levels": ["a.json", "b.json", "c.json", "a.json", "d.json"],
      "chapters": [{"name": "One", "first": "a.json"}, {"name": "Two", "first": "c.json"}, {"name": "Three", "first": "a.json"}],
      "endless": true})"),
                                       "db.json");
  // An assert rather than an expect, since the lines below index into the list.
  ASSERT_EQ(db.chapters.size(), 3u);
  EXPECT_EQ(db.chapters[0].name, "One");
  // A chapter is a first index and a count. One starts at 0 and Two at 2, so One has 2 levels;
  // Three starts at 3, leaving Two 1 level and taking the last 2 of the 5 itself. The extra
  // parentheses keep the comma in the template arguments from splitting the macro's arguments.
  EXPECT_EQ((std::pair{db.chapters[0].first, db.chapters[0].count}), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ((std::pair{db.chapters[1].first, db.chapters[1].count}), (std::pair<std::size_t, std::size_t>{2, 1}));
  // A file listed twice: the chapter begins at the entry after the previous chapter's first.
  EXPECT_EQ((std::pair{db.chapters[2].first, db.chapters[2].count}), (std::pair<std::size_t, std::size_t>{3, 2}));
  EXPECT_TRUE(db.endless);

  // The levels field without its braces, so that each case below can add its own fields after it.
  const std::string two = R"("levels": ["a.json", "b.json"])";
  std::string cjk40;  // 40 characters of 3 bytes each
  for (int i = 0; i < 40; ++i) cjk40 += "\xe6\xad\xaf";
  const std::string cjk41 = cjk40 + "\xe8\xbb\x8a";
  // Forty characters are the longest name accepted. They take 120 bytes, so a limit counted in
  // bytes would refuse this one.
  EXPECT_EQ(ReadDatabase(nlohmann::json::parse("{" + two + R"(, "chapters": [{"name": ")" + cjk40 + R"(", "first": "a.json"}]})"), "db.json")
                .chapters[0]
                .name,
            cjk40);
  // Each entry pairs a database text with the message expected after the common prefix. A
  // chapter's first level is searched for after the previous chapter's: with Two at b.json, index
  // 1, nothing follows for a third chapter. a.json is then reported as coming before, while
  // z.json, which is nowhere in the list, is reported as not in it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"level": []})", R"(field "levels": missing)"},
      {R"({"levels": "a.json"})", R"(field "levels": expected an array of file names)"},
      {R"({"levels": []})", R"(field "levels": the list is empty; it needs at least one level)"},
      {R"({"levels": ["a.json", 3]})", R"(field "levels[1]": expected a file name)"},
      {"{" + two + R"(, "endless": 1})", R"(field "endless": expected true or false, found 1)"},
      {"{" + two + R"(, "chapters": {}})", R"(field "chapters": expected an array of {"name": ..., "first": level file})"},
      {"{" + two + R"(, "chapters": [{"first": "a.json"}]})", R"(field "chapters[0].name": expected the chapter's name)"},
      {"{" + two + R"(, "chapters": [{"name": "", "first": "a.json"}]})", R"(field "chapters[0].name": expected 1 to 40 characters, found 0)"},
      {"{" + two + R"(, "chapters": [{"name": "One"}]})", R"(field "chapters[0].first": expected the file name of its first level)"},
      {"{" + two + R"(, "chapters": [{"name": "One", "first": "b.json"}]})", R"(field "chapters[0].first": the first chapter begins at the first level, "a.json")"},
      {"{" + two + R"(, "chapters": [{"name": "One", "first": "a.json"}, {"name": "Two", "first": "z.json"}]})",
       R"(field "chapters[1].first": "z.json" is not in "levels")"},
      {"{" + two + R"(, "chapters": [{"name": "One", "first": "a.json"}, {"name": "Two", "first": "b.json"}, {"name": "Three", "first": "a.json"}]})",
       R"(field "chapters[2].first": "a.json" comes before the previous chapter's first level)"},
      {"{" + two + R"(, "chapters": [{"name": "One", "first": "a.json"}, {"name": "One", "first": "b.json"}]})",
       R"(field "chapters[1].name": "One" names an earlier chapter too)"},
      // Names count characters, not bytes, and hold none that would break the line they show in.
      {"{" + two + R"(, "chapters": [{"name": ")" + cjk41 + R"(", "first": "a.json"}]})",
       R"(field "chapters[0].name": expected 1 to 40 characters, found 41)"},
      {"{" + two + R"(, "chapters": [{"name": "a\u0000b", "first": "a.json"}]})",
       R"(field "chapters[0].name": expected a name without a NUL character (at character 2))"},
      {"{" + two + R"(, "chapters": [{"name": "a\u001b[2Jb", "first": "a.json"}]})",
       R"(field "chapters[0].name": expected a name without control characters, found one at character 2)"},
      {"{" + two + R"(, "chapters": [{"name": "ab\u0085", "first": "a.json"}]})",
       R"(field "chapters[0].name": expected a name without control characters, found one at character 3)"},
      // The system reads a file name up to a NUL: the rest would be ignored.
      {R"({"levels": ["a.json\u0000evil"]})", R"(field "levels[0]": "a.json?evil": a file name cannot hold a NUL character)"},
      // A value nested past any stack is named, not printed.
      {"{" + two + R"(, "endless": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       R"(field "endless": expected true or false, found a list)"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ReadDatabase(nlohmann::json::parse(text), "db.json");
      ADD_FAILURE() << "accepted " << text;
    } catch (const LevelError& e) {
      EXPECT_EQ(std::string(e.what()), "Level database db.json: " + message);
    }
  }
}

// The card and its art are optional, and art needs a card to show on. Lengths are counted in
// characters, as for names.
TEST(DatabaseReader, AChapterMayCarryACardWithHowToPlaysArtAndEveryFaultNamesItsField) {
  const std::string two = R"("levels": ["a.json", "b.json"])";
  const DatabaseFile db = ReadDatabase(nlohmann::json::parse("{" + two + R"(, "chapters": [{"name": "One", "first": "a.json"},
      {"name": "Two", "first": "b.json", "card": "A piece dropped here stays.", "art": ["locked", "straight"]}]})"),
                                       "db.json");
  // A chapter without a card (as every database before cards) has none.
  EXPECT_EQ(db.chapters[0].card, "");
  EXPECT_TRUE(db.chapters[0].art.empty());
  EXPECT_EQ(db.chapters[1].card, "A piece dropped here stays.");
  // The pictures keep the order in which the file lists them.
  EXPECT_EQ(db.chapters[1].art, (std::vector<std::string>{"locked", "straight"}));
  // A card without art, and a card of 160 characters (here of 3 bytes each).
  std::string long160;
  for (int i = 0; i < 160; ++i) long160 += "\xe6\xad\xaf";
  // Getting a result at all shows that 160 characters, 480 bytes here, are accepted, since a
  // refusal would throw. The check itself shows that a card may stand without art.
  EXPECT_TRUE(ReadDatabase(nlohmann::json::parse("{" + two + R"(, "chapters": [{"name": "One", "first": "a.json", "card": ")" + long160 + R"("}]})"),
                           "db.json")
                  .chapters[0]
                  .art.empty());

  // Leaves the chapter object open after its first level, so each case adds its fields and then
  // closes the object, the list and the database.
  const std::string one = "{" + two + R"(, "chapters": [{"name": "One", "first": "a.json", )";
  // The x after the long text makes 161 characters, one over the limit. Picture names are matched
  // with their case, so "Locked" is refused although "locked" is known. A repeated picture is
  // reported at its second place, art[1].
  const std::vector<std::pair<std::string, std::string>> cases = {
      {one + R"("card": 3}]})", R"(field "chapters[0].card": expected the card's text, found 3)"},
      {one + R"("card": ""}]})", R"(field "chapters[0].card": expected 1 to 160 characters, found 0)"},
      {one + R"("card": ")" + long160 + R"(x"}]})", R"(field "chapters[0].card": expected 1 to 160 characters, found 161)"},
      {one + R"("card": "one\ntwo"}]})", R"(field "chapters[0].card": expected a card without control characters, found one at character 4)"},
      {one + R"("art": ["locked"]}]})", R"(field "chapters[0].art": art shows on the chapter's card: give the chapter a "card" too)"},
      {one + R"("card": "c", "art": "locked"}]})",
       R"(field "chapters[0].art": expected a list of up to 3 names of How to play's pictures)"},
      {one + R"("card": "c", "art": ["start", "end", "block", "corner"]}]})",
       R"(field "chapters[0].art": expected a list of up to 3 names of How to play's pictures)"},
      {one + R"("card": "c", "art": ["Locked"]}]})",
       R"(field "chapters[0].art[0]": "Locked" is none of start, end, fourDir, straight, corner, block, locked)"},
      {one + R"("card": "c", "art": [7]}]})", R"(field "chapters[0].art[0]": expected one of start, end, fourDir, straight, corner, block, locked)"},
      {one + R"("card": "c", "art": ["end", "end"]}]})", R"(field "chapters[0].art[1]": "end" is shown once already)"},
  };
  // Each text breaks one rule, so the message shows which check refused it and which field it
  // blamed.
  for (const auto& [text, message] : cases) {
    try {
      ReadDatabase(nlohmann::json::parse(text), "db.json");
      ADD_FAILURE() << "accepted " << text;
    } catch (const LevelError& e) {
      EXPECT_EQ(std::string(e.what()), "Level database db.json: " + message);
    }
  }
}

}  // namespace
