// SPDX-License-Identifier: MIT
#include "puzzle/rules/level_code.h"

#include "puzzle/rules/words_mark.h"

#include <array>
#include <vector>

#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_reader.h"

namespace Rules {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kSideBits = 8;
constexpr int kSymbolBits = 5;
constexpr int kTileShift = 4;  // a symbol is tile * 16 + piece
constexpr std::size_t kChecksumChars = 4;
static_assert(kMaxLevelSide == 64, "CodeFaultText names the largest board");
static_assert(kAllGearTypes.size() <= 16, "a symbol keeps the piece in four bits");

// Each character's value in the alphabet, -1 for the others.
constexpr std::array<int, 256> kValues = [] {
  std::array<int, 256> v{};
  v.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return v;
}();

// CRC-24 as OpenPGP's armour uses it (RFC 4880, 6.1): a burst of up to 24 wrong bits, any one
// mistyped character or two swapped ones, always shows.
std::uint32_t Crc24(std::string_view text) {
  std::uint32_t crc = 0xB704CEu;
  for (const char ch : text) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(ch)) << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      if (crc & 0x1000000u) crc ^= 0x1864CFBu;
    }
  }
  return crc & 0xFFFFFFu;
}

class BitWriter {
 public:
  void Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(static_cast<std::uint8_t>((value >> i) & 1u));
  }
  // k zeros, then v (>= 1) in its k + 1 bits.
  void Gamma(std::uint32_t v) {
    int k = 0;
    while ((v >> (k + 1)) != 0) ++k;
    Put(0, k);
    Put(v, k + 1);
  }
  std::size_t size() const { return bits_.size(); }
  std::string Characters() const {
    std::string out;
    for (std::size_t i = 0; i < bits_.size(); i += 6) {
      unsigned v = 0;
      for (std::size_t b = 0; b < 6; ++b) v = (v << 1) | (i + b < bits_.size() ? bits_[i + b] : 0u);
      out += kAlphabet[v];
    }
    return out;
  }

 private:
  std::vector<std::uint8_t> bits_;
};

class BitReader {
 public:
  explicit BitReader(std::string_view chars) : chars_(chars) {}
  // False once the characters run out.
  bool Get(int bits, std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < bits; ++i) {
      if (at_ >= chars_.size() * 6) return false;
      const int v = kValues[static_cast<unsigned char>(chars_[at_ / 6])];
      out = (out << 1) | ((static_cast<unsigned>(v) >> (5 - at_ % 6)) & 1u);
      ++at_;
    }
    return true;
  }
  // An Elias gamma number of at most `maxBits` bits; false when the characters run out or its
  // zeros run past that.
  bool Gamma(int maxBits, std::uint32_t& out, bool& tooLong) {
    tooLong = false;
    int zeros = 0;
    std::uint32_t bit = 0;
    while (true) {
      if (!Get(1, bit)) return false;
      if (bit) break;
      if (++zeros >= maxBits) {
        tooLong = true;
        return false;
      }
    }
    std::uint32_t rest = 0;
    if (!Get(zeros, rest)) return false;
    out = (1u << zeros) | rest;
    return true;
  }
  // The bits left, and whether all of them are zeros.
  std::size_t Left() const { return chars_.size() * 6 - at_; }
  bool RestIsZero() {
    std::uint32_t bit = 0;
    while (Get(1, bit))
      if (bit) return false;
    return true;
  }

 private:
  std::string_view chars_;
  std::size_t at_ = 0;
};

unsigned Symbol(const Board& b, std::size_t i) {
  return (static_cast<unsigned>(b.TileAt(i)) << kTileShift) | static_cast<unsigned>(b.PieceAt(i));
}

void PutCells(BitWriter& w, const Board& b, bool dense) {
  const std::size_t n = b.CellCount();
  if (dense) {
    for (std::size_t i = 0; i < n; ++i) w.Put(Symbol(b, i), kSymbolBits);
    return;
  }
  std::uint32_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned s = Symbol(b, i);
    if (s == 0) {
      ++run;
      continue;
    }
    w.Gamma(run + 1);
    w.Put(s, kSymbolBits);
    run = 0;
  }
  if (run > 0) w.Gamma(run + 1);
}

// The whole board in bits, in the given mode.
BitWriter Payload(const Board& b, bool dense) {
  BitWriter w;
  w.Put(static_cast<std::uint32_t>(b.width()), kSideBits);
  w.Put(static_cast<std::uint32_t>(b.height()), kSideBits);
  w.Put(dense ? 1u : 0u, 1);
  PutCells(w, b, dense);
  return w;
}

CodeReading Fault(CodeFault f, std::string detail = {}) {
  CodeReading r;
  r.fault = f;
  r.detail = std::move(detail);
  return r;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A character as an error line may show it: printable ASCII as it is, anything else as its byte.
std::string Shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

// Reads the board the payload holds. `fault` Truncated when it ends too soon; Malformed,
// OverLimits or UnknownKind when its bits hold no level of this version.
CodeReading ReadPayload(std::string_view chars) {
  BitReader r(chars);
  std::uint32_t w = 0, h = 0, mode = 0;
  if (!r.Get(kSideBits, w) || !r.Get(kSideBits, h) || !r.Get(1, mode)) return Fault(CodeFault::Truncated);
  if (w < 1 || h < 1 || w > static_cast<std::uint32_t>(kMaxLevelSide) || h > static_cast<std::uint32_t>(kMaxLevelSide))
    return Fault(CodeFault::OverLimits, std::to_string(w) + " x " + std::to_string(h) + " tiles");
  Board board(static_cast<int>(w), static_cast<int>(h));
  const std::size_t n = board.CellCount();
  auto place = [&](std::size_t i, std::uint32_t s) -> std::optional<CodeReading> {
    const std::uint32_t piece = s & ((1u << kTileShift) - 1);
    const std::uint32_t tile = s >> kTileShift;
    if (piece >= kAllGearTypes.size())
      return Fault(CodeFault::UnknownKind, "piece value " + std::to_string(piece) + " at cell " + std::to_string(i));
    if (!TileTypeFromValue(tile)) return Fault(CodeFault::UnknownKind, "tile value " + std::to_string(tile) + " at cell " + std::to_string(i));
    board.SetTile(board.CellAt(i), static_cast<TileType>(tile));
    board.SetPieceAt(i, static_cast<GearType>(piece));
    return std::nullopt;
  };
  std::uint32_t s = 0;
  if (mode == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!r.Get(kSymbolBits, s)) return Fault(CodeFault::Truncated);
      if (auto f = place(i, s)) return *f;
    }
  } else {
    // A run is at most every cell plus one: its gamma has at most this many zeros before its 1.
    int maxZeros = 1;
    while ((static_cast<std::size_t>(1) << maxZeros) <= n + 1) ++maxZeros;
    std::size_t at = 0;
    while (at < n) {
      std::uint32_t run = 0;
      bool tooLong = false;
      if (!r.Gamma(maxZeros + 1, run, tooLong))
        return tooLong ? Fault(CodeFault::Malformed, "a run longer than the board") : Fault(CodeFault::Truncated);
      at += run - 1;
      if (at > n) return Fault(CodeFault::Malformed, "a run past the board's last cell");
      if (at == n) break;
      if (!r.Get(kSymbolBits, s)) return Fault(CodeFault::Truncated);
      // A plain cell is written as part of a run, never as a symbol of its own.
      if (s == 0) return Fault(CodeFault::Malformed, "a plain cell outside a run");
      if (auto f = place(at, s)) return *f;
      ++at;
    }
  }
  // What follows the board: the zeros of its last character, never a character more.
  if (r.Left() >= 6 || !r.RestIsZero()) return Fault(CodeFault::Malformed, "characters after the level");
  CodeReading ok;
  ok.board = std::move(board);
  return ok;
}

}  // namespace

std::string LevelCode(const Board& board) {
  if (board.CellCount() == 0) return {};
  const BitWriter runs = Payload(board, false);
  const BitWriter cells = Payload(board, true);
  const BitWriter& shorter = (cells.size() + 5) / 6 < (runs.size() + 5) / 6 ? cells : runs;
  return SealLevelCode(shorter.Characters());
}

std::string SealLevelCode(std::string_view payload) {
  for (const char c : payload)
    if (kValues[static_cast<unsigned char>(c)] < 0) return {};
  std::string code = std::string(kLevelCodePrefix) + std::string(payload);
  BitWriter sum;
  sum.Put(Crc24(code), 24);
  return code + sum.Characters();
}

CodeReading ReadLevelCode(std::string_view text) {
  // Counted before the spaces go: a text of a million spaces is refused without a copy.
  if (text.size() > kMaxLevelCodeLength * 2) return Fault(CodeFault::TooLong, std::to_string(text.size()) + " characters");
  std::string code;
  for (const char c : text)
    if (!IsSpace(c)) code += c;
  if (code.empty()) return Fault(CodeFault::Empty);
  if (code.size() > kMaxLevelCodeLength) return Fault(CodeFault::TooLong, std::to_string(code.size()) + " characters");
  // "CG", the version's digits, "-".
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (code.size() < 2 || upper(code[0]) != 'C' || upper(code[1]) != 'G') return Fault(CodeFault::NotACode);
  std::size_t dash = 2;
  while (dash < code.size() && code[dash] >= '0' && code[dash] <= '9') ++dash;
  if (dash == 2 || dash >= code.size() || code[dash] != '-') return Fault(CodeFault::NotACode);
  const std::string version = code.substr(2, dash - 2);
  if (version != kLevelCodePrefix.substr(2, kLevelCodePrefix.size() - 3)) return Fault(CodeFault::UnknownVersion, "version " + version);
  const std::string_view body = std::string_view(code).substr(dash + 1);
  for (std::size_t i = 0; i < body.size(); ++i)
    if (kValues[static_cast<unsigned char>(body[i])] < 0)
      return Fault(CodeFault::BadCharacter, Shown(body[i]) + " at character " + std::to_string(dash + 2 + i));
  if (body.size() <= kChecksumChars) return Fault(CodeFault::Truncated);
  const std::string_view payload = body.substr(0, body.size() - kChecksumChars);
  if (SealLevelCode(payload).substr(kLevelCodePrefix.size() + payload.size()) != body.substr(payload.size())) {
    // A code cut short reads its last characters as a checksum, and the rest ends too soon.
    CodeReading r = ReadPayload(payload);
    return Fault(r.fault == CodeFault::Truncated ? CodeFault::Truncated : CodeFault::Typo);
  }
  return ReadPayload(payload);
}

std::string_view CodeFaultText(CodeFault fault) {
  switch (fault) {
    case CodeFault::None: return "";
    case CodeFault::Empty: return TrNoop("There is no code to open: copy a level's code first.");
    case CodeFault::NotACode: return TrNoop("This is not a level code: a level code begins with CG1-.");
    case CodeFault::UnknownVersion: return TrNoop("This code comes from a newer version of the game: update it to open the level.");
    case CodeFault::TooLong: return TrNoop("This code is longer than any level's code.");
    case CodeFault::BadCharacter: return TrNoop("This code holds a character no level code has: check it letter by letter.");
    case CodeFault::Truncated: return TrNoop("This code is cut short: copy the whole code.");
    case CodeFault::Typo: return TrNoop("This code has a typo: check it letter by letter.");
    case CodeFault::Malformed: return TrNoop("This code is damaged: it holds no level.");
    case CodeFault::OverLimits: return TrNoop("This level is larger than the game allows (64 x 64 tiles at most).");
    case CodeFault::UnknownKind: return TrNoop("This level holds a piece this version of the game does not know: update it to open the level.");
  }
  return "";
}

std::string_view JudgeText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Solved: return "";
    case Verdict::WonAtStart: return TrNoop("This level is won before a move: it is no puzzle yet.");
    case Verdict::NoStart: return TrNoop("This level has no Start gear: nothing turns.");
    case Verdict::Unsolvable: return TrNoop("This level cannot be won.");
    case Verdict::GaveUp: return TrNoop("This level is too large for the game to make sure it can be won.");
    case Verdict::Cancelled: return TrNoop("The check of this level was stopped before it ended.");
  }
  return "";
}

std::string_view ToString(CodeFault fault) {
  switch (fault) {
    case CodeFault::None: return "none";
    case CodeFault::Empty: return "empty";
    case CodeFault::NotACode: return "not a code";
    case CodeFault::UnknownVersion: return "unknown version";
    case CodeFault::TooLong: return "too long";
    case CodeFault::BadCharacter: return "bad character";
    case CodeFault::Truncated: return "truncated";
    case CodeFault::Typo: return "typo";
    case CodeFault::Malformed: return "malformed";
    case CodeFault::OverLimits: return "over the limits";
    case CodeFault::UnknownKind: return "unknown kind";
  }
  return "?";
}

}  // namespace Rules
