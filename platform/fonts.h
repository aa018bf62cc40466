// SPDX-License-Identifier: MIT
// Which characters the installed fonts can draw. A label's text falls back from the game's own
// font to any installed font that has the glyph, so a character is drawable when some installed
// font has it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Fonts {

struct Undrawable {
  std::size_t text;      // index in the texts asked about
  char32_t character;    // its first character no installed font has a glyph for
};

// The first of `texts` holding a character no installed font has a glyph for (a byte that is
// not UTF-8 counts as U+FFFD); nothing when every character can be drawn. Text of printable
// ASCII alone is not looked at (the game's own font, a dependency, draws all of it); for the
// rest the fonts are listed at each call (some milliseconds): ask once, about every text.
std::optional<Undrawable> FirstUndrawable(const std::vector<std::string_view>& texts);

// What an error line says of it: no installed font can draw "X" (U+XXXX) of "TEXT" (the text
// cut and made printable).
std::string Describe(const Undrawable& missing, const std::vector<std::string_view>& texts);

}  // namespace Engine::Fonts
