// SPDX-License-Identifier: MIT
// Outside text on its way into a printed line (platform/text.h), the log that prints it, and the
// question which characters the installed fonts can draw (platform/fonts.h).
#include <gtest/gtest.h>

#include <string>

#include "platform/data_file.h"
#include "platform/fonts.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {

using Engine::Text::Printable;

TEST(PrintableText, ControlCharactersBecomeAQuestionMarkAndBytesThatAreNotUtf8AreEscaped) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "Straight and corner", "Straight and corner"},
      {"CJK and an emoji stay", "\xe6\xad\xaf\xe8\xbb\x8a \xf0\x9f\x99\x82", "\xe6\xad\xaf\xe8\xbb\x8a \xf0\x9f\x99\x82"},
      {"a newline forging a line", "key\n[error] forged", "key?[error] forged"},
      {"an escape sequence", "\x1b[31mred", "?[31mred"},
      {"NUL, tab, DEL", std::string("a\0b\tc\x7f", 6), "a?b?c?"},
      {"a C1 control (U+009B, CSI)", "a\xc2\x9b" "31m", "a?31m"},
      {"a stray byte", "lev\xff.json", "lev\\xff.json"},
      {"a continuation byte alone", "a\x80z", "a\\x80z"},
      {"an overlong NUL", "a\xc0\x80z", "a\\xc0\\x80z"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a sequence cut by the end", "ab\xe6\xad", "ab\\xe6\\xad"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.what;
}

TEST(PrintableText, AnExcerptIsCutBetweenCharacters) {
  // 41 three-byte characters: cut after 40 characters, not inside the 27th.
  std::string cjk;
  for (int i = 0; i < 41; ++i) cjk += "\xe6\xad\xaf";
  EXPECT_EQ(Engine::Excerpt(cjk, 40), cjk.substr(0, 120) + "...");
  EXPECT_EQ(Engine::Excerpt("a\nb", 80), "a?b");
  // What is shown is cut: a byte that is not UTF-8 shows as four characters (found by the
  // command line's fuzz harness: 200 such bytes made an error line of 800).
  EXPECT_EQ(Engine::Excerpt(std::string(200, '\xff'), 10), "\\xff\\xff...");
}

TEST(LogLines, QuotedTextCannotForgeALineOrSendAnEscapeToTheTerminal) {
  Engine::LogCapture log;
  Engine::Log::Warning(std::string("Preferences file: \"x\n[error] forged \x1b[2J\xff\""));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Preferences file: \"x?[error] forged ?[2J\\xff\"");
}

TEST(InstalledFonts, TheFirstCharacterNoFontCanDrawIsNamedWithItsText) {
  using Engine::Fonts::FirstUndrawable;
  // Japanese (kanji and kana) and Chinese: scripts/deps.sh installs a CJK font.
  const std::string_view plain = "Straight and corner", cjk = "\xe6\xad\xaf\xe8\xbb\x8a\xe3\x81\xa8\xe3\x82\xae\xe3\x82\xa2 \xe9\xbd\xbf\xe8\xbd\xae";
  EXPECT_FALSE(FirstUndrawable({plain, cjk}));
  // U+0378 and U+0379 are assigned to no character: no font maps them.
  const auto missing = FirstUndrawable({plain, cjk, "Gears \xcd\xb8 and \xcd\xb9"});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->text, 2u);
  EXPECT_EQ(missing->character, char32_t{0x378});
}

}  // namespace
