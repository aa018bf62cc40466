// SPDX-License-Identifier: MIT
#include "tools/cogsong-levels/database_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/data_file.h"
#include "platform/fonts.h"
#include "puzzle/rules/gear_traits.h"
#include "tools/cogsong-levels/set_rules.h"

namespace LevelsTool {

namespace {

// Every level is judged with this one default configuration, so the verdicts can be compared with
// each other.
const GameConfiguration kNoTables;

// "sets/a.json" gives "sets" and a bare "a.json" gives ".". For "/a.json" the result is empty,
// which still works because the caller adds the slash: "" + "/" + name.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A Locked cell without a piece does not count as empty, so trimming never cuts it away.
bool EmptyNormal(const Rules::Board& b, int x, int y) {
  return b.Piece({x, y}) == GearType::None && b.Tile({x, y}) == TileType::Normal;
}

std::string Fmt(double v, int decimals = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The piece whose sockets are those of `g` taken through `turn` (the kinds with four sockets or
// none stay what they are).
GearType Through(GearType g, Direction (*turn)(Direction)) {
  // Turning a board must also turn what its pieces connect to. The turned sockets are gathered in
  // a mask, and the kind with that mask and the same number of wheels is the answer; if none
  // exists, the piece stays as it is.
  const GearTraits& t = Traits(g);
  if (t.socketCount == 0 || t.socketCount == 4) return g;
  std::uint8_t mask = 0;
  // The bit is the direction's value less one, so a socket's direction must be at least 1, and the
  // numbering must agree with SocketMask() for the comparison below to work.
  for (std::uint8_t k = 0; k < t.socketCount; ++k) mask = static_cast<std::uint8_t>(mask | (1u << (static_cast<unsigned>(turn(t.sockets[k])) - 1)));
  for (GearType other : kAllGearTypes)
    if (Traits(other).wheels == t.wheels && Traits(other).SocketMask() == mask) return other;
  return g;
}

Direction Clockwise(Direction d) {
  switch (d) {
    case Direction::Up: return Direction::Right;
    case Direction::Right: return Direction::Down;
    case Direction::Down: return Direction::Left;
    case Direction::Left: return Direction::Up;
    default: return d;
  }
}

Direction LeftRight(Direction d) {
  return d == Direction::Left ? Direction::Right : d == Direction::Right ? Direction::Left : d;
}

// A quarter turn clockwise: the top left corner goes to the top right.
Rules::Board Turned(const Rules::Board& b) {
  // Width and height swap. On a board 3 wide and 2 high, (0, 0) goes to (1, 0) and (2, 1) goes to
  // (0, 2).
  Rules::Board out(b.height(), b.width());
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) {
      const Rules::Cell to{b.height() - 1 - y, x};
      out.SetTile(to, b.Tile({x, y}));
      out.SetPiece(to, Through(b.Piece({x, y}), Clockwise));
    }
  return out;
}

// Swaps left and right only. An up-down mirror image needs no function of its own, since it is
// this one followed by two quarter turns.
Rules::Board Mirrored(const Rules::Board& b) {
  Rules::Board out(b.width(), b.height());
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) {
      const Rules::Cell to{b.width() - 1 - x, y};
      out.SetTile(to, b.Tile({x, y}));
      out.SetPiece(to, Through(b.Piece({x, y}), LeftRight));
    }
  return out;
}

// The layout as it stands: empty Normal rows and columns at the edges cut away.
std::string TrimmedKey(const Rules::Board& b) {
  // The bounds are inclusive and only move inwards. The two lambdas read them by reference, so
  // rows are tested only across the columns that are left. Empty lines between pieces stay, as
  // they are part of the layout.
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
  // The size leads the key because the cells follow without separators: a 2 x 3 and a 3 x 2 layout
  // could otherwise give the same string. A board with nothing on it gives "0x0:".
  std::string key = std::to_string(std::max(0, x1 - x0 + 1)) + "x" + std::to_string(std::max(0, y1 - y0 + 1)) + ":";
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      key += static_cast<char>('A' + static_cast<int>(b.Piece({x, y})) + 16 * static_cast<int>(b.Tile({x, y})));
  return key;
}

// The flag makes the first value set both ends. Without it the zero defaults would pull the low
// end down to 0.
template <class T>
struct Range {
  bool any = false;
  T low{}, high{};
  void Add(T v) {
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
};

// The faults of one level that depend on it alone, after its search.
void JudgeFaults(const CheckedLevel& level, std::vector<std::string>& faults) {
  const std::string& file = level.path;
  const Rules::LevelVerdict& v = level.verdict;
  const std::string searched = std::to_string(v.states) + (v.states == 1 ? " network" : " networks");
  switch (v.verdict) {
    // An unfinished search proves nothing about the level, so it is no fault.
    case Rules::Verdict::Cancelled: break;
    case Rules::Verdict::NoStart: faults.push_back(file + ": has no Start (nothing can turn)"); break;
    case Rules::Verdict::WonAtStart: faults.push_back(file + ": won before a move"); break;
    // Each limit gets its own advice, because raising --max-states does not help against the bound
    // on greedy checks.
    case Rules::Verdict::GaveUp:
      if (v.limit == Rules::LevelVerdict::Limit::Checks)
        faults.push_back(file + ": the greedy runs gave up at their bound of checks (make the board smaller)");
      else if (v.limit == Rules::LevelVerdict::Limit::Placements)
        faults.push_back(file + ": gave up after " + searched +
                         ": the pieces a won network leaves have too many ways to stand (give the board more empty cells, or raise --max-states)");
      else
        faults.push_back(file + ": gave up after " + searched +
                         (v.outOfMemory ? " (out of memory)" : " (raise --max-states, or make the level's search smaller)"));
      break;
    case Rules::Verdict::Unsolvable:
      faults.push_back(file + ": cannot be won (no won arrangement of its pieces can be reached; " + searched + " searched)");
      break;
    case Rules::Verdict::Solved:
      // A missing par and a wrong one are both faults, and each message gives the solver's figure
      // so that the file can be corrected from it.
      if (!level.recordedPar)
        faults.push_back(file + ": no par recorded (the solver's is " + std::to_string(v.par) + ")");
      else if (*level.recordedPar != v.par)
        faults.push_back(file + ": recorded par " + std::to_string(*level.recordedPar) + ", the solver's is " + std::to_string(v.par));
      break;
  }
}

// Loads and judges one level file; false when the cancel flag stopped its search.
bool CheckOne(CheckedLevel& level, std::size_t index, const DatabaseCheckOptions& options, std::vector<std::string>& faults) {
  try {
    Rules::LevelFile f = Rules::ReadLevelFile(Engine::ReadJsonFile(level.path, "Level file"), level.path);
    level.board = std::move(f.board);
    level.recordedPar = f.par;
  } catch (const std::exception& e) {
    // A file that cannot be read is a fault of that level alone. Returning true lets the run go
    // on, and the empty board tells CheckDatabase to leave the level out of its comparisons.
    faults.push_back(e.what());
    return true;
  }
  Rules::JudgeOptions judge;
  judge.maxStates = options.maxStates;
  judge.maxMemory = options.maxMemory;
  judge.cancel = options.cancel;
  // The lambda holds references to this call's arguments, which is sound because it is used only
  // while JudgeLevel runs below.
  if (options.progress) judge.progress = [&](const Rules::SolveProgress& p) { options.progress(index, level.path, p); };
  level.verdict = Rules::JudgeLevel(*level.board, kNoTables, judge);
  if (level.verdict.verdict == Rules::Verdict::Cancelled) return false;
  JudgeFaults(level, faults);
  return true;
}

}  // namespace

// Takes the smallest key of the eight orientations, four turns of the board and four of its mirror
// image. Two boards that differ only by a turn, a mirror image or empty edges go through the same
// eight keys, so they end with the same smallest one.
std::string LayoutKey(const Rules::Board& board) {
  std::string best;
  Rules::Board b = board;
  for (int mirror = 0; mirror < 2; ++mirror) {
    for (int turn = 0; turn < 4; ++turn) {
      const std::string key = TrimmedKey(b);
      // A key holds at least its size, so an empty best can only mean that nothing has been
      // compared yet.
      if (best.empty() || key < best) best = key;
      b = Turned(b);
    }
    // The second round starts from the mirror image of the original board.
    b = Mirrored(board);
  }
  return best;
}

// A file that cannot be read answers false and its error is dropped here. Checking the same path
// with CheckLevelFiles then reports it as a fault.
bool IsDatabaseFile(const std::string& path) {
  try {
    const Engine::Json root = Engine::ReadJsonFile(path, "Level file");
    return root.is_object() && root.contains("levels");
  } catch (const std::exception&) {
    return false;
  }
}

std::size_t DatabaseCheck::States() const {
  std::size_t n = 0;
  for (const CheckedLevel& l : levels) n += l.verdict.states;
  return n;
}

// Ranges take in solved levels only, since the other verdicts have no par to show. A chapter
// without a solved level prints just its name and level numbers.
std::string DatabaseCheck::Summary() const {
  Range<int> par;
  for (const CheckedLevel& l : levels)
    if (l.verdict.verdict == Rules::Verdict::Solved) par.Add(l.verdict.par);
  std::string s = std::to_string(levels.size()) + (levels.size() == 1 ? " level" : " levels");
  if (par.any) s += ", par " + std::to_string(par.low) + " to " + std::to_string(par.high);
  if (!isDatabase) return s;
  s += ", " + std::to_string(chapters.size()) + (chapters.size() == 1 ? " chapter" : " chapters");
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const Rules::Chapter& ch = chapters[c];
    Range<int> cpar, answers, jams;
    Range<double> greedy, difficulty;
    bool atLeast = false;
    // The second bound is needed after an interrupted run, when a chapter may cover levels that
    // were never reached.
    for (std::size_t i = ch.first; i < ch.first + ch.count && i < levels.size(); ++i) {
      const Rules::LevelVerdict& v = levels[i].verdict;
      if (v.verdict != Rules::Verdict::Solved) continue;
      cpar.Add(v.par);
      answers.Add(v.answers);
      // One level whose answers were not all counted makes the chapter's upper figure a lower
      // bound, hence "or more".
      atLeast = atLeast || v.answersAtLeast;
      greedy.Add(v.greedy);
      jams.Add(v.jamChances);
      difficulty.Add(v.difficulty);
    }
    s += c == 0 ? ": " : "; ";
    // Chapters count from 0 and people from 1: first 3 with count 4 prints as "levels 4-7".
    s += ch.name + " (levels " + std::to_string(ch.first + 1) + "-" + std::to_string(ch.first + ch.count);
    if (cpar.any) {
      s += ", par " + std::to_string(cpar.low) + " to " + std::to_string(cpar.high);
      s += ", answers " + std::to_string(answers.low) + " to " + std::to_string(answers.high) + (atLeast ? " or more" : "");
      s += ", greedy " + Fmt(greedy.low, 2) + " to " + Fmt(greedy.high, 2);
      s += ", jam chances " + std::to_string(jams.low) + " to " + std::to_string(jams.high);
      s += ", difficulty " + Fmt(difficulty.low) + " to " + Fmt(difficulty.high);
    }
    s += ")";
  }
  return s;
}

DatabaseCheck CheckLevelFiles(const std::vector<std::string>& paths, const DatabaseCheckOptions& options) {
  DatabaseCheck out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    CheckedLevel level;
    level.path = paths[i];
    const bool finished = CheckOne(level, i, options, out.faults);
    // The level is kept even when its search was stopped, so the list shows how far the run came.
    out.levels.push_back(std::move(level));
    if (!finished) {
      out.interrupted = true;
      break;
    }
  }
  return out;
}

// Problems with the database itself go to databaseError and end the check before a level is read.
// Problems with levels or with the set as a whole collect in faults, and the check goes on.
DatabaseCheck CheckDatabase(const std::string& databasePath, const DatabaseCheckOptions& options) {
  DatabaseCheck out;
  out.isDatabase = true;
  Rules::DatabaseFile db;
  SetRules rules;
  try {
    const Engine::Json root = Engine::ReadJsonFile(databasePath, "Level database");
    db = Rules::ReadDatabase(root, databasePath);
    rules = ReadSetRules(root, databasePath);
  } catch (const std::exception& e) {
    out.databaseError = e.what();
    return out;
  }
  // As the game refuses it at load: a chapter's name with a character no installed font has.
  std::vector<std::string_view> names;
  // The views point into db.chapters, which must stay unchanged while they are in use. They keep
  // its order, so the index of an undrawable name is also the chapter's index in the message.
  for (const Rules::Chapter& c : db.chapters) names.push_back(c.name);
  if (const std::optional<Engine::Fonts::Undrawable> missing = Engine::Fonts::FirstUndrawable(names)) {
    out.databaseError = "Level database " + databasePath + ": field \"chapters[" + std::to_string(missing->text) +
                        "].name\": " + Engine::Fonts::Describe(*missing, names);
    return out;
  }
  // Copied and not moved, because the loop below still needs db.chapters.
  out.chapters = db.chapters;
  const std::string dir = DirectoryOf(databasePath);
  std::map<std::string, std::string> layouts;  // layout key -> the first file with it
  std::set<GearType> kinds;
  bool anyLocked = false;
  for (std::size_t i = 0; i < db.levels.size(); ++i) {
    CheckedLevel level;
    const std::string& name = db.levels[i];
    // Names are relative to the database's own directory, not to the working directory; an
    // absolute name is taken as it is.
    level.path = !name.empty() && name[0] == '/' ? name : dir + "/" + name;
    for (std::size_t c = 0; c < db.chapters.size(); ++c)
      if (i >= db.chapters[c].first && i < db.chapters[c].first + db.chapters[c].count) level.chapter = static_cast<int>(c);
    const bool finished = CheckOne(level, i, options, out.faults);
    if (!finished) {
      out.interrupted = true;
      out.levels.push_back(std::move(level));
      // The checks of the whole set are skipped here, since levels not yet read would make them
      // report pieces as missing.
      return out;
    }
    // An unread level still takes its place in the list, so that positions in out.levels match
    // those in the database, as Summary and the curve check need.
    if (!level.board) {
      out.levels.push_back(std::move(level));
      continue;
    }
    const Rules::Board& board = *level.board;
    const std::string& file = level.path;
    for (std::size_t c = 0; c < board.CellCount(); ++c) {
      kinds.insert(board.PieceAt(c));
      anyLocked = anyLocked || board.TileAt(c) == TileType::Locked;
    }
    // emplace keeps the entry already there, so a third copy is also reported against the first
    // file and not the second.
    const auto [at, fresh] = layouts.emplace(LayoutKey(board), file);
    if (!fresh)
      out.faults.push_back(file + ": the same board as " + at->second +
                           " (up to a shift, a turn, a mirror image or empty rows and columns at an edge)");
    // The curve: against the level before it in the same chapter (the whole list without chapters).
    const Rules::LevelVerdict& v = level.verdict;
    if (i > 0 && v.verdict == Rules::Verdict::Solved) {
      // Each earlier round has added exactly one level, so the last in the list is the one just
      // before this.
      const CheckedLevel& prev = out.levels.back();
      // A new chapter may start easier, so pars are not compared across its border. Nor are they
      // when the level before was not solved. After par 3, a par of 3 to 5 passes, 2 is a fall and
      // 6 is a jump.
      if (prev.chapter == level.chapter && prev.verdict.verdict == Rules::Verdict::Solved) {
        const std::string where = level.chapter >= 0 ? " in chapter \"" + db.chapters[static_cast<std::size_t>(level.chapter)].name + "\"" : "";
        if (v.par < prev.verdict.par)
          out.faults.push_back(file + ": par " + std::to_string(v.par) + " after par " + std::to_string(prev.verdict.par) + " of " + prev.path +
                               where + ": the par must not fall within a chapter");
        else if (v.par > prev.verdict.par + 2)
          out.faults.push_back(file + ": par " + std::to_string(v.par) + " after par " + std::to_string(prev.verdict.par) + " of " + prev.path +
                               where + ": a jump of more than 2");
      }
    }
    // Must come last in the round: board and file above refer into level, which is moved from
    // here.
    out.levels.push_back(std::move(level));
  }
  for (GearType g : kAllGearTypes)
    if (Traits(g).movable && !kinds.count(g)) out.faults.push_back(databasePath + ": no level has a " + std::string(ToString(g)));
  if (!anyLocked) out.faults.push_back(databasePath + ": no level has a Locked tile");
  // Runs after the loop because it is given the whole result, with all levels and their verdicts
  // in place.
  JudgeSetRules(rules, databasePath, out);
  return out;
}

}  // namespace LevelsTool
