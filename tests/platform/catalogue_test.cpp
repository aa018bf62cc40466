// SPDX-License-Identifier: MIT
// The game's catalogues (po/): every word of the template translated in every language, whole
// (every plural form, nothing fuzzy), with the named fields of its English and the spaces it is
// joined by; and the compiled catalogues of the build serve each of them. That the template holds
// every word of the game is the check of scripts/pot.sh (Words.TemplateHoldsEveryWordOfTheGame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/words.h"

namespace {

struct Entry {
  std::string context, id, plural;
  std::vector<std::string> forms;
  bool fuzzy = false;
  int line = 0;
  std::string Key() const { return context.empty() ? id : context + '\x04' + id; }
};

// The PO string after a keyword: "..." pieces joined, escapes read.
std::string Unquote(const std::string& s) {
  std::string out;
  const std::size_t a = s.find('"'), b = s.rfind('"');
  for (std::size_t i = a + 1; i < b; ++i) {
    if (s[i] != '\\' || i + 1 >= b) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// A PO file's entries (the header, msgid "", first), obsolete ones left out.
std::vector<Entry> ReadPo(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<Entry> out;
  Entry e;
  std::string* last = nullptr;
  bool started = false, fuzzyNext = false;
  std::string line;
  int number = 0;
  auto flush = [&] {
    if (started) out.push_back(e);
    e = Entry{};
    started = false;
    last = nullptr;
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("#~", 0) == 0) continue;
    if (line.rfind("#,", 0) == 0) {
      if (started && !e.forms.empty()) flush();
      fuzzyNext = line.find("fuzzy") != std::string::npos;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '"') {
      if (last) *last += Unquote(line);
      continue;
    }
    const std::string word = line.substr(0, line.find(' '));
    if ((word == "msgctxt" || word == "msgid") && started && !e.forms.empty()) flush();
    if (!started) {
      started = true;
      e.line = number;
      e.fuzzy = fuzzyNext;
      fuzzyNext = false;
    }
    if (word == "msgctxt") last = &(e.context = Unquote(line));
    else if (word == "msgid") last = &(e.id = Unquote(line));
    else if (word == "msgid_plural") last = &(e.plural = Unquote(line));
    else if (word.rfind("msgstr", 0) == 0) {
      e.forms.push_back(Unquote(line));
      last = &e.forms.back();
    }
  }
  flush();
  return out;
}

std::vector<std::string> Languages() {
  std::vector<std::string> out;
  std::ifstream in(std::string(COGSONG_SOURCE_DIR) + "/po/LINGUAS");
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

int PluralCount(const Entry& header) {
  const std::size_t at = header.forms.empty() ? std::string::npos : header.forms[0].find("nplurals=");
  return at == std::string::npos ? -1 : std::atoi(header.forms[0].c_str() + at + 9);
}

TEST(Catalogues, EveryWordOfTheTemplateIsTranslatedInEveryLanguageWithItsFields) {
  const std::string po = std::string(COGSONG_SOURCE_DIR) + "/po/";
  const std::vector<Entry> pot = ReadPo(po + "cogsong.pot");
  ASSERT_GT(pot.size(), 1u);
  const std::vector<std::string> languages = Languages();
  ASSERT_FALSE(languages.empty());
  for (const std::string& lang : languages) {
    const std::vector<Entry> entries = ReadPo(po + lang + ".po");
    ASSERT_FALSE(entries.empty()) << lang;
    const int forms = PluralCount(entries[0]);
    ASSERT_GT(forms, 0) << lang << ".po names no Plural-Forms";
    std::map<std::string, const Entry*> byKey;
    for (const Entry& e : entries) byKey[e.Key()] = &e;
    int faults = 0;
    auto fail = [&](const Entry& e, const std::string& what) {
      if (++faults <= 20) ADD_FAILURE() << "po/" << lang << ".po: \"" << e.id << "\"" << (e.context.empty() ? "" : " (" + e.context + ")")
                                        << ": " << what;
    };
    for (std::size_t i = 1; i < pot.size(); ++i) {
      const Entry& want = pot[i];
      const auto it = byKey.find(want.Key());
      if (it == byKey.end()) {
        fail(want, "missing (make pot merges the template into the catalogues)");
        continue;
      }
      const Entry& e = *it->second;
      if (e.fuzzy) fail(want, "fuzzy: its English changed since it was translated");
      if (e.plural != want.plural) fail(want, "its plural is not the template's");
      const std::size_t expected = want.plural.empty() ? 1u : static_cast<std::size_t>(forms);
      if (e.forms.size() != expected) fail(want, std::to_string(e.forms.size()) + " forms, not " + std::to_string(expected));
      const std::vector<std::string> fields = Engine::Words::Fields(want.plural.empty() ? want.id : want.plural);
      for (const std::string& t : e.forms) {
        if (t.empty()) {
          fail(want, "not translated");
          continue;
        }
        if (Engine::Words::Fields(t) != fields) fail(want, "\"" + t + "\" does not hold the fields of its English");
        // Pieces joined to other words keep the spaces they are joined by (Japanese sets no
        // spaces between words).
        if (lang != "ja" && (want.id.front() == ' ') != (t.front() == ' '))
          fail(want, "\"" + t + "\" does not begin as its English does (a space)");
        if (lang != "ja" && (want.id.back() == ' ') != (t.back() == ' '))
          fail(want, "\"" + t + "\" does not end as its English does (a space)");
        if (want.id.back() == ';' && t.back() != ';') fail(want, "\"" + t + "\": a list of keywords ends with ';'");
        if (std::count(want.id.begin(), want.id.end(), '\n') != std::count(t.begin(), t.end(), '\n'))
          fail(want, "\"" + t + "\" has another count of lines");
      }
    }
  }
}

// The build's compiled catalogues serve every word of their language (msgfmt leaves out what is
// fuzzy or untranslated: the words would then fall back to English).
TEST(Catalogues, TheCompiledCataloguesHoldEveryWord) {
  const std::vector<Entry> pot = ReadPo(std::string(COGSONG_SOURCE_DIR) + "/po/cogsong.pot");
  for (const std::string& lang : Languages()) {
    const std::string path = std::string(COGSONG_LOCALE_DIR) + "/" + lang + "/LC_MESSAGES/cogsong.mo";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    Engine::Words::Catalogue c;
    std::string why;
    ASSERT_TRUE(c.Read(bytes.str(), why)) << path << ": " << why;
    for (std::size_t i = 1; i < pot.size(); ++i)
      EXPECT_TRUE(pot[i].plural.empty() ? c.Find(pot[i].Key()) != nullptr : c.FindPlural(pot[i].Key(), 2) != nullptr)
          << lang << ": \"" << pot[i].id << "\" is not served";
  }
}

}  // namespace
