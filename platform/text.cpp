// SPDX-License-Identifier: MIT
#include "platform/text.h"

namespace Engine::Text {

// Decodes, filters and encodes UTF-8. AppendPrintable steps through its input with DecodeUtf8,
// whose length says how far to move on even after a failure, and copies acceptable text in whole
// runs. `at` must lie inside the text, since the first byte is read without a bounds check.
// AppendUtf8 is the reverse of the decoder and takes no part in the filtering.
bool DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint, std::size_t& length) {
  length = 1;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) {
    codePoint = b0;
    return true;
  }
  std::size_t n;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return false;  // a continuation byte, an overlong lead (C0, C1) or past U+10FFFF (F5 to FF)
  }
  if (text.size() - at < n) return false;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char b = byte(at + i);
    if ((b & 0xC0u) != 0x80u) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = cp << 6 | (b & 0x3Fu);
  }
  // Overlong three- and four-byte forms, surrogates, and past the last code point.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
  codePoint = cp;
  length = n;
  return true;
}

void AppendPrintable(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plain = 0;  // start of the run of bytes copied as they are
  std::size_t i = 0;
  const auto flush = [&](std::size_t end) {
    out.append(text.data() + plain, end - plain);
  };
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t n = 1;
    // On failure n is 1, so just one byte is escaped and decoding resumes at the next: E2 followed
    // by "A" comes out as "\xe2A".
    const bool ok = DecodeUtf8(text, i, cp, n);
    if (ok && !IsControl(cp)) {
      i += n;
      continue;
    }
    flush(i);
    if (ok) {
      out.push_back('?');
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
    i += n;
    plain = i;
  }
  // Writes the run still open at the end, which is the whole text when nothing was replaced.
  flush(text.size());
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendPrintable(out, text);
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  // The lead byte carries the top bits and the length mark: 0x20AC becomes E2 82 AC.
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | cp >> 6);
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | cp >> 12);
    put(0x80 | (cp >> 6 & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | cp >> 18);
    put(0x80 | (cp >> 12 & 0x3F));
    put(0x80 | (cp >> 6 & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace Engine::Text
