// SPDX-License-Identifier: MIT
#include "shell/my_levels.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/data_file.h"
#include "platform/words.h"
#include "platform/log.h"
#include "platform/output_file.h"
#include "platform/prefs.h"
#include "platform/text.h"
#include "puzzle/rules/level_reader.h"

namespace {

namespace fs = std::filesystem;

// "0007.json" -> 7; -1 for any other name (a file the player put there keeps its own name).
int NumberOf(const std::string& file) {
  // Four digits and ".json" make nine characters. The length is tested first, so the compare and
  // the digit loop stay inside the string.
  if (file.size() != 9 || file.compare(4, 5, ".json") != 0) return -1;
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    if (file[static_cast<std::size_t>(i)] < '0' || file[static_cast<std::size_t>(i)] > '9') return -1;
    // "0042.json" goes 0, 0, 4, 42; the result lies between 0 and 9999.
    n = n * 10 + (file[static_cast<std::size_t>(i)] - '0');
  }
  return n;
}

std::string FileOfNumber(int n) {
  std::string s = std::to_string(n);
  // The size test keeps the unsigned subtraction from wrapping: 7 becomes "0007.json", while a
  // number of more than four digits gets no zeros.
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s + ".json";
}

// The names of the folder's level files (*.json; the temporary files of writes end otherwise).
std::vector<std::string> LevelFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code a missing folder gives an empty list instead of an exception, and an error
  // on the way ends the list with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) out.push_back(name);
  }
  // The file system promises no order. The leading zeros make the text order the order of the
  // numbers: "0002.json" before "0010.json".
  std::sort(out.begin(), out.end());
  return out;
}

// One warning per file and run: the list is read again each time it is shown.
void WarnOnce(const std::string& file, const std::string& why) {
  static std::set<std::string> warned;
  // The key holds the reason too, so a file that fails in a new way is reported again.
  if (warned.insert(file + '\n' + why).second) Engine::Log::Warning(why);
}

}  // namespace

std::string MyLevels::Folder() {
  const std::string prefs = Engine::PlayerPrefs::path();
  const std::size_t slash = prefs.find_last_of('/');
  // An empty result means there is no data folder; Save refuses to write then.
  if (prefs.empty() || slash == std::string::npos) return {};
  return prefs.substr(0, slash) + "/levels";
}

std::string MyLevels::NameFault(const std::string& name) {
  std::size_t at = 0, chars = 0;
  while (at < name.size()) {
    char32_t c = 0;
    std::size_t len = 1;
    if (!Engine::Text::DecodeUtf8(name, at, c, len)) return Tr("a name must be text (UTF-8)");
    if (Engine::Text::IsControl(c)) return Tr("a name holds no control characters");
    // Steps by whole characters, so the bound counts characters and not bytes: an "é" of two bytes
    // counts once.
    at += len;
    ++chars;
  }
  // Must come before the test for spaces, which an empty name would fail as well, with the wrong
  // message.
  if (chars == 0) return Tr("a name needs at least one character");
  if (chars > kMaxName) return Engine::Words::Fill(Tr("a name has at most {n} characters"), {{"n", std::to_string(kMaxName)}});
  if (name.find_first_not_of(' ') == std::string::npos) return Tr("a name needs a character that is not a space");
  return {};
}

std::optional<MyLevel> MyLevels::Load(const std::string& file) const {
  const std::string path = folder_ + "/" + file;
  try {
    const Engine::Json j = Engine::ReadJsonFile(path, "Level file");
    Rules::LevelFile level;
    try {
      level = Rules::ReadLevelFile(j, path);
    } catch (const Rules::LevelError& e) {
      // Turned into a DataError so that the one handler below takes unreadable files and unfit
      // boards alike.
      throw Engine::DataError(e.what());
    }
    MyLevel m;
    m.file = file;
    m.board = std::move(level.board);
    m.par = level.par;
    // A missing or unfit name does not refuse the level. "0007.json" is then called "My level 7",
    // and "gift.json" becomes "My level gift.json". The type is tested first because get throws on
    // a value that is not a string.
    if (j.contains("name") && j["name"].is_string() && NameFault(j["name"].get<std::string>()).empty())
      m.name = j["name"].get<std::string>();
    else
      m.name = Engine::Words::Fill(Tr("My level {n}"), {{"n", NumberOf(file) >= 0 ? std::to_string(NumberOf(file)) : Engine::Text::Printable(file)}});
    return m;
  } catch (const Engine::DataError& e) {
    WarnOnce(file, std::string(e.what()) + " (left as it is; it is not listed under My levels)");
    return std::nullopt;
  }
}

std::vector<MyLevel> MyLevels::List() const {
  std::vector<MyLevel> out;
  const std::vector<std::string> files = LevelFiles(folder_);
  for (const std::string& f : files) {
    // Counts levels that loaded, not files, so broken files use up no places. The test stands
    // before Load, so the warning comes only when a further file is waiting.
    if (out.size() == kMaxLevels) {
      WarnOnce("", "Levels folder " + folder_ + ": only the first " + std::to_string(kMaxLevels) + " of " +
                       std::to_string(files.size()) + " levels are listed");
      break;
    }
    if (std::optional<MyLevel> m = Load(f)) out.push_back(std::move(*m));
  }
  return out;
}

int MyLevels::HighestNumber() const {
  // Starting at 0 hides the -1 of other names, so a folder without numbered files gives 1 as the
  // next number. Files that do not load still count, since only names are looked at.
  int n = 0;
  for (const std::string& f : LevelFiles(folder_)) n = std::max(n, NumberOf(f));
  return n;
}

std::string MyLevels::NextName() const { return Engine::Words::Fill(Tr("My level {n}"), {{"n", std::to_string(HighestNumber() + 1)}}); }

std::string MyLevels::FileText(const MyLevel& level) {
  Engine::OrderedJson j = Engine::OrderedJson::object();
  j["name"] = level.name;
  const Rules::Board& b = level.board;
  j["size"] = {{"x", b.width()}, {"y", b.height()}};
  Engine::OrderedJson tiles = Engine::OrderedJson::array(), gears = Engine::OrderedJson::array();
  // The outer arrays are columns: a board 4 wide and 3 high gives four arrays of three, read as
  // [x][y].
  for (int x = 0; x < b.width(); ++x) {
    Engine::OrderedJson tc = Engine::OrderedJson::array(), gc = Engine::OrderedJson::array();
    for (int y = 0; y < b.height(); ++y) {
      tc.push_back(static_cast<int>(b.Tile({x, y})));
      gc.push_back(static_cast<int>(b.Piece({x, y})));
    }
    tiles.push_back(std::move(tc));
    gears.push_back(std::move(gc));
  }
  j["Tiles"] = std::move(tiles);
  j["Gears"] = std::move(gears);
  if (level.par) j["par"] = *level.par;
  // dump throws on text that is not UTF-8; Save has checked the name by then.
  return j.dump() + "\n";
}

bool MyLevels::Save(MyLevel& level, std::string& why) const {
  // Without this test the path would begin at the root of the file system.
  if (folder_.empty()) {
    why = Tr("there is no data folder");
    return false;
  }
  if (const std::string fault = NameFault(level.name); !fault.empty()) {
    why = fault;
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    why = Engine::Words::Fill(Tr("cannot make the folder {folder}: {why}"), {{"folder", folder_}, {"why", ec.message()}});
    return false;
  }
  const bool fresh = level.file.empty();
  // Only new files meet the limit, so a level in a full folder can still be saved again.
  if (fresh && LevelFiles(folder_).size() >= kMaxLevels) {
    why = Engine::Words::Fill(Tr("the folder holds {n} levels already: delete some first"), {{"n", std::to_string(kMaxLevels)}});
    return false;
  }
  // A new file never replaces one (another game's save in between takes the next number).
  Engine::OutputOptions options;
  options.sync = true;
  options.replace = !fresh;
  const std::string text = FileText(level);
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The folder is read again on each try, and the attempt is added so that the number moves on
    // even if the reading shows nothing new. Numbers may be skipped.
    const std::string file = fresh ? FileOfNumber(HighestNumber() + 1 + attempt) : level.file;
    if (Engine::WriteWholeFile(folder_ + "/" + file, text, why, options)) {
      // Set only after the write succeeded, so a level whose first save failed still counts as
      // new.
      level.file = file;
      return true;
    }
    // The retry hangs on the wording of WriteWholeFile's message: change "exists already" there
    // and a taken number ends the save at once.
    if (!fresh || why.find("exists already") == std::string::npos) return false;
  }
  return false;
}

bool MyLevels::Remove(const std::string& file, std::string& why) const {
  // Takes a bare file name only; "../prefs.json" is refused.
  if (file.empty() || file.find('/') != std::string::npos) {
    why = Tr("no such level");
    return false;
  }
  if (std::remove((folder_ + "/" + file).c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

std::optional<MyLevel> MyLevels::Duplicate(const MyLevel& level, std::string& why) const {
  MyLevel copy = level;
  // Without a file name Save treats the copy as new and gives it its own number, leaving the
  // original's file alone.
  copy.file.clear();
  // Cut between characters so that the name with " (copy)" stays within the bound.
  // TRANSLATORS: after a level's name, for its copy: "My level 3 (copy)".
  const std::string suffix = Tr(" (copy)");
  std::string base;
  std::size_t chars = 0;
  for (const char c : level.name) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; any other byte begins one.
    const bool begins = (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    // " (copy)" takes 7, so 33 characters of the name stay and the whole has 40. The suffix is
    // measured in bytes, so a translation with longer characters only cuts the name sooner.
    if (begins && ++chars > kMaxName - suffix.size()) break;
    base += c;
  }
  const std::string name = base + suffix;
  copy.name = name;
  if (!Save(copy, why)) return std::nullopt;
  return copy;
}
