// SPDX-License-Identifier: MIT
#include "platform/words.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/assets.h"
#include "platform/log.h"

namespace Engine::Words {

namespace {

// ---- Plural-Forms: the C expression of n that gettext's header gives ----------------------------

// A recursive descent over the expression, evaluated as it is read (the expressions are a few
// dozen characters, read once per plural lookup).
class PluralReader {
 public:
  PluralReader(std::string_view text, unsigned long n) : s_(text), n_(n) {}
  // Succeeds only when the whole text was used up, so "n != 1 x" fails although its start is a
  // valid expression. `out` is written even on failure, so the result must be checked before it is
  // used.
  bool Read(unsigned long& out) {
    out = Conditional();
    Space();
    return ok_ && at_ == s_.size();
  }

 private:
  void Space() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  bool Eat(std::string_view op) {
    // Spaces are skipped even when the operator does not match, which is harmless because they
    // mean nothing between tokens.
    Space();
    if (s_.substr(at_, op.size()) != op) return false;
    // "<" must not eat the first half of "<=", "!" not that of "!=", "=" is never alone.
    if (op.size() == 1 && at_ + 1 < s_.size() && s_[at_ + 1] == '=' && (op == "<" || op == ">" || op == "!")) return false;
    at_ += op.size();
    return true;
  }
  // Both branches are read whatever the condition is, since reading is also what moves at_
  // forward. The recursion makes chains group to the right: "n==1 ? 0 : n>=2 && n<=4 ? 1 : 2" with
  // n = 3 takes the outer ':' branch and gives 1.
  unsigned long Conditional() {
    const unsigned long c = Or();
    if (!Eat("?")) return c;
    const unsigned long a = Conditional();
    if (!Eat(":")) ok_ = false;
    const unsigned long b = Conditional();
    return c ? a : b;
  }
  unsigned long Or() {
    unsigned long v = And();
    while (Eat("||")) {
      // The right side is read into a variable first: `v || And()` would skip the call when v is
      // already true and leave its text unread.
      const unsigned long r = And();
      v = v || r;
    }
    return v;
  }
  unsigned long And() {
    unsigned long v = Equality();
    while (Eat("&&")) {
      // Read before the && for the same reason as in Or: a false left side must not stop the right
      // side's text from being consumed.
      const unsigned long r = Equality();
      v = v && r;
    }
    return v;
  }
  unsigned long Equality() {
    unsigned long v = Relation();
    for (;;) {
      if (Eat("==")) v = v == Relation();
      else if (Eat("!=")) v = v != Relation();
      else return v;
    }
  }
  unsigned long Relation() {
    unsigned long v = Sum();
    for (;;) {
      if (Eat("<=")) v = v <= Sum();
      else if (Eat(">=")) v = v >= Sum();
      else if (Eat("<")) v = v < Sum();
      else if (Eat(">")) v = v > Sum();
      else return v;
    }
  }
  // The arithmetic is unsigned, so "n-1" with n = 0 wraps to the largest unsigned long; PluralForm
  // turns such a result away as above 1000.
  unsigned long Sum() {
    unsigned long v = Product();
    for (;;) {
      if (Eat("+")) v += Product();
      else if (Eat("-")) v -= Product();
      else return v;
    }
  }
  unsigned long Product() {
    unsigned long v = Unary();
    for (;;) {
      // Each operator is tried only when the ones before it did not match, so at most one of the
      // three flags is true and one operator is consumed per round.
      const bool mul = Eat("*"), div = !mul && Eat("/"), mod = !mul && !div && Eat("%");
      if (!mul && !div && !mod) return v;
      const unsigned long r = Unary();
      // A zero divisor fails the whole reading instead of dividing, even inside a ?: branch whose
      // value would not be used.
      if ((div || mod) && r == 0) {
        ok_ = false;
        return 0;
      }
      v = mul ? v * r : div ? v / r : v % r;
    }
  }
  unsigned long Unary() {
    if (Eat("!")) return !Unary();
    Space();
    if (Eat("(")) {
      const unsigned long v = Conditional();
      if (!Eat(")")) ok_ = false;
      return v;
    }
    if (at_ < s_.size() && s_[at_] == 'n') {
      ++at_;
      return n_;
    }
    if (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
      unsigned long v = 0;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) v = v * 10 + static_cast<unsigned long>(s_[at_++] - '0');
      return v;
    }
    // Neither a number, n, '!' nor '(' stands here. ok_ is not set back to true, so Read fails
    // whatever is read afterwards.
    ok_ = false;
    return 0;
  }

  std::string_view s_;
  unsigned long n_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The value of "name=" in a header line ("nplurals=2; plural=(n != 1);"), up to its ';'.
std::string HeaderField(std::string_view header, std::string_view line, std::string_view name) {
  const std::size_t l = header.find(line);
  if (l == std::string_view::npos) return {};
  const std::size_t end = header.find('\n', l);
  const std::string_view rest = header.substr(l, end == std::string_view::npos ? std::string_view::npos : end - l);
  // Looking for "plural=" passes over "nplurals=", because there an 's' stands before the '='.
  // From "nplurals=2; plural=(n != 1);" the two names give "2" and "(n != 1)".
  const std::size_t f = rest.find(name);
  if (f == std::string_view::npos) return {};
  const std::size_t from = f + name.size();
  const std::size_t semi = rest.find(';', from);
  return std::string(rest.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from));
}

// ---- The language in use ---------------------------------------------------------------------

struct State {
  std::string dir;  // SetDir's, or empty
  // No value means that the folder has not been scanned yet, which differs from a scan that found
  // nothing.
  std::optional<std::vector<std::string>> available;
  // Empty while the English words of the code are in use.
  std::string current;
  std::shared_ptr<const Catalogue> catalogue;
  // Counts the changes of language made by Use, so that a holder of finished texts can tell that
  // they are out of date.
  unsigned version = 0;
  bool mark = false;
};

State& S() {
  static State s;
  return s;
}

std::string Marked(std::string text) {
  if (!S().mark) return text;
  return std::string(kMark) + text;
}

}  // namespace

// Gives -1 for an expression that cannot be read or has a value above 1000. "n != 1" gives form 0
// for n = 1 and form 1 for n = 5.
long PluralForm(std::string_view expression, unsigned long n) {
  unsigned long v = 0;
  PluralReader r(expression, n);
  if (!r.Read(v) || v > 1000) return -1;
  return static_cast<long>(v);
}

// ---- Catalogue ---------------------------------------------------------------------------------

bool Catalogue::Read(std::string_view bytes, std::string& why) {
  // The old entries go first and the new ones are stored only at the very end, so a failed read
  // leaves a catalogue that finds nothing. The plural rule set here stays when the header gives
  // none.
  entries_.clear();
  plural_ = "n != 1";
  nplurals_ = 2;
  if (bytes.size() < 28) {
    why = "too short for a catalogue";
    return false;
  }
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The magic number is put together as little-endian; if it comes out with its bytes reversed,
  // the file was written big-endian and `word` swaps every number read after it.
  const std::uint32_t magic = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  bool little;
  if (magic == 0x950412deu) little = true;
  else if (magic == 0xde120495u) little = false;
  else {
    why = "not a compiled gettext catalogue (.mo)";
    return false;
  }
  auto word = [&](std::size_t at) -> std::uint32_t {
    const unsigned char* p = b + at;
    return little ? (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
                     static_cast<std::uint32_t>(p[3]) << 24)
                  : (static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                     static_cast<std::uint32_t>(p[0]) << 24);
  };
  // The upper 16 bits hold the major revision, which must be 0; a differing minor revision is
  // accepted.
  if (word(4) >> 16 != 0) {
    why = "a catalogue of an unknown revision";
    return false;
  }
  // The 32-bit numbers are widened to 64 bits so that count * 8 plus an offset cannot wrap round
  // and slip through the range check.
  const std::uint64_t count = word(8), originals = word(12), translations = word(16);
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) {
    why = "its tables run past its end";
    return false;
  }
  // A string of the table at `table`, entry i: its length and offset, inside the file.
  auto string = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
    const std::uint64_t len = word(static_cast<std::size_t>(table + i * 8)), off = word(static_cast<std::size_t>(table + i * 8 + 4));
    if (off + len > bytes.size()) return false;
    // A view into `bytes`, not a copy; the entries below make their own strings, so the catalogue
    // does not depend on the buffer afterwards.
    out = bytes.substr(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
    return true;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (!string(originals, i, key) || !string(translations, i, value)) {
      why = "entry " + std::to_string(i) + " runs past its end";
      return false;
    }
    if (key.empty()) {  // the header
      const std::string n = HeaderField(value, "Plural-Forms:", "nplurals=");
      const std::string e = HeaderField(value, "Plural-Forms:", "plural=");
      if (!n.empty() && !e.empty()) {
        nplurals_ = std::atoi(n.c_str());
        plural_ = e;
        // atoi gives 0 for text that is no number, which is turned away here. Trying the
        // expression with n = 1 reports a malformed rule at loading and not at the first plural
        // lookup.
        if (nplurals_ < 1 || PluralForm(plural_, 1) < 0) {
          why = "its Plural-Forms cannot be read: \"" + e + "\"";
          return false;
        }
      }
      continue;
    }
    // A plural entry's key is "singular\0plural": it is found by its singular.
    Entry e;
    e.key = std::string(key.substr(0, key.find('\0')));
    std::size_t from = 0;
    // Splits the value at its NULs, one form per piece: "Rad\0Räder" gives two forms. An empty
    // value still gives one empty form, which the lookups treat as untranslated.
    for (;;) {
      const std::size_t nul = value.find('\0', from);
      e.forms.emplace_back(value.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
      if (nul == std::string_view::npos) break;
      from = nul + 1;
    }
    entries.push_back(std::move(e));
  }
  // Find and FindPlural use a binary search, so the entries must be in the order of their keys.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  entries_ = std::move(entries);
  return true;
}

const std::string* Catalogue::Find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key, [](const Entry& e, std::string_view k) { return e.key < k; });
  // An empty translation counts as none, so the caller falls back to English. The pointer returned
  // otherwise leads into entries_ and holds only until the next Read or the catalogue's end.
  if (it == entries_.end() || it->key != key || it->forms.empty() || it->forms[0].empty()) return nullptr;
  return &it->forms[0];
}

const std::string* Catalogue::FindPlural(std::string_view key, unsigned long n) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key, [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  const long form = PluralForm(plural_, n);
  // The form must lie below the header's number of forms and also exist in this entry, which may
  // carry fewer than the header promises.
  if (form < 0 || form >= nplurals_ || static_cast<std::size_t>(form) >= it->forms.size()) return nullptr;
  const std::string& s = it->forms[static_cast<std::size_t>(form)];
  return s.empty() ? nullptr : &s;
}

// ---- Languages ---------------------------------------------------------------------------------

std::vector<std::string> FromEnvironment() {
  // The result is in order of preference: LANGUAGE "de:fr" with only LANG "es_ES.UTF-8" beside it
  // gives "de", "fr", "es_ES.UTF-8". Of the three locale variables just the first non-empty one
  // counts.
  std::vector<std::string> out;
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view l(list);
    while (!l.empty()) {
      const std::size_t colon = l.find(':');
      const std::string_view one = l.substr(0, colon);
      if (!one.empty()) out.emplace_back(one);
      if (colon == std::string_view::npos) break;
      l.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) {
      out.emplace_back(v);
      break;
    }
  return out;
}

std::string Match(const std::string& asked, const std::vector<std::string>& available) {
  // "ll_CC.codeset@modifier": the codeset and the modifier choose no catalogue of ours.
  std::string code = asked.substr(0, asked.find_first_of(".@"));
  if (code.empty() || code == "C" || code == "POSIX") return {};
  const std::string lang = code.substr(0, code.find('_'));
  // English needs no catalogue, so it gives the same empty answer as a language that is not
  // available.
  if (lang == "en") return {};
  auto has = [&](const std::string& c) { return std::find(available.begin(), available.end(), c) != available.end(); };
  if (has(code)) return code;
  if (has(lang)) return lang;
  // Another country's form of the language (pt_PT, or plain pt, for pt_BR): nearer than English.
  for (const std::string& a : available)
    if (a.substr(0, a.find('_')) == lang) return a;
  return {};
}

std::string Dir() {
  if (!S().dir.empty()) return S().dir;
  // Beside the data folder, taken without following links: the build folder's assets/ is a link
  // to the source tree, and its catalogues are the build's.
  const std::filesystem::path data = std::filesystem::path(Assets::Dir()).lexically_normal();
  std::filesystem::path up = data.parent_path();
  if (data.filename().empty()) up = up.parent_path();  // "share/cogsong/"
  return (up / "locale").string();
}

void SetDir(const std::string& dir) {
  S().dir = dir;
  // Forces a new scan at the next Available(). The catalogue in use stays until Use is called
  // again.
  S().available.reset();
}

const std::vector<std::string>& Available() {
  if (S().available) return *S().available;
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be opened gives an empty loop instead
  // of an exception, and so an empty list.
  for (const auto& e : std::filesystem::directory_iterator(Dir(), ec)) {
    std::error_code fe;
    if (std::filesystem::is_regular_file(e.path() / "LC_MESSAGES" / "cogsong.mo", fe)) out.push_back(e.path().filename().string());
  }
  // Directory order is unspecified; sorting makes Match choose the same country's form each time
  // when several would do.
  std::sort(out.begin(), out.end());
  S().available = std::move(out);
  return *S().available;
}

std::string Use(const std::string& language) {
  State& s = S();
  std::string chosen;
  const std::vector<std::string>& available = Available();
  if (!language.empty()) {
    // A language asked for by name does not fall back to the environment: without a match the game
    // speaks English.
    chosen = Match(language, available);
  } else {
    for (const std::string& asked : FromEnvironment()) {
      // An English entry of LANGUAGE ends the search: the player put English before the rest.
      chosen = Match(asked, available);
      // Cut at '_' too, so that "en_GB.UTF-8" counts as English. Match alone cannot tell this, as
      // it returns an empty string both for English and for an unavailable language.
      const std::string code = asked.substr(0, asked.find_first_of("._@"));
      if (!chosen.empty() || code == "en") break;
    }
  }
  std::shared_ptr<Catalogue> catalogue;
  if (!chosen.empty()) {
    const std::string path = Dir() + "/" + chosen + "/LC_MESSAGES/cogsong.mo";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    catalogue = std::make_shared<Catalogue>();
    std::string why = in ? "" : "cannot be read";
    // Reading through streambuf iterators leaves the stream's state alone, so `in` still tells
    // here whether the file was opened.
    if (!in || !catalogue->Read(bytes, why)) {
      Log::Warning("Catalogue " + path + ": " + why + "; the game speaks English");
      catalogue.reset();
      chosen.clear();
    }
  }
  // Compared before the state is overwritten. Choosing the same language again reloads its
  // catalogue but leaves the version as it is.
  if (chosen != s.current || !catalogue != !s.catalogue) ++s.version;
  s.current = chosen;
  s.catalogue = std::move(catalogue);
  return s.current;
}

const std::string& Current() { return S().current; }
unsigned Version() { return S().version; }

const std::vector<Language>& Languages() {
  static const std::vector<Language> kLanguages = {
      {1, "en", "English"}, {2, "de", "Deutsch"}, {3, "es", "Español"}, {4, "fr", "Français"}, {5, "ja", "日本語"}, {6, "pt_BR", "Português (Brasil)"},
  };
  return kLanguages;
}

std::string NativeName(const std::string& language) {
  if (language.empty()) return "English";
  for (const Language& l : Languages())
    if (language == l.code) return l.name;
  // An unlisted code is returned as it stands; codes are compared whole, so "pt" does not find
  // "pt_BR".
  return language;
}

void MarkWords(bool on) { S().mark = on; }

// Works in one pass and does not search inserted values again, so braces inside a value stay as
// they are. A field with no value is kept: "{n} of {m}" with only n = "3" gives "3 of {m}".
std::string Fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto* f = std::find_if(fields.begin(), fields.end(), [&](const auto& p) { return p.first == name; });
    if (f != fields.end()) out += f->second;
    else out.append(text.substr(open, close - open + 1));
    at = close + 1;
  }
  // Adds the text after the last field, or everything from `at` on when a '{' has no closing
  // brace.
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos) break;
    out.emplace_back(text.substr(at + 1, close - at - 1));
  }
  // Sorted with duplicates kept, so two texts with the same fields in another order give equal
  // lists: "{b} {a} {b}" gives a, b, b.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace Engine::Words

using Engine::Words::Marked;
using Engine::Words::S;

// The English text is itself the key and also the answer when no translation is found, so changing
// it in the code loses its translation until the catalogue follows.
std::string Tr(const char* english) {
  const auto& c = S().catalogue;
  const std::string* t = c ? c->Find(english) : nullptr;
  return Marked(t ? *t : std::string(english));
}

std::string TrN(const char* singular, const char* plural, unsigned long n) {
  const auto& c = S().catalogue;
  const std::string* t = c ? c->FindPlural(singular, n) : nullptr;
  // Without a translation English's own rule applies: the singular for exactly 1, the plural for 0
  // and the rest.
  return Marked(t ? *t : std::string(n == 1 ? singular : plural));
}

std::string TrC(const char* context, const char* english) {
  const auto& c = S().catalogue;
  const std::string* t = nullptr;
  if (c) {
    std::string key = context;
    // gettext joins context and text with this byte in its keys, so one English word can have
    // several translations. The fallback returns the text without its context.
    key += '\x04';
    key += english;
    t = c->Find(key);
  }
  return Marked(t ? *t : std::string(english));
}
