#include "tools/cogsong-levels/database_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/data_file.h"
#include "platform/fonts.h"
#include "puzzle/rules/gear_traits.h"

namespace LevelsTool {

namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool EmptyNormal(const Rules::Board& b, int x, int y) {
  return b.Piece({x, y}) == GearType::None && b.Tile({x, y}) == TileType::Normal;
}

std::string Fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

std::string LayoutKey(const Rules::Board& b) {
  int x0 = 0, x1 = b.width() - 1, y0 = 0, y1 = b.height() - 1;
  auto columnEmpty = [&](int x) {
    for (int y = y0; y <= y1; ++y)
      if (!EmptyNormal(b, x, y)) return false;
    return true;
  };
  auto rowEmpty = [&](int y) {
    for (int x = x0; x <= x1; ++x)
      if (!EmptyNormal(b, x, y)) return false;
    return true;
  };
  while (x0 <= x1 && columnEmpty(x0)) ++x0;
  while (x1 >= x0 && columnEmpty(x1)) --x1;
  while (y0 <= y1 && rowEmpty(y0)) ++y0;
  while (y1 >= y0 && rowEmpty(y1)) --y1;
  std::string key = std::to_string(std::max(0, x1 - x0 + 1)) + "x" + std::to_string(std::max(0, y1 - y0 + 1)) + ":";
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      key += static_cast<char>('A' + static_cast<int>(b.Piece({x, y})) + 16 * static_cast<int>(b.Tile({x, y})));
  return key;
}

std::string DatabaseCheck::Summary() const {
  int low = -1, high = -1;
  for (const CheckedLevel& l : levels)
    if (l.solve.status == Rules::SolveStatus::Solved) {
      low = low < 0 ? l.solve.par : std::min(low, l.solve.par);
      high = std::max(high, l.solve.par);
    }
  std::string s = std::to_string(levels.size()) + (levels.size() == 1 ? " level" : " levels");
  if (low >= 0) s += ", par " + std::to_string(low) + " to " + std::to_string(high);
  s += ", " + std::to_string(chapters.size()) + (chapters.size() == 1 ? " chapter" : " chapters");
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const Rules::Chapter& ch = chapters[c];
    int cl = -1, ch_ = -1;
    double dl = -1, dh = -1;
    for (std::size_t i = ch.first; i < ch.first + ch.count && i < levels.size(); ++i) {
      const CheckedLevel& l = levels[i];
      if (l.solve.status != Rules::SolveStatus::Solved) continue;
      cl = cl < 0 ? l.solve.par : std::min(cl, l.solve.par);
      ch_ = std::max(ch_, l.solve.par);
      if (l.rating) {
        dl = dl < 0 ? l.rating->difficulty : std::min(dl, l.rating->difficulty);
        dh = std::max(dh, l.rating->difficulty);
      }
    }
    s += c == 0 ? ": " : "; ";
    s += ch.name + " (levels " + std::to_string(ch.first + 1) + "-" + std::to_string(ch.first + ch.count);
    if (cl >= 0) s += ", par " + std::to_string(cl) + " to " + std::to_string(ch_);
    if (dl >= 0) s += ", difficulty " + Fmt(dl) + " to " + Fmt(dh);
    s += ")";
  }
  return s;
}

DatabaseCheck CheckDatabase(const std::string& databasePath, const DatabaseCheckOptions& options) {
  DatabaseCheck out;
  Rules::DatabaseFile db;
  try {
    db = Rules::ReadDatabase(Engine::ReadJsonFile(databasePath, "Level database"), databasePath);
  } catch (const std::exception& e) {
    out.databaseError = e.what();
    return out;
  }
  // As the game refuses it at load: a chapter's name with a character no installed font has.
  std::vector<std::string_view> names;
  for (const Rules::Chapter& c : db.chapters) names.push_back(c.name);
  if (const std::optional<Engine::Fonts::Undrawable> missing = Engine::Fonts::FirstUndrawable(names)) {
    out.databaseError = "Level database " + databasePath + ": field \"chapters[" + std::to_string(missing->text) +
                        "].name\": " + Engine::Fonts::Describe(*missing, names);
    return out;
  }
  out.chapters = db.chapters;
  const std::string dir = DirectoryOf(databasePath);
  const GameConfiguration noTables;
  std::map<std::string, std::string> layouts;  // layout key -> the first file with it
  std::set<GearType> kinds;
  bool anyLocked = false;
  for (std::size_t i = 0; i < db.levels.size(); ++i) {
    CheckedLevel level;
    const std::string& name = db.levels[i];
    level.path = !name.empty() && name[0] == '/' ? name : dir + "/" + name;
    for (std::size_t c = 0; c < db.chapters.size(); ++c)
      if (i >= db.chapters[c].first && i < db.chapters[c].first + db.chapters[c].count) level.chapter = static_cast<int>(c);
    const std::string& file = level.path;
    try {
      Rules::LevelFile f = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
      level.board = std::move(f.board);
      level.recordedPar = f.par;
    } catch (const std::exception& e) {
      out.faults.push_back(e.what());
      out.levels.push_back(std::move(level));
      continue;
    }
    const Rules::Board& board = *level.board;
    for (std::size_t c = 0; c < board.CellCount(); ++c) {
      kinds.insert(board.PieceAt(c));
      anyLocked = anyLocked || board.TileAt(c) == TileType::Locked;
    }
    const auto [at, fresh] = layouts.emplace(LayoutKey(board), file);
    if (!fresh) out.faults.push_back(file + ": the same board as " + at->second + " (up to a shift or empty rows and columns at an edge)");

    Rules::SolveOptions solve;
    solve.maxStates = options.maxStates;
    solve.cancel = options.cancel;
    solve.analyse = true;
    if (options.progress) solve.progress = [&](const Rules::SolveProgress& p) { options.progress(file, p); };
    level.solve = Rules::Solve(board, noTables, solve);
    level.rating = Rate(level.solve);
    const Rules::SolveResult& r = level.solve;
    switch (r.status) {
      case Rules::SolveStatus::Cancelled:
        out.interrupted = true;
        out.levels.push_back(std::move(level));
        return out;
      case Rules::SolveStatus::GaveUp:
        out.faults.push_back(file + ": gave up after " + std::to_string(r.states) + " states (raise --max-states, or make the level's search smaller)");
        break;
      case Rules::SolveStatus::Unsolvable:
        out.faults.push_back(file + ": cannot be won (every one of the " + std::to_string(r.states) + " boards reachable from the start was searched)");
        break;
      case Rules::SolveStatus::Solved:
        if (r.par == 0) out.faults.push_back(file + ": won before a move");
        if (!level.recordedPar)
          out.faults.push_back(file + ": no par recorded (the solver's is " + std::to_string(r.par) + ")");
        else if (*level.recordedPar != r.par)
          out.faults.push_back(file + ": recorded par " + std::to_string(*level.recordedPar) + ", the solver's is " + std::to_string(r.par));
        if (r.analysis && r.analysis->deadEndsUnknown > 0)
          out.faults.push_back(file + ": " + std::to_string(r.analysis->deadEndsUnknown) +
                               " searches for dead ends gave up (raise --max-states, or make the level's search smaller)");
        break;
    }
    // The curve: against the level before it in the same chapter (the whole list without chapters).
    if (i > 0 && r.status == Rules::SolveStatus::Solved) {
      const CheckedLevel& prev = out.levels.back();
      if (prev.chapter == level.chapter && prev.solve.status == Rules::SolveStatus::Solved) {
        const std::string where = level.chapter >= 0 ? " in chapter \"" + db.chapters[static_cast<std::size_t>(level.chapter)].name + "\"" : "";
        if (r.par < prev.solve.par)
          out.faults.push_back(file + ": par " + std::to_string(r.par) + " after par " + std::to_string(prev.solve.par) + " of " + prev.path +
                               where + ": the par must not fall within a chapter");
        else if (r.par > prev.solve.par + 2)
          out.faults.push_back(file + ": par " + std::to_string(r.par) + " after par " + std::to_string(prev.solve.par) + " of " + prev.path +
                               where + ": a jump of more than 2");
        if (level.rating && prev.rating && level.rating->difficulty < prev.rating->difficulty)
          out.faults.push_back(file + ": difficulty " + Fmt(level.rating->difficulty) + " after " + Fmt(prev.rating->difficulty) + " of " +
                               prev.path + where + ": a chapter goes in the order of rate");
      }
    }
    out.levels.push_back(std::move(level));
  }
  for (GearType g : kAllGearTypes)
    if (Traits(g).movable && !kinds.count(g)) out.faults.push_back(databasePath + ": no level has a " + std::string(ToString(g)));
  if (!anyLocked) out.faults.push_back(databasePath + ": no level has a Locked tile");
  return out;
}

}  // namespace LevelsTool
