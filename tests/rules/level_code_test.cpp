// SPDX-License-Identifier: MIT
// Level codes: boards of every size and density there and back, the same board always the same
// code, short codes for the boards players make, every typo and cut seen, each fault named, and
// the codes of a few boards and of every shipped level pinned so that a change of the format
// shows. The shipped levels' codes are kept in tests/golden/level_codes.json; after a change of
// the level set, write it again (and look at the diff: only the levels that changed may move):
//   COGSONG_UPDATE_GOLDEN=1 ./build-test/rules_tests --gtest_filter='LevelCode.Shipped*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "draw_board.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_code.h"
#include "puzzle/rules/level_reader.h"

namespace {

using namespace Rules;
using DrawBoard::Draw;
using DrawBoard::Text;

// A board of w x h whose cells are, each with the chance `fill`, a random tile and piece
// (every kind, a Locked tile without a piece included).
Board RandomBoard(std::mt19937& rng, int w, int h, double fill) {
  Board b(w, h);
  for (std::size_t i = 0; i < b.CellCount(); ++i) {
    if (static_cast<double>(rng() % 1000) >= fill * 1000) continue;
    b.SetTile(b.CellAt(i), rng() % 3 == 0 ? TileType::Locked : TileType::Normal);
    b.SetPieceAt(i, kAllGearTypes[rng() % kAllGearTypes.size()]);
  }
  return b;
}

TEST(LevelCode, EveryBoardComesBackAsItWasAndAlwaysHasTheSameCode) {
  std::mt19937 rng(20);
  std::vector<Board> boards = {Board(1, 1), Board(64, 64), Board(64, 1), Board(1, 64), Draw({"S"}), Draw({"SFE"}, {"..x"})};
  // Full boards of the largest size, the densest the runs would write longest.
  Board full(64, 64);
  for (std::size_t i = 0; i < full.CellCount(); ++i) {
    full.SetTile(full.CellAt(i), TileType::Locked);
    full.SetPieceAt(i, GearType::Block);
  }
  boards.push_back(full);
  for (int k = 0; k < 1000; ++k) {
    const int w = 1 + static_cast<int>(rng() % (k < 900 ? 10 : 64));
    const int h = 1 + static_cast<int>(rng() % (k < 900 ? 10 : 64));
    boards.push_back(RandomBoard(rng, w, h, static_cast<double>(rng() % 101) / 100.0));
  }
  for (const Board& b : boards) {
    const std::string code = LevelCode(b);
    ASSERT_EQ(code.rfind("CG1-", 0), 0u) << Text(b);
    for (const char c : code.substr(4)) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << code;
    const CodeReading r = ReadLevelCode(code);
    ASSERT_EQ(r.fault, CodeFault::None) << code << ": " << ToString(r.fault) << " " << r.detail;
    ASSERT_TRUE(*r.board == b) << code;
    ASSERT_EQ(LevelCode(*r.board), code);
  }
  EXPECT_EQ(LevelCode(Board()), "");
}

// Pinned: a change of the format (or of the checksum) changes these, and every code players
// have sent each other with them.
TEST(LevelCode, TheFormatOfThesePinnedBoardsStays) {
  struct Case {
    std::vector<std::string> rows, locked;
    const char* code;
  };
  const Case cases[] = {
      {{"S.E", ".F."}, {}, "CG1-AwJCxxIZIf_"},
      {{"S1..", "V.B.", "3FFE"}, {"..x.", "....", "x..."}, "CG1-BANDJxMh4VRsQvvpx"},
      {{"B"}, {"x"}, "CG1-AQF0iZSl"},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelCode(Draw(c.rows, c.locked)), c.code) << Text(Draw(c.rows, c.locked));
}

TEST(LevelCode, ThePlayersBoardsHaveShortCodes) {
  std::mt19937 rng(8);
  std::size_t longest = 0, longestHalf = 0;
  for (int k = 0; k < 300; ++k) {
    const double fill = static_cast<double>(rng() % 101) / 100.0;
    const std::size_t n = LevelCode(RandomBoard(rng, 8, 8, fill)).size();
    longest = std::max(longest, n);
    if (fill <= 0.5) longestHalf = std::max(longestHalf, n);
  }
  // Any 8 x 8 board, every cell full; and one of a level's usual density.
  EXPECT_LT(longest, 70u);
  EXPECT_LT(longestHalf, 62u);
  EXPECT_LT(LevelCode(Draw({"S..F....", "..V.....", "....H..E", "B.......", "........", "..1...F.", "........", ".F.....E"})).size(), 40u);
}

TEST(LevelCode, EveryMistypedCharacterAndEveryCutIsSeen) {
  std::mt19937 rng(3);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (int k = 0; k < 6; ++k) {
    const Board b = RandomBoard(rng, 3 + k, 4, 0.4);
    const std::string code = LevelCode(b);
    for (std::size_t i = 4; i < code.size(); ++i) {
      for (const char c : alphabet) {
        if (c == code[i]) continue;
        std::string typo = code;
        typo[i] = c;
        const CodeReading r = ReadLevelCode(typo);
        ASSERT_FALSE(r.board) << typo << " read as a board";
        ASSERT_TRUE(r.fault == CodeFault::Typo || r.fault == CodeFault::Truncated) << typo << ": " << ToString(r.fault);
      }
      // Two neighbours swapped.
      if (i + 1 < code.size() && code[i] != code[i + 1]) {
        std::string swapped = code;
        std::swap(swapped[i], swapped[i + 1]);
        EXPECT_FALSE(ReadLevelCode(swapped).board) << swapped;
      }
    }
    for (std::size_t n = 5; n < code.size(); ++n) EXPECT_EQ(ReadLevelCode(code.substr(0, n)).fault, CodeFault::Truncated) << code.substr(0, n);
  }
}

TEST(LevelCode, AFaultIsNamedWithItsSentence) {
  const std::string good = LevelCode(Draw({"S.E", ".F."}));
  // Payloads sealed with a checksum that agrees: what the reader finds behind it.
  // 0 x 2, then 65 x 1 (8 bits each, the mode, ...).
  const std::string zeroWide = SealLevelCode("AAI");
  const std::string tooWide = SealLevelCode("QQGA");
  // 1 x 1, cells mode, symbol 15 (a piece value no kind has).
  const std::string unknownKind = SealLevelCode("AQG8");
  // 1 x 1, runs mode, a run of 2 on a board of one cell.
  const std::string pastTheEnd = SealLevelCode("AQEw");
  // A character after the level.
  const std::string extra = SealLevelCode(good.substr(4, good.size() - 8) + "A");
  struct Case {
    std::string text;
    CodeFault fault;
    const char* detail;  // a part of it; "" when any
  };
  const Case cases[] = {
      {"", CodeFault::Empty, ""},
      {" \n\t ", CodeFault::Empty, ""},
      {"hello", CodeFault::NotACode, ""},
      {"CG-AAAA", CodeFault::NotACode, ""},
      {"CG1", CodeFault::NotACode, ""},
      {"CG2-" + good.substr(4), CodeFault::UnknownVersion, "version 2"},
      {"CG10-AAAAAAAA", CodeFault::UnknownVersion, "version 10"},
      {good.substr(0, 6) + "*" + good.substr(7), CodeFault::BadCharacter, "'*' at character 7"},
      {good.substr(0, 6) + "\xC3\xA9" + good.substr(7), CodeFault::BadCharacter, "byte 0xC3 at character 7"},
      {good.substr(0, 7), CodeFault::Truncated, ""},
      {"CG1-", CodeFault::Truncated, ""},
      {std::string(kMaxLevelCodeLength + 1, 'A'), CodeFault::TooLong, ""},
      {zeroWide, CodeFault::OverLimits, "0 x 2"},
      {tooWide, CodeFault::OverLimits, "65 x"},
      {unknownKind, CodeFault::UnknownKind, "piece value 15"},
      {pastTheEnd, CodeFault::Malformed, "past the board"},
      {extra, CodeFault::Malformed, "after the level"},
  };
  for (const Case& c : cases) {
    const CodeReading r = ReadLevelCode(c.text);
    EXPECT_EQ(r.fault, c.fault) << c.text << ": " << ToString(r.fault) << " (" << r.detail << ")";
    EXPECT_FALSE(r.board) << c.text;
    EXPECT_NE(r.detail.find(c.detail), std::string::npos) << c.text << ": " << r.detail;
    const std::string_view sentence = CodeFaultText(r.fault);
    EXPECT_TRUE(!sentence.empty() && sentence.back() == '.' && sentence.find('\n') == std::string_view::npos) << sentence;
  }
  // What a code pasted from a message carries around it, and a prefix in small letters.
  for (const std::string& pasted : {"  " + good + "\n", "cg1-" + good.substr(4), good.substr(0, 9) + "\n" + good.substr(9)})
    EXPECT_TRUE(ReadLevelCode(pasted).board) << pasted;
  EXPECT_EQ(SealLevelCode("AB*"), "");
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

TEST(LevelCode, ShippedLevelsHaveTheirPinnedCodesAndComeBack) {
  const std::string dir = std::string(COGSONG_SOURCE_DIR) + "/assets/levels/";
  const std::string golden = std::string(COGSONG_SOURCE_DIR) + "/tests/golden/level_codes.json";
  const DatabaseFile db = ReadDatabase(ReadJson(dir + "database.json"), dir + "database.json");
  nlohmann::ordered_json codes = nlohmann::ordered_json::object();
  for (const std::string& name : db.levels) {
    const Board b = ReadLevel(ReadJson(dir + name), dir + name);
    codes[name] = LevelCode(b);
    const CodeReading r = ReadLevelCode(codes[name].get<std::string>());
    ASSERT_TRUE(r.board && *r.board == b) << name;
  }
  if (std::getenv("COGSONG_UPDATE_GOLDEN")) {
    std::ofstream(golden) << codes.dump(2) << "\n";
    GTEST_SKIP() << "wrote " << golden;
  }
  const nlohmann::json pinned = ReadJson(golden);
  for (const auto& [name, code] : codes.items()) EXPECT_EQ(pinned.value(name, ""), code) << name;
  EXPECT_EQ(pinned.size(), codes.size()) << "the table names levels the database does not, or misses some";
}

}  // namespace
