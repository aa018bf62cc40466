// SPDX-License-Identifier: MIT
// The level code's reader on any text: a board within the limits, whose own code reads back as
// the same board, or a named fault with its sentence; never anything else. The first byte picks
// the text as it is (odd) or the rest as payload characters sealed with a checksum that agrees
// (even), so that the reader behind the checksum is reached too.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "puzzle/rules/level_code.h"
#include "puzzle/rules/level_reader.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text;
  if (data[0] & 1) {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string payload;
    for (std::size_t i = 1; i < size; ++i) payload += kAlphabet[data[i] & 63];
    text = Rules::SealLevelCode(payload);
    Expect(!text.empty(), "payload characters of the alphabet are sealed");
  }
  const Rules::CodeReading r = Rules::ReadLevelCode(text);
  if (r.fault == Rules::CodeFault::None) {
    Expect(r.board.has_value(), "a code without a fault holds a board");
    const Rules::Board& b = *r.board;
    Expect(b.width() >= 1 && b.height() >= 1 && b.width() <= Rules::kMaxLevelSide && b.height() <= Rules::kMaxLevelSide,
           "a board within the limits");
    const Rules::CodeReading again = Rules::ReadLevelCode(Rules::LevelCode(b));
    Expect(again.board && *again.board == b, "the board's own code reads back as the same board");
  } else {
    Expect(!r.board.has_value(), "a fault holds no board");
    Expect(!Rules::CodeFaultText(r.fault).empty(), "every fault has its sentence");
  }
  return 0;
}
