// SPDX-License-Identifier: MIT
// Outside text (file names, values from files, a script's words) on its way into a line the
// program prints: read as UTF-8 one character at a time, with control characters and bytes that
// are not UTF-8 made visible, so that one line stays one line and a terminal is never sent an
// escape sequence it would obey.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Text {

// The character that begins at byte `at` of `text`: its code point and its length in bytes.
// False (and a length of 1) when the bytes there are no well-formed UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point past U+10FFFF).
bool DecodeUtf8(std::string_view text, std::size_t at, char32_t& codePoint, std::size_t& length);

// The control characters: C0 (NUL to U+001F), DEL and C1 (U+0080 to U+009F).
constexpr bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends `text` to `out` with every control character as '?' and every byte that is not part
// of a UTF-8 character as "\xNN" (two hexadecimal digits). Text that needs neither is copied as
// it is; nothing is allocated beyond what `out` grows by.
void AppendPrintable(std::string& out, std::string_view text);
std::string Printable(std::string_view text);

// Appends a code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace Engine::Text
