// SPDX-License-Identifier: MIT
// A level as a short text a player can send to a friend, and back: "CG1-" and the board in
// base64url (A-Z a-z 0-9 - _), ending in a checksum of four characters.
//
//   std::string code = Rules::LevelCode(board);          // "CG1-CAgCcMP3..."
//   Rules::CodeReading r = Rules::ReadLevelCode(code);    // r.board, or r.fault
//
// The characters after the prefix carry a stream of bits, six a character, most significant
// first:
//   width, height      8 bits each (a reader refuses 0 and anything above kMaxLevelSide)
//   mode               1 bit: 0 runs, 1 cells
//   the cells          column by column (the board's own order), each as its symbol
//                      tile * 16 + piece (the piece's GearType value, 0 for none; 5 bits):
//     runs:   for each cell that is not a Normal tile without a piece, the number of such
//             plain cells before it plus one (Elias gamma: k zeros, then the number in k + 1
//             bits), then its symbol; after the last one, the plain cells left, the same way,
//             when there are any
//     cells:  every cell's symbol
//   zeros up to the next whole character
// and then four characters: the CRC-24 (OpenPGP's) of the text before them, "CG1-" included.
// The writer takes whichever mode is shorter (runs on a tie), so a level always has the same
// code; an 8 x 8 level is some 30 to 60 characters. A symbol has room for sixteen kinds of
// piece, so a kind added later needs no new format: an older reader says it does not know it.
//
// What a reader refuses is a CodeFault, each with one sentence for the player (CodeFaultText);
// the caller (the game, the level tool) then judges the board (Rules::JudgeLevel): a code is
// shared and played only for a level that can be won and is not won at its start (JudgeText
// says why another is refused).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/rules/board.h"
#include "puzzle/rules/measures.h"

namespace Rules {

inline constexpr std::string_view kLevelCodePrefix = "CG1-";
// A code longer than this holds no level (the largest board's code is about 4,100 characters).
inline constexpr std::size_t kMaxLevelCodeLength = 6000;

// The code of a board of 1 x 1 to kMaxLevelSide x kMaxLevelSide cells; empty for the empty board.
std::string LevelCode(const Board& board);

enum class CodeFault : std::uint8_t {
  None = 0,
  Empty,          // nothing but spaces
  NotACode,       // does not begin with CG and a version
  UnknownVersion, // CG2- and on: a newer game's
  TooLong,        // longer than kMaxLevelCodeLength
  BadCharacter,   // a character outside base64url
  Truncated,      // ends before its level does
  Typo,           // the checksum does not agree
  Malformed,      // the checksum agrees, but the bits are no level (a forged or faulty code)
  OverLimits,     // a board of 0 or more than kMaxLevelSide cells a side
  UnknownKind,    // a piece value no kind of this version has
};

struct CodeReading {
  std::optional<Board> board;    // set when fault is None
  CodeFault fault = CodeFault::None;
  std::string detail;            // for the error line: the character and where, the size, ...
};

// Reads a code. Spaces, tabs and line breaks anywhere are ignored (a code pasted from a message
// may carry them), and the prefix may be in small letters.
CodeReading ReadLevelCode(std::string_view text);

// One sentence for the player: "This code is cut short: copy the whole code."
std::string_view CodeFaultText(CodeFault fault);

// Why a level of this verdict is neither shared nor played from a code, in one sentence for the
// player ("This level cannot be won."); empty for a solved one.
std::string_view JudgeText(Verdict verdict);

// The prefix, `payload` (characters of the alphabet) and their checksum: a code whose checksum
// agrees whatever its bits say (tests and the fuzz harness reach the reader behind the checksum
// this way). Empty when a character of `payload` is not one of the alphabet.
std::string SealLevelCode(std::string_view payload);

// The name of a fault, for tests and the dump: "truncated", "typo", ...
std::string_view ToString(CodeFault fault);

}  // namespace Rules
