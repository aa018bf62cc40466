// SPDX-License-Identifier: MIT
// The player's language: every word the game shows goes through here, looked up in a compiled
// gettext catalogue (locale/<language>/LC_MESSAGES/cogsong.mo beside the data folder: the
// build folder's locale/, or <prefix>/share/locale when installed).
//
// The catalogues are read by this file itself, not through libintl: the language can change
// while the game runs (the settings panel), and it is taken from the environment (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG) whether or not the C library has that locale generated (a minimal
// container has none, and setlocale fails there).
//
// The source's words are English and are the catalogue's keys. A word with no translation (no
// catalogue, no entry, an empty entry) is the English one: a label is never left empty.
//
// Words in code are marked for `make pot` (xgettext) by the calls below:
//   Tr("Levels")                       a word to show now
//   TrN("{n} move", "{n} moves", n)    a word with a number: the language's plural form of n
//   TrC("chapter", name)               a word whose English alone is ambiguous, in a context
//   TrNoop("Sound")                    a word kept in a table and translated where it is shown
// Numbers and names go into words as named fields: Fill(Tr("Level {n}"), {{"n", "12"}}), so
// that a translation may put them in another order (the catalogue test checks that every
// translation keeps the fields of its English).
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Words {

// The languages asked for by the environment, most wanted first, as written there ("de_DE.UTF-8",
// "fr"): LANGUAGE's list, then the first of LC_ALL, LC_MESSAGES and LANG that is set. "C" and
// "POSIX" ask for English.
std::vector<std::string> FromEnvironment();

// The catalogue that serves a language asked for ("de_DE.UTF-8@euro" -> "de"; "pt_BR" ->
// "pt_BR"; "pt" -> "pt_BR" when that is the only Portuguese), among `available`; "" for English.
std::string Match(const std::string& asked, const std::vector<std::string>& available);

// The languages with a catalogue in Dir(), sorted ("de", "es", "fr", "ja", "pt_BR"); the folder
// is read once (again after SetDir).
const std::vector<std::string>& Available();
// The folder of the catalogues; SetDir overrides it (tests; "" goes back to the data folder's).
std::string Dir();
void SetDir(const std::string& dir);

// Switches to a language: a catalogue's name, or "" for what the environment asks (the first
// language of FromEnvironment() that has a catalogue, else English). Returns the catalogue in use
// ("" for English). A catalogue that cannot be read is one warning in the log, and English.
std::string Use(const std::string& language);
// The catalogue in use ("" for English) and a count that moves at each switch.
const std::string& Current();
unsigned Version();

// The languages the game knows: its catalogue's name ("en" for English, which has none), its own
// name for the settings panel, and the number a stored choice names it by (never reused).
struct Language {
  int id;
  const char* code;
  const char* name;
};
const std::vector<Language>& Languages();
// The language's own name ("Deutsch", "日本語"); the code when unknown, "English" for "".
std::string NativeName(const std::string& language);

// Test aid: while on, every word that went through Tr/TrN/TrC starts with kMark (U+2060, a
// zero-width word joiner), so that a test can find a label whose words never came through here.
inline constexpr std::string_view kMark = "\u2060";
void MarkWords(bool on);

// Named fields: each "{name}" of `text` replaced by its value (a field not given stays as it is).
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> fields);

// The field names of a text ("{n} of {total}" -> n, total), sorted; for the catalogue test.
std::vector<std::string> Fields(std::string_view text);

// A catalogue read from a .mo file's bytes (public for tests).
class Catalogue {
 public:
  // Reads `bytes`; false with `why` set when they are not a catalogue.
  bool Read(std::string_view bytes, std::string& why);
  // The translation of `key` (with its context as "context\x04key"), or nullptr.
  const std::string* Find(std::string_view key) const;
  // The plural form for n, and the translation of that form (nullptr when none).
  const std::string* FindPlural(std::string_view key, unsigned long n) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string key;
    std::vector<std::string> forms;
  };
  std::vector<Entry> entries_;  // sorted by key
  std::string plural_ = "n != 1";
  int nplurals_ = 2;
};

// The plural form gettext's Plural-Forms expression gives n ("n > 1", "n != 1", "0",
// "n%10==1 && n%100!=11 ? 0 : ..."); -1 when the expression cannot be read.
long PluralForm(std::string_view expression, unsigned long n);

}  // namespace Engine::Words

// The marking calls (see above), in the global namespace so that xgettext and callers see one name.
std::string Tr(const char* english);
std::string TrN(const char* singular, const char* plural, unsigned long n);
std::string TrC(const char* context, const char* english);
inline std::string Tr(const std::string& english) { return Tr(english.c_str()); }
inline std::string Tr(std::string_view english) { return Tr(std::string(english)); }
inline std::string TrC(const char* context, const std::string& english) { return TrC(context, english.c_str()); }
constexpr const char* TrNoop(const char* english) { return english; }
