// SPDX-License-Identifier: MIT
#include "tools/cogsong-levels/set_rules.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/data_file.h"
#include "platform/window.h"
#include "puzzle/rules/answers.h"
#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_reader.h"
#include "shell/play_layout.h"
#include "tools/cogsong-levels/database_check.h"

namespace LevelsTool {

namespace {

// Reads the rules a level database sets for itself and its chapters, and holds the checked levels
// against them. ReadSetRules turns the JSON into a SetRules and throws at the first entry it
// cannot take; JudgeSetRules runs after the levels are checked and appends one line of text per
// broken rule to the check's faults. Between them, ShapeOf measures a solved level, partly on its
// starting board and partly on the board its solution leaves. Chapter rules are matched to
// chapters by index alone, so the rules and the check must come from the same database.
const GameConfiguration kNoTables;

// The readers below refuse input through this one exception, so a caller catches a single type.
// `field` is the dotted way to the value, such as rules.hardest.levels.
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
  throw Rules::LevelError("Level database " + path + ": field \"" + field + "\": " + what);
}

// Reads the keys of one "rules" object through `read(key, value, field)`, which answers whether
// it knows the key; a key it does not know is refused.
template <class Read>
void ReadObject(const nlohmann::json& v, const std::string& path, const std::string& field, const std::string& keys, Read read) {
  if (!v.is_object()) Fail(path, field, "expected an object of rules (" + keys + ")");
  for (auto it = v.begin(); it != v.end(); ++it) {
    // The key joins the field before it is read, so nested objects build up the whole way to a
    // value. nlohmann::json keeps object keys sorted: of two wrong keys, the alphabetically first
    // is reported.
    const std::string f = field + "." + it.key();
    if (!read(it.key(), it.value(), f)) Fail(path, f, "no such rule (the rules: " + keys + ")");
  }
}

bool Flag(const nlohmann::json& v, const std::string& path, const std::string& field) {
  if (!v.is_boolean()) Fail(path, field, "expected true or false, found " + Engine::JsonText(v));
  return v.get<bool>();
}

// Zero is accepted, and for the counts read here it amounts to no rule. `hi` has to fit an int, or
// the cast below would lose digits; the callers pass 4096 or leave the default.
int Whole(const nlohmann::json& v, const std::string& path, const std::string& field, long long hi = 100000) {
  long long n = 0;
  if (!Engine::JsonToWhole(v, 0, hi, n)) Fail(path, field, "expected a whole number from 0 to " + std::to_string(hi) + ", found " + Engine::JsonText(v));
  return static_cast<int>(n);
}

double Share(const nlohmann::json& v, const std::string& path, const std::string& field) {
  float f = 0;
  // The float serves the type and range test alone; the value returned is read again as a double.
  if (!Engine::JsonToFloat(v, f) || f < 0 || f > 1) Fail(path, field, "expected a number from 0 to 1, found " + Engine::JsonText(v));
  // The share as written (0.1, not the float nearest it), so that a measure of exactly 0.1 passes.
  return v.get<double>();
}

std::string Fmt(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Zero takes the plural: Count(0, "Start", "Starts") gives "0 Starts".
std::string Count(int n, const std::string& one, const std::string& many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The board is tested first, and callers rely on it: once this is true, JudgeSetRules dereferences
// l.board without another test.
bool Solved(const CheckedLevel& l) { return l.board && l.verdict.verdict == Rules::Verdict::Solved; }

// Whether some gear of `board` is driven from two Starts: a walk over the links from each Start
// (a Start drives no Start), and a cell two walks reach.
bool TwoDrivesMeet(const Rules::Board& board) {
  // For each cell, the number of the walk that reached it, -1 for none. It outlives the single
  // walks, while `seen` starts afresh with each Start, so that a later walk can step on an earlier
  // one's cells and notice the meeting.
  std::vector<int> reachedBy(board.CellCount(), -1);
  int walk = 0;
  for (std::size_t s = 0; s < board.CellCount(); ++s) {
    if (board.PieceAt(s) != GearType::Start) continue;
    std::vector<std::size_t> todo{s};
    std::vector<bool> seen(board.CellCount(), false);
    seen[s] = true;
    while (!todo.empty()) {
      const std::size_t at = todo.back();
      todo.pop_back();
      const Rules::Cell c = board.CellAt(at);
      const GearTraits& t = Traits(board.PieceAt(at));
      for (std::uint8_t k = 0; k < t.socketCount; ++k) {
        const Rules::Cell n = Rules::Neighbour(c, t.sockets[k]);
        if (!board.Contains(n)) continue;
        const std::size_t ni = board.Index(n);
        const GearType g = board.PieceAt(ni);
        // A link needs sockets on both sides: this piece's towards the neighbour and the
        // neighbour's back towards it. Stopping at a Start keeps one drive's walk from running on
        // through another's source.
        if (seen[ni] || g == GearType::Start || !Traits(g).HasSocket(GameExtension::GetOppositeDirection(t.sockets[k]))) continue;
        seen[ni] = true;
        // In a row Start, gear, gear, Start, walk 0 marks both gears; walk 1 then finds the gear
        // beside its own Start marked 0, and the drives meet.
        if (reachedBy[ni] >= 0 && reachedBy[ni] != walk) return true;
        reachedBy[ni] = walk;
        todo.push_back(ni);
      }
    }
    ++walk;
  }
  return false;
}

}  // namespace

// Zero and false count as unset, but the shares are optionals: a maxFixedShare of 0 is a rule, and
// a strict one. hardestChapters is left out because it has no effect without hardestLevels.
bool SetRules::Any() const {
  if (minLevels || climb || hardestLevels || levelsWithTwoStarts || levelsWithAJam || maxFixedShare || minTilePixels) return true;
  for (const ChapterRules& c : chapters)
    if (c.oneAnswer || c.maxGreedy || c.minPieces || c.someSpares || c.minStarts || c.minJamChances || c.drivesMeet) return true;
  return false;
}

SetRules ReadSetRules(const nlohmann::json& root, const std::string& path) {
  SetRules r;
  if (root.contains("rules")) {
    ReadObject(root["rules"], path, "rules", "minLevels, climb, hardest, levelsWithTwoStarts, levelsWithAJam, maxFixedShare, minTilePixels",
               [&](const std::string& key, const nlohmann::json& v, const std::string& f) {
                 if (key == "minLevels") r.minLevels = Whole(v, path, f);
                 else if (key == "climb") r.climb = Flag(v, path, f);
                 else if (key == "levelsWithTwoStarts") r.levelsWithTwoStarts = Whole(v, path, f);
                 else if (key == "levelsWithAJam") r.levelsWithAJam = Whole(v, path, f);
                 else if (key == "maxFixedShare") r.maxFixedShare = Share(v, path, f);
                 else if (key == "minTilePixels") r.minTilePixels = Whole(v, path, f, 4096);
                 else if (key == "hardest") {
                   // Seeing a key is tracked apart from its value, since 0 is a valid number for
                   // both and could not tell a missing key from a written one.
                   bool levels = false, chapters = false;
                   ReadObject(v, path, f, "levels, chapters", [&](const std::string& k, const nlohmann::json& w, const std::string& g) {
                     if (k == "levels") r.hardestLevels = Whole(w, path, g), levels = true;
                     else if (k == "chapters") r.hardestChapters = Whole(w, path, g), chapters = true;
                     else return false;
                     return true;
                   });
                   if (!levels || !chapters) Fail(path, f, "expected {\"levels\": N, \"chapters\": K}: the N hardest levels lie in the last K chapters");
                 } else return false;
                 // Reached for every known key: a bad value has already thrown, so false means an
                 // unknown name and nothing else.
                 return true;
               });
  }
  // Without a list of chapters the set's own rules still stand; JudgeSetRules checks the size of
  // r.chapters before it indexes it.
  if (!root.contains("chapters") || !root["chapters"].is_array()) return r;
  const nlohmann::json& chapters = root["chapters"];
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    ChapterRules cr;
    const nlohmann::json& entry = chapters[c];
    if (entry.is_object() && entry.contains("rules")) {
      ReadObject(entry["rules"], path, "chapters[" + std::to_string(c) + "].rules",
                 "oneAnswer, maxGreedy, minPieces, someSpares, minStarts, minJamChances, drivesMeet",
                 [&](const std::string& key, const nlohmann::json& v, const std::string& f) {
                   if (key == "oneAnswer") cr.oneAnswer = Flag(v, path, f);
                   else if (key == "maxGreedy") cr.maxGreedy = Share(v, path, f);
                   else if (key == "minPieces") cr.minPieces = Whole(v, path, f, 4096);
                   else if (key == "someSpares") cr.someSpares = Flag(v, path, f);
                   else if (key == "minStarts") cr.minStarts = Whole(v, path, f, 4096);
                   else if (key == "minJamChances") cr.minJamChances = Whole(v, path, f);
                   else if (key == "drivesMeet") cr.drivesMeet = Flag(v, path, f);
                   else return false;
                   return true;
                 });
    }
    // Pushed for an entry without rules too. Skipping it would shift the rules of all later
    // chapters onto the wrong ones.
    r.chapters.push_back(cr);
  }
  return r;
}

// `solution` must be the moves from this very `board`, in order, since they are replayed on a copy
// of it. The piece counts and the tile size come from the start, the spares and the meeting of
// drives from the won board.
LevelShape ShapeOf(const Rules::Board& board, const std::vector<Rules::Move>& solution) {
  LevelShape s;
  int movableGears = 0;
  for (std::size_t i = 0; i < board.CellCount(); ++i) {
    const GearType g = board.PieceAt(i);
    if (g == GearType::None) continue;
    // Kind and tile both decide: a movable gear standing on a Locked tile counts as fixed. Each
    // piece falls in exactly one of the two counts.
    const bool lifts = Traits(g).movable && board.TileAt(i) == TileType::Normal;
    s.movable += lifts;
    s.fixed += !lifts;
    s.starts += g == GearType::Start;
    // Pieces without wheels can be movable but are not counted as gears, so they are no spares.
    movableGears += lifts && Traits(g).wheels > 0;
  }
  Rules::Board won = board;
  for (const Rules::Move& m : solution) Rules::ApplyMove(won, m);
  Rules::Workspace ws;
  const std::string key = Rules::AnswerKey(won, kNoTables, ws);
  int used = 0;
  for (std::size_t i = 0; i < won.CellCount() && i < key.size(); ++i) {
    const GearType g = won.PieceAt(i);
    // A kept piece is a movable one unless it stood there fixed from the start.
    const bool fixedThere = board.PieceAt(i) == g && !(Traits(g).movable && board.TileAt(i) == TileType::Normal);
    used += key[i] != 0 && !fixedThere;
  }
  // With 5 movable gears and 3 of the kept pieces not fixed, 2 are spare.
  s.spares = std::max(0, movableGears - used);
  s.drivesMeet = TwoDrivesMeet(won);
  // A default-made WindowOptions holds the default window size, so the measure does not depend on
  // the window of whoever runs the check.
  const Engine::WindowOptions window;
  s.tilePixels = TilePixels({board.width(), board.height()}, {window.width, window.height});
  return s;
}

void JudgeSetRules(const SetRules& rules, const std::string& databasePath, DatabaseCheck& check) {
  std::vector<std::string>& faults = check.faults;
  const std::vector<CheckedLevel>& levels = check.levels;
  const std::vector<Rules::Chapter>& chapters = check.chapters;
  auto chapterName = [&](int c) { return "chapter \"" + chapters[static_cast<std::size_t>(c)].name + "\""; };
  const Engine::WindowOptions window;
  const std::string windowSize = std::to_string(window.width) + " x " + std::to_string(window.height);

  int twoStarts = 0, withJam = 0;
  std::vector<bool> spares(chapters.size(), false);
  for (const CheckedLevel& l : levels) {
    // Without a solution there is no won board to measure, so an unsolved level is passed over
    // here; it still counts towards minLevels below.
    if (!Solved(l)) continue;
    const Rules::LevelVerdict& v = l.verdict;
    const LevelShape s = ShapeOf(*l.board, v.solution);
    const std::string& file = l.path;
    twoStarts += s.starts >= 2;
    withJam += v.jamChances >= 1;
    const std::size_t cells = l.board->CellCount();
    // The share is turned into a number of cells: 0.1 of 30 cells lets 3 fixed pieces pass and
    // faults 4. The small term keeps rounding from failing a level exactly at the limit.
    if (rules.maxFixedShare && static_cast<double>(s.fixed) > *rules.maxFixedShare * static_cast<double>(cells) + 1e-9)
      faults.push_back(file + ": pieces that cannot be lifted (Starts, Ends, pieces on Locked tiles) on " + std::to_string(s.fixed) + " of its " +
                       std::to_string(cells) + " cells (" + Fmt(100.0 * s.fixed / static_cast<double>(cells), 0) + " %): the set's rules allow " +
                       Fmt(100 * *rules.maxFixedShare, 0) + " % at most");
    // The slack is a thousandth of a pixel: for a rule of 48, tiles of 47.9995 px pass and 47.99
    // px do not.
    if (rules.minTilePixels && s.tilePixels < static_cast<float>(rules.minTilePixels) - 1e-3f)
      faults.push_back(file + ": its " + std::to_string(l.board->width()) + " x " + std::to_string(l.board->height()) + " board gets tiles of " +
                       Fmt(s.tilePixels, 0) + " px at the default window (" + windowSize + "): the set's rules want " +
                       std::to_string(rules.minTilePixels) + " px at least");
    // A level outside the chapters has met the set's rules above and has no chapter rules to meet.
    if (l.chapter < 0 || static_cast<std::size_t>(l.chapter) >= rules.chapters.size()) continue;
    const ChapterRules& cr = rules.chapters[static_cast<std::size_t>(l.chapter)];
    const std::string in = chapterName(l.chapter);
    // One solved level with a spare is enough for its chapter. The assignment is written out
    // because an element of std::vector<bool> has no |= operator.
    spares[static_cast<std::size_t>(l.chapter)] = spares[static_cast<std::size_t>(l.chapter)] || s.spares > 0;
    // When answersAtLeast is set the count is only a lower bound, so even a count of 1 does not
    // prove the answer unique.
    if (cr.oneAnswer && (v.answers != 1 || v.answersAtLeast))
      faults.push_back(file + ": " + (v.answersAtLeast ? "at least " : "") + Count(v.answers, "answer", "answers") + ": " + in + " wants exactly one");
    if (cr.maxGreedy && v.greedy > *cr.maxGreedy + 1e-9)
      faults.push_back(file + ": greedy " + Fmt(v.greedy, 3) + ": " + in + " wants " + Fmt(*cr.maxGreedy, 3) + " at most");
    if (s.movable < cr.minPieces)
      faults.push_back(file + ": " + Count(s.movable, "movable piece", "movable pieces") + ": " + in + " wants " + std::to_string(cr.minPieces) + " at least");
    if (s.starts < cr.minStarts)
      faults.push_back(file + ": " + Count(s.starts, "Start", "Starts") + ": " + in + " wants " + std::to_string(cr.minStarts) + " at least");
    // The wording follows the count: "no drop from the start jams", "1 drop from the start jams",
    // "3 drops from the start jam".
    if (v.jamChances < cr.minJamChances)
      faults.push_back(file + ": " + (v.jamChances == 0 ? std::string("no drop") : Count(v.jamChances, "drop", "drops")) + " from the start " +
                       (v.jamChances == 1 || v.jamChances == 0 ? "jams" : "jam") + ": " + in + " wants " + Count(cr.minJamChances, "drop that jams", "drops that jam") +
                       " at least");
    if (cr.drivesMeet && !s.drivesMeet)
      faults.push_back(file + ": in its answer no gear is driven from two Starts: " + in + " wants the drives to meet");
  }
  // Judged after the loop, as any level of the chapter may supply the spare. A chapter with no
  // solved level has none to show and is reported as well.
  for (std::size_t c = 0; c < chapters.size() && c < rules.chapters.size(); ++c)
    if (rules.chapters[c].someSpares && !spares[c])
      faults.push_back(databasePath + ": no level of " + chapterName(static_cast<int>(c)) +
                       " has a spare piece (a movable gear its answer leaves out): its rules want some");

  if (static_cast<int>(levels.size()) < rules.minLevels)
    faults.push_back(databasePath + ": " + Count(static_cast<int>(levels.size()), "level", "levels") + ": the set's rules want " +
                     std::to_string(rules.minLevels) + " at least");
  // Both this count and the jams below cover solved levels alone, in a chapter or not.
  if (twoStarts < rules.levelsWithTwoStarts)
    faults.push_back(databasePath + ": " + Count(twoStarts, "level has", "levels have") + " two Starts or more: the set's rules want " +
                     std::to_string(rules.levelsWithTwoStarts) + " at least");
  if (withJam < rules.levelsWithAJam)
    faults.push_back(databasePath + ": " + Count(withJam, "level offers", "levels offer") + " a jam in one drop from the start: the set's rules want " +
                     std::to_string(rules.levelsWithAJam) + " at least");

  // The hardest level of each chapter (the first of equals), -1 for a chapter with none solved.
  std::vector<int> hardest(chapters.size(), -1);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int c = levels[i].chapter;
    if (c < 0 || !Solved(levels[i])) continue;
    int& h = hardest[static_cast<std::size_t>(c)];
    // The strict comparison keeps the earlier level on a tie: difficulties 5, 7, 7 leave the index
    // of the first 7.
    if (h < 0 || levels[i].verdict.difficulty > levels[static_cast<std::size_t>(h)].verdict.difficulty) h = static_cast<int>(i);
  }
  if (rules.climb) {
    int before = -1;  // the last chapter's hardest level
    for (std::size_t c = 0; c < chapters.size(); ++c) {
      const int h = hardest[c];
      // A chapter with nothing solved is stepped over, so the next one is compared with the last
      // chapter that has a hardest level.
      if (h < 0) continue;
      const CheckedLevel& l = levels[static_cast<std::size_t>(h)];
      if (before >= 0) {
        const CheckedLevel& p = levels[static_cast<std::size_t>(before)];
        // Equal difficulty is a fault too: the climb has to be strict.
        if (l.verdict.difficulty <= p.verdict.difficulty)
          faults.push_back(l.path + ": the hardest level of " + chapterName(static_cast<int>(c)) + " (difficulty " + Fmt(l.verdict.difficulty, 2) +
                           ") is no harder than " + p.path + ", the hardest of " + chapterName(p.chapter) + " (" + Fmt(p.verdict.difficulty, 2) +
                           "): the set's rules want each chapter's hardest level harder than the last chapter's");
      }
      // Moves on even after a fault, so the comparison is with the preceding chapter and not the
      // highest so far: 10, 8, 9 gives one fault, for the 8.
      before = h;
    }
  }
  if (rules.hardestLevels > 0 && !chapters.empty()) {
    // With 6 chapters and the last 2 wanted, this is 4, so indices 4 and 5 pass. Asking for more
    // chapters than there are gives 0, which admits every chapter.
    const int firstOfLast = std::max(0, static_cast<int>(chapters.size()) - rules.hardestChapters);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (Solved(levels[i])) order.push_back(i);
    // Stable, so that levels of equal difficulty keep their order in the check and the cut after
    // the first N falls on the same ones each run.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return levels[a].verdict.difficulty > levels[b].verdict.difficulty; });
    for (std::size_t k = 0; k < order.size() && k < static_cast<std::size_t>(rules.hardestLevels); ++k) {
      const CheckedLevel& l = levels[order[k]];
      // A level in no chapter has a negative index and fails this test even when firstOfLast is 0.
      if (l.chapter >= firstOfLast) continue;
      faults.push_back(l.path + ": difficulty " + Fmt(l.verdict.difficulty, 2) + ", among the " + std::to_string(rules.hardestLevels) +
                       " hardest levels, in " + (l.chapter >= 0 ? chapterName(l.chapter) : std::string("no chapter")) +
                       ": the set's rules want them in the last " + Count(rules.hardestChapters, "chapter", "chapters"));
    }
  }
}

}  // namespace LevelsTool
