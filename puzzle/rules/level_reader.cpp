// SPDX-License-Identifier: MIT
#include "puzzle/rules/level_reader.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

namespace Rules {

namespace {
// The exception leaves the reader entirely, so code after a failed check can rely on what was
// checked: no caller needs an else or a return value to test.
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw LevelError("Level file " + path + ": field \"" + field + "\": " + what);
}

// A whole number of the JSON within [lo, hi]. A number too large for a signed 64-bit integer is
// read as unsigned and so is never taken for a negative one.
bool WholeIn(const nlohmann::json& v, long long lo, long long hi, long long& out) {
  // The caller must have tested is_number_integer first: get on a text or a list throws the JSON
  // library's own error, not a LevelError. The cast of hi also needs hi to be 0 or more. When the
  // unsigned value is above hi, out is left as the caller set it: 300 against 255 returns false
  // before out is written.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(hi)) return false;
    out = static_cast<long long>(u);
    return out >= lo;
  }
  // Numbers stored as signed come here, such as a parsed -1, which fails the lower bound when lo
  // is 0 or 1.
  out = v.get<long long>();
  return out >= lo && out <= hi;
}

// Bytes of UTF-8 text that begin a character (every byte but the continuation bytes).
bool BeginsChar(unsigned char c) { return (c & 0xC0u) != 0x80u; }

// A value as the file has it, cut to a readable length (between characters) with control
// characters as '?'. Text read from JSON is UTF-8 already.
std::string Excerpt(const std::string& text) {
  constexpr std::size_t kMax = 80;
  std::string out;
  std::size_t chars = 0, i = 0;
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The count goes up only on a byte that begins a character, so the loop stops on the first
    // byte of the 81st character and out never ends inside one. A text of exactly 80 characters
    // runs to its end.
    if (BeginsChar(c) && chars++ == kMax) break;
    // C1 controls (U+0080 to U+009F) are C2 80 to C2 9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      out += '?';
      // A C1 control is two bytes; stepping over the second one gives a single '?' for the pair.
      i += c1;
    } else {
      out += static_cast<char>(c);
    }
  }
  // Only the break leaves i short of the end, so the dots appear just when something was cut off.
  return i < text.size() ? out + "..." : out;
}

// A value for an error line. Lists and objects are named, not printed: printing walks them
// recursively, and a file may nest a hundred thousand lists.
std::string Shown(const nlohmann::json& v) {
  if (v.is_array()) return v.empty() ? "an empty list" : "a list";
  if (v.is_object()) return v.empty() ? "an empty object" : "an object";
  // dump puts quotes around a text and escapes its control characters, and these added characters
  // count towards the 80 of Excerpt.
  return Excerpt(v.dump());
}

// A text the player reads (a chapter's `noun`, "name" or "card"), of 1 to `most` characters:
// why it cannot be one, or empty.
std::string TextFault(const std::string& text, const char* noun, std::size_t most) {
  // Length is counted in characters, not bytes: forty two-byte letters are 80 bytes and still fit
  // a limit of 40.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Counted before the checks below, so a position in a message starts at 1: a line break after
    // "ab" is reported at character 3.
    chars += BeginsChar(c);
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    // NUL is also below 0x20, so this check has to come first for it to get its own message.
    if (c == 0) return std::string("expected a ") + noun + " without a NUL character (at character " + std::to_string(chars) + ")";
    if (c < 0x20 || c == 0x7F || c1)
      return std::string("expected a ") + noun + " without control characters, found one at character " + std::to_string(chars);
  }
  // Tested after the loop, so a text that is both too long and holds a control character is
  // refused for the control character.
  if (chars == 0 || chars > most) return "expected 1 to " + std::to_string(most) + " characters, found " + std::to_string(chars);
  return {};
}

// A chapter's name, as the player reads it: why it cannot be one, or empty.
std::string NameFault(const std::string& name) { return TextFault(name, "name", kMaxChapterName); }

// A chapter's optional card and its art into `chapter`.
void ReadCard(const nlohmann::json& entry, const std::string& field, Chapter& chapter,
              const std::function<void(const std::string&, const std::string&)>& fail) {
  // `fail` has to throw. Its type returns void, and the lines after each call go on as if the
  // check had passed, for example by reading a card that is not a text.
  if (entry.contains("card")) {
    const auto& card = entry["card"];
    if (!card.is_string()) fail(field + ".card", "expected the card's text, found " + Shown(card));
    chapter.card = card.get<std::string>();
    if (const std::string fault = TextFault(chapter.card, "card", kMaxCardText); !fault.empty()) fail(field + ".card", fault);
  }
  if (!entry.contains("art")) return;
  // A "card" that was present has passed TextFault and so is not empty; an empty one here means
  // the entry has no "card".
  if (chapter.card.empty()) fail(field + ".art", "art shows on the chapter's card: give the chapter a \"card\" too");
  const auto& art = entry["art"];
  // An empty list is accepted and leaves the chapter without pictures.
  if (!art.is_array() || art.size() > kMaxCardArt)
    fail(field + ".art", "expected a list of up to " + std::to_string(kMaxCardArt) + " names of How to play's pictures");
  for (std::size_t i = 0; i < art.size(); ++i) {
    const std::string at = field + ".art[" + std::to_string(i) + "]";
    const auto known = [&] {
      std::string all;
      for (std::string_view n : kCardArt) all += (all.empty() ? "" : ", ") + std::string(n);
      return all;
    };
    if (!art[i].is_string()) fail(at, "expected one of " + known());
    const std::string name = art[i].get<std::string>();
    if (std::find(kCardArt.begin(), kCardArt.end(), name) == kCardArt.end())
      fail(at, "\"" + Excerpt(name) + "\" is none of " + known());
    // By now the name is one of kCardArt, so it is printed whole, without Excerpt.
    if (std::find(chapter.art.begin(), chapter.art.end(), name) != chapter.art.end()) fail(at, "\"" + name + "\" is shown once already");
    chapter.art.push_back(name);
  }
}

int ReadDimension(const nlohmann::json& size, const char* key, const std::string& path) {
  std::string field = std::string("size.") + key;
  if (!size.contains(key)) Fail(path, field, "missing");
  const auto& v = size[key];
  // This comes before WholeIn, which needs an integer. A number written as 3.0 is stored as
  // floating point and is refused here.
  if (!v.is_number_integer()) Fail(path, field, "expected a whole number");
  long long n = 0;
  if (!WholeIn(v, 1, kMaxLevelSide, n))
    Fail(path, field, "expected a number from 1 to " + std::to_string(kMaxLevelSide) + ", found " + v.dump());
  return static_cast<int>(n);
}

// Reads one grid into the board through `set(cell, value)`.
template <class T, class Convert, class Set>
void ReadGrid(const nlohmann::json& root, const char* key, int w, int h, const std::string& path, Convert convert,
              const char* enumName, Set set) {
  // Presence is checked before root[key], because indexing a const JSON object with a key it lacks
  // is undefined behaviour.
  if (!root.contains(key)) Fail(path, key, "missing");
  const auto& cols = root[key];
  if (!cols.is_array()) Fail(path, key, "expected an array of columns");
  // The count must match exactly, since the loop below indexes w columns; the same holds for h
  // rows in each column.
  if (static_cast<int>(cols.size()) != w)
    Fail(path, key, "expected " + std::to_string(w) + " columns (size.x), found " + std::to_string(cols.size()));
  for (int x = 0; x < w; ++x) {
    const auto& col = cols[static_cast<std::size_t>(x)];
    std::string colField = std::string(key) + "[" + std::to_string(x) + "]";
    if (!col.is_array()) Fail(path, colField, "expected an array of rows");
    if (static_cast<int>(col.size()) != h)
      Fail(path, colField, "expected " + std::to_string(h) + " rows (size.y), found " + std::to_string(col.size()));
    for (int y = 0; y < h; ++y) {
      const auto& cell = col[static_cast<std::size_t>(y)];
      std::string cellField = colField + "[" + std::to_string(y) + "]";
      if (!cell.is_number_integer()) Fail(path, cellField, std::string("expected a ") + enumName + " value");
      long long raw = -1;
      std::optional<T> value;
      // Two faults leave value empty and share one message: a number outside 0 to 255, which
      // convert never sees, and a number for which convert gives nothing.
      if (WholeIn(cell, 0, 255, raw)) value = convert(raw);
      if (!value) Fail(path, cellField, "unknown " + std::string(enumName) + " value " + cell.dump());
      set(Cell{x, y}, *value);
    }
  }
}
}  // namespace

LevelFile ReadLevelFile(const nlohmann::json& root, const std::string& path) {
  if (!root.is_object()) throw LevelError("Level file " + path + ": expected a JSON object");
  if (!root.contains("size")) Fail(path, "size", "missing");
  const auto& size = root["size"];
  if (!size.is_object()) Fail(path, "size", "expected {\"x\": columns, \"y\": rows}");
  // Both sides are known to be from 1 to kMaxLevelSide before the board is made from them, and x
  // is read first, so its fault is the one reported when both are wrong.
  const int w = ReadDimension(size, "x", path), h = ReadDimension(size, "y", path);
  LevelFile file{Board(w, h), std::nullopt};
  // A reference, so that the two grid reads below fill the board inside the returned file.
  Board& board = file.board;
  ReadGrid<TileType>(root, "Tiles", w, h, path, TileTypeFromValue, "TileType", [&](Cell c, TileType t) { board.SetTile(c, t); });
  ReadGrid<GearType>(root, "Gears", w, h, path, GearTypeFromValue, "GearType", [&](Cell c, GearType g) { board.SetPiece(c, g); });
  if (root.contains("par")) {
    const auto& v = root["par"];
    long long n = 0;
    // The integer test must stay left of WholeIn. A par of 0 is accepted; a par of null counts as
    // present and is refused.
    if (!v.is_number_integer() || !WholeIn(v, 0, kMaxPar, n))
      Fail(path, "par", "expected a whole number of moves from 0 to " + std::to_string(kMaxPar) + ", found " + Shown(v));
    file.par = static_cast<int>(n);
  }
  return file;
}

// The whole file is still checked, so a faulty "par" refuses the level here too, although its
// value is dropped.
Board ReadLevel(const nlohmann::json& root, const std::string& path) { return ReadLevelFile(root, path).board; }

DatabaseFile ReadDatabase(const nlohmann::json& root, const std::string& path) {
  // Like Fail, but its messages name a database. ReadCard takes it as a parameter, so a card's
  // fault reads the same as the others.
  auto fail = [&path](const std::string& field, const std::string& what) -> void {
    throw LevelError("Level database " + path + ": field \"" + field + "\": " + what);
  };
  if (!root.is_object() || !root.contains("levels")) fail("levels", "missing");
  const auto& list = root["levels"];
  if (!list.is_array()) fail("levels", "expected an array of file names");
  if (list.empty()) fail("levels", "the list is empty; it needs at least one level");
  DatabaseFile db;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string()) fail("levels[" + std::to_string(i) + "]", "expected a file name");
    // A file name may be listed more than once; the search for a chapter's beginning below allows
    // for that.
    std::string name = list[i].get<std::string>();
    // The system reads a name up to its first NUL: "001.json\u0000evil" would open 001.json.
    if (name.empty() || name.find('\0') != std::string::npos)
      fail("levels[" + std::to_string(i) + "]", name.empty() ? "expected a file name, found an empty one"
                                                               : "\"" + Excerpt(name) + "\": a file name cannot hold a NUL character");
    db.levels.push_back(std::move(name));
  }
  if (root.contains("endless")) {
    if (!root["endless"].is_boolean()) fail("endless", "expected true or false, found " + Shown(root["endless"]));
    db.endless = root["endless"].get<bool>();
  }
  if (!root.contains("chapters")) return db;
  const auto& chapters = root["chapters"];
  if (!chapters.is_array() || chapters.empty()) fail("chapters", "expected an array of {\"name\": ..., \"first\": level file}");
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const std::string field = "chapters[" + std::to_string(c) + "]";
    const auto& entry = chapters[c];
    if (!entry.is_object()) fail(field, "expected {\"name\": ..., \"first\": level file}");
    if (!entry.contains("name") || !entry["name"].is_string()) fail(field + ".name", "expected the chapter's name");
    const std::string name = entry["name"].get<std::string>();
    if (const std::string fault = NameFault(name); !fault.empty()) fail(field + ".name", fault);
    // Runs before this chapter is added to db.chapters, otherwise the name would match itself.
    for (const Chapter& other : db.chapters)
      if (other.name == name) fail(field + ".name", "\"" + Excerpt(name) + "\" names an earlier chapter too");
    if (!entry.contains("first") || !entry["first"].is_string()) fail(field + ".first", "expected the file name of its first level");
    const std::string first = entry["first"].get<std::string>();
    // The chapter begins at the first entry of that name after the previous chapter's beginning.
    const std::size_t from = db.chapters.empty() ? 0 : db.chapters.back().first + 1;
    // With levels a, b, a, c and two chapters that both give "a" as first, the first chapter
    // begins at 0 and the search for the second starts at 1 and finds 2. Beginnings therefore
    // strictly increase. When from is already the end of the list, nothing is found and the check
    // below refuses the chapter.
    std::size_t at = from;
    while (at < db.levels.size() && db.levels[at] != first) ++at;
    if (at == db.levels.size()) {
      // The whole list is searched again only to choose the message.
      const bool listed = std::find(db.levels.begin(), db.levels.end(), first) != db.levels.end();
      fail(field + ".first", "\"" + Excerpt(first) + "\" " +
                                 (listed ? std::string("comes before the previous chapter's first level") : std::string("is not in \"levels\"")));
    }
    // Without this, levels ahead of the first chapter would belong to none. levels[0] exists
    // because an empty list was refused above.
    if (c == 0 && at != 0) fail(field + ".first", "the first chapter begins at the first level, \"" + Excerpt(db.levels[0]) + "\"");
    // The count stays 0 until the loop at the end, as it depends on where the next chapter begins.
    // ReadCard then fills the stored chapter in place.
    db.chapters.push_back({name, at, 0});
    ReadCard(entry, field, db.chapters.back(), fail);
  }
  // Each chapter ends where the next begins, the last at the end of the list: with 10 levels and
  // beginnings 0, 4 and 7 the counts are 4, 3 and 3. Since beginnings increase, a count is at
  // least 1 and the unsigned subtraction cannot wrap.
  for (std::size_t c = 0; c < db.chapters.size(); ++c)
    db.chapters[c].count = (c + 1 < db.chapters.size() ? db.chapters[c + 1].first : db.levels.size()) - db.chapters[c].first;
  return db;
}

}  // namespace Rules
