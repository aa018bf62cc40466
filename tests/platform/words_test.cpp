// SPDX-License-Identifier: MIT
// The player's language (platform/words.h): plural forms, reading compiled catalogues, choosing a
// catalogue from the environment, and the English that stands in for what is not translated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/words.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine::Words;

// The bytes of a .mo file: the header entry, then key -> translation (plural forms joined by \0),
// in either byte order.
std::string MoBytes(std::map<std::string, std::string> entries, const std::string& pluralForms, bool bigEndian = false) {
  // The header sits under the empty key, which std::map sorts first, so it becomes the first
  // entry. The map is taken by value, so adding to it leaves the caller's alone.
  entries[""] = "Content-Type: text/plain; charset=UTF-8\n" + (pluralForms.empty() ? "" : "Plural-Forms: " + pluralForms + "\n");
  const std::uint32_t n = static_cast<std::uint32_t>(entries.size());
  std::string head, strings;
  // Appends one 32-bit number in the chosen byte order: 28 becomes 1c 00 00 00 in little endian
  // and 00 00 00 1c in big endian.
  auto word = [&](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(bigEndian ? (v >> (24 - 8 * i)) & 0xff : (v >> (8 * i)) & 0xff);
  };
  // Seven header words of 4 bytes make 28, where the originals' table starts. Each table holds 8
  // bytes per entry, a length and an offset, so two tables take 16 * n. With two entries the
  // translations' table is at 44 and the strings begin at 60.
  const std::uint32_t tables = 28, data = tables + 16 * n;
  // The magic number is written in the file's own byte order, which is how a reader tells the two
  // orders apart.
  word(head, 0x950412deu);
  word(head, 0);
  word(head, n);
  word(head, tables);
  word(head, tables + 8 * n);
  // The last two words are the size and offset of the optional hash table. Zero size means there
  // is none, and lookups rest on the sorted originals.
  word(head, 0);
  word(head, 0);
  std::string originals, translations;
  // The first pass lays down the keys, the second the translations. Both walk the map in the same
  // sorted order, so entry i of one table belongs to entry i of the other.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [k, v] : entries) {
      const std::string& s = pass == 0 ? k : v;
      // The length leaves out the closing NUL but counts a NUL between plural forms. The offset
      // must be taken before the string is appended, while strings.size() is still its start.
      word(pass == 0 ? originals : translations, static_cast<std::uint32_t>(s.size()));
      word(pass == 0 ? originals : translations, data + static_cast<std::uint32_t>(strings.size()));
      strings += s;
      strings += '\0';
    }
  return head + originals + translations + strings;
}

// Form numbers are worked out from the expression text alone. In the Russian rule 12 ends in 2,
// but 12 % 100 is neither below 10 nor at least 20, so it falls through to form 2; 24 passes that
// check and gets form 1.
TEST(Words, PluralFormsAreTheExpressionsOfTheCatalogueHeaders) {
  const struct {
    const char* expression;
    std::vector<std::pair<unsigned long, long>> forms;  // n -> form
  } cases[] = {
      {"(n != 1)", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},                 // English, German, Spanish
      {"(n > 1)", {{0, 0}, {1, 0}, {2, 1}, {1000000, 1}}},              // French, Brazilian Portuguese
      {"0", {{0, 0}, {1, 0}, {7, 0}}},                                  // Japanese
      {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
       {{1, 0}, {11, 2}, {21, 0}, {2, 1}, {12, 2}, {24, 1}, {5, 2}, {111, 2}}},  // Russian: nesting, && and ||
      {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {102, 5}}},  // Arabic: six forms
      {"!(n <= 1)", {{1, 0}, {2, 1}}},
  };
  for (const auto& c : cases)
    for (const auto& [n, form] : c.forms) EXPECT_EQ(PluralForm(c.expression, n), form) << c.expression << " at n = " << n;
  // -1 stands for an expression that gives no form: broken syntax, a name other than n, text left
  // over after the end, or a remainder by zero.
  for (const char* bad : {"", "n +", "(n != 1", "n ? 1", "x", "n % 0", "n != 1)", "n = 1"})
    EXPECT_EQ(PluralForm(bad, 3), -1) << '"' << bad << '"';
}

TEST(Words, ACatalogueFindsWordsContextsAndPluralFormsInEitherByteOrder) {
  for (bool big : {false, true}) {
    // The plural strings below are built with explicit lengths (8 + 1 + 9 = 18 bytes, and 17 with
    // the two-byte ü), since a plain literal would end at its first NUL.
    Catalogue c;
    std::string why;
    ASSERT_TRUE(c.Read(MoBytes({{"Levels", "Level"},
                                {std::string("chapter\x04") + "Four ways", "Vier Wege"},
                                {std::string("{n} move\0{n} moves", 18), std::string("{n} Zug\0{n} Züge", 17)},
                                {"Empty", ""}},
                               "nplurals=2; plural=(n != 1);", big),
                       why))
        << why;
    ASSERT_NE(c.Find("Levels"), nullptr);
    EXPECT_EQ(*c.Find("Levels"), "Level");
    EXPECT_EQ(c.Find("Four ways"), nullptr) << "a word in a context is found only in it";
    // The context is joined on as a separate literal because a hex escape runs on over hex digits:
    // written together, \x04 would swallow the F of Four.
    ASSERT_NE(c.Find(std::string("chapter\x04") + "Four ways"), nullptr);
    EXPECT_EQ(*c.Find(std::string("chapter\x04") + "Four ways"), "Vier Wege");
    // The singular alone is the lookup key, though the stored original holds both forms. For n = 1
    // the rule (n != 1) gives 0, the first form; 0 and 5 give 1, the second.
    ASSERT_NE(c.FindPlural("{n} move", 1), nullptr);
    EXPECT_EQ(*c.FindPlural("{n} move", 1), "{n} Zug");
    EXPECT_EQ(*c.FindPlural("{n} move", 0), "{n} Züge");
    EXPECT_EQ(*c.FindPlural("{n} move", 5), "{n} Züge");
    EXPECT_EQ(c.Find("Empty"), nullptr) << "an empty translation is none";
    EXPECT_EQ(c.Find("Missing"), nullptr);
  }
}

TEST(Words, BytesThatAreNoCatalogueAreRefusedWithTheReason) {
  const std::string good = MoBytes({{"a", "b"}}, "nplurals=2; plural=(n != 1);");
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string pastEnd = good;
  // Bytes 12 to 15 hold the table's offset, low byte first, so changing byte 15 turns 28 into
  // 0x7f00001c.
  pastEnd[15] = '\x7f';  // the originals' table far past the end
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nothing", "", "too short"},
      {"another file", badMagic, "not a compiled gettext catalogue"},
      {"cut short", good.substr(0, good.size() - 6), "runs past its end"},
      {"a table past the end", pastEnd, "past its end"},
      {"a plural rule it cannot read", MoBytes({{"a", "b"}}, "nplurals=2; plural=(n != ;"), "Plural-Forms"},
  };
  // In the case cut short, the 6 missing bytes take the last translation and the tail of the
  // header text, so the tables themselves are whole and the fault lies in where they point.
  for (const auto& c : cases) {
    Catalogue cat;
    std::string why;
    EXPECT_FALSE(cat.Read(c.bytes, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    // A refused read leaves no entries behind, even when the strings were readable and just the
    // plural rule failed.
    EXPECT_EQ(cat.size(), 0u) << c.what;
  }
}

// Charset and modifier do not count, and a region without its own catalogue takes one of the same
// language: pt_PT gets pt_BR. An empty result means English.
TEST(Words, TheLanguageAskedForFindsItsCatalogue) {
  const std::vector<std::string> available = {"de", "es", "fr", "ja", "pt_BR"};
  const struct {
    const char* asked;
    const char* catalogue;
  } cases[] = {
      {"de", "de"},         {"de_DE.UTF-8", "de"}, {"de_AT.UTF-8@euro", "de"}, {"fr_CA", "fr"},   {"ja_JP.eucJP", "ja"},
      {"pt_BR.UTF-8", "pt_BR"}, {"pt_PT", "pt_BR"},  {"pt", "pt_BR"},           {"en_GB", ""},    {"C", ""},
      {"C.UTF-8", ""},      {"POSIX", ""},         {"ru_RU.UTF-8", ""},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(c.asked, available), c.catalogue) << c.asked;
}

// The environment's variables for a test, restored after it.
class Environment {
 public:
  // A null value unsets the variable, which differs from setting it to an empty string.
  void Set(const char* name, const char* value) {
    // Just the first Set of a name saves its value; a later one would otherwise record the test's
    // own setting as the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class WordsInUse : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folders.
    // Anything left there under the same id is removed first.
    dir_ = fs::temp_directory_path() / ("cogsong_words_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    Write("de", MoBytes({{"Levels", "Level"}, {std::string("{n} move\0{n} moves", 18), std::string("{n} Zug\0{n} Züge", 17)}},
                        "nplurals=2; plural=(n != 1);"));
    Write("ja", MoBytes({{"Levels", "レベル"}, {std::string("{n} move\0{n} moves", 18), "{n} 手"}}, "nplurals=1; plural=0;"));
    // The catalogues must be on disk before SetDir, which is when the folder is read.
    SetDir(dir_.string());
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env_.Set(v, nullptr);
  }
  // The language, the marking and the folder outlive the fixture, so they are put back here for
  // later tests. The variables come back afterwards, when env_ is destroyed.
  void TearDown() override {
    MarkWords(false);
    Use("en");
    SetDir("");
    fs::remove_all(dir_);
  }
  void Write(const std::string& lang, const std::string& bytes) {
    fs::create_directories(dir_ / lang / "LC_MESSAGES");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anyone reads it.
    std::ofstream(dir_ / lang / "LC_MESSAGES" / "cogsong.mo", std::ios::binary) << bytes;
  }
  fs::path dir_;
  Environment env_;
};

TEST_F(WordsInUse, TheEnvironmentChoosesAsGettextDoesWithoutAGeneratedLocale) {
  const struct {
    const char* what;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* catalogue;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, nullptr, ""},
      {"LANG alone", nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"LC_MESSAGES over LANG", nullptr, nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "ja"},
      {"LC_ALL over both", nullptr, "de_CH.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8", "de"},
      {"LANGUAGE's list first", "ja:de", nullptr, nullptr, "de_DE.UTF-8", "ja"},
      {"LANGUAGE: the first that has a catalogue", "fr:ru:de", nullptr, nullptr, "ja_JP.UTF-8", "de"},
      {"LANGUAGE: English before the rest", "en:de", nullptr, nullptr, "ja_JP.UTF-8", ""},
      {"LANGUAGE with none of ours, then LANG", "fr", nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {"an empty LANGUAGE", "", nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {"C", nullptr, "C", nullptr, "de_DE.UTF-8", ""},
  };
  // Each case sets or unsets all four variables, so nothing carries over from the case before.
  // With "fr:ru:de" the fixture has neither fr nor ru, and de wins before LANG's ja is looked at.
  for (const auto& c : cases) {
    env_.Set("LANGUAGE", c.language);
    env_.Set("LC_ALL", c.lcAll);
    env_.Set("LC_MESSAGES", c.lcMessages);
    env_.Set("LANG", c.lang);
    EXPECT_EQ(Use(""), c.catalogue) << c.what;
    EXPECT_EQ(Current(), c.catalogue) << c.what;
  }
}

TEST_F(WordsInUse, WordsAreTranslatedAndWhatIsNotStaysEnglish) {
  EXPECT_EQ(Available(), (std::vector<std::string>{"de", "ja"}));
  const unsigned before = Version();
  ASSERT_EQ(Use("de"), "de");
  EXPECT_NE(Version(), before) << "a switch moves the count the screens watch";
  EXPECT_EQ(Tr("Levels"), "Level");
  EXPECT_EQ(TrN("{n} move", "{n} moves", 1), "{n} Zug");
  EXPECT_EQ(TrN("{n} move", "{n} moves", 3), "{n} Züge");
  EXPECT_EQ(Tr("Settings"), "Settings") << "no entry: English, never an empty label";
  // Without an entry the English pair is chosen by English rules: 1 takes the singular, 2 the
  // plural.
  EXPECT_EQ(TrN("{n} level", "{n} levels", 1), "{n} level");
  EXPECT_EQ(TrN("{n} level", "{n} levels", 2), "{n} levels");
  EXPECT_EQ(TrC("chapter", "Levels"), "Levels") << "the word in another context is another word";
  ASSERT_EQ(Use("ja"), "ja");
  EXPECT_EQ(TrN("{n} move", "{n} moves", 1), "{n} 手");
  EXPECT_EQ(TrN("{n} move", "{n} moves", 8), "{n} 手");
  EXPECT_EQ(Use("en"), "");
  EXPECT_EQ(Tr("Levels"), "Levels");
  EXPECT_EQ(Use("ru"), "") << "a language with no catalogue is English";
  MarkWords(true);
  EXPECT_EQ(Tr("Levels"), std::string(kMark) + "Levels");
}

TEST_F(WordsInUse, ACatalogueThatCannotBeReadIsEnglish) {
  // The text is longer than the 28-byte header, so it is not refused merely for being short.
  Write("fr", "not a catalogue at all, but long enough to be read");
  SetDir(dir_.string());  // read the folder again
  EXPECT_EQ(Use("fr"), "");
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(Tr("Levels"), "Levels");
  EXPECT_EQ(Use("de"), "de") << "the others still serve";
}

TEST(Words, FieldsAreFilledByNameInAnyOrder) {
  using Engine::Words::Fill;
  EXPECT_EQ(Fill("Level {n}", {{"n", "12"}}), "Level 12");
  EXPECT_EQ(Fill("{total} の {n}", {{"n", "3"}, {"total", "6"}}), "6 の 3");
  EXPECT_EQ(Fill("{n} and {n}", {{"n", "1"}}), "1 and 1");
  EXPECT_EQ(Fill("{missing} {n}", {{"n", "1"}}), "{missing} 1") << "a field not given shows, for the test to catch";
  EXPECT_EQ(Fill("no fields {", {{"n", "1"}}), "no fields {");
  EXPECT_EQ(Fill("{n}", {{"n", "{n}"}}), "{n}") << "a value is not filled again";
  EXPECT_EQ(Fields("Moves {moves} \u00b7 par {par}"), (std::vector<std::string>{"moves", "par"}));
  // The names come back sorted, not in the order of the text, so two translations that place their
  // fields differently can be compared directly.
  EXPECT_EQ(Fields("{solved} of {total}, {gold}"), (std::vector<std::string>{"gold", "solved", "total"}));
  EXPECT_TRUE(Fields("Settings").empty());
}

}  // namespace
