// SPDX-License-Identifier: MIT
#include "tools/cogsong-levels/levels_tool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/data_file.h"
#include "platform/memory.h"
#include "platform/time.h"
#include "platform/output_file.h"
#include "platform/text.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_code.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/board_commands.h"
#include "tools/cogsong-levels/database_check.h"
#include "tools/cogsong-levels/level_text.h"
#include "tools/cogsong-levels/render_command.h"

namespace LevelsTool {

namespace {

namespace fs = std::filesystem;

// Runs the level tool's command line: Run parses the arguments and passes control to the function
// of the one subcommand they name. Solve, Rate and Encode take their files in order, load each,
// judge or solve it and print a result; a file that fails sets the exit status and the loop goes
// on, while a cancelled search ends the command at once. Check hands the whole list to the
// database checker, and Generate writes one level per seed. Results go to io.out, progress to
// io.err, and the searches started here share this default-constructed configuration.
const GameConfiguration kNoTables;

// snprintf cuts a text of more than 47 characters instead of running past the buffer. The value is
// rounded, not cut: Fixed(0.456, 2) gives "0.46".
std::string Fixed(double v, int decimals = 1) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A file name or other outside text in an output line: bytes that are not UTF-8 as "\xNN" and
// control characters as '?' (Engine::Text::Printable), so that a name is never thrown at and
// never breaks a line.
std::string Shown(const std::string& s) { return Engine::Text::Printable(s); }
// The same as a JSON string.
std::string Quoted(const std::string& s) { return nlohmann::json(Shown(s)).dump(); }

// Progress of the run: on a terminal one bar for the whole command (its share worked out from
// the searches themselves), redrawn in place and erased at the end; elsewhere nothing while it
// runs and one line when it ends. --quiet: neither.
class Progress {
 public:
  // The item count is raised to at least 1 because Report divides by it, and a database may hold
  // no levels. The clock starts here, so the object has to be made before the first search. It
  // keeps a reference to io, which must outlive it.
  Progress(const Io& io, bool quiet, std::string command, std::size_t items)
      : io_(io), quiet_(quiet), command_(std::move(command)), items_(std::max<std::size_t>(1, items)), began_(std::chrono::steady_clock::now()) {}

  // The search of item `index` (counted from 0) has come this far.
  void Report(std::size_t index, const std::string& what, const Rules::SolveProgress& p) {
    if (quiet_ || !io_.errIsTerminal) return;
    constexpr int kWidth = 24;
    // p.done counts as a fraction of one item. With 4 files and the third half searched this is (2
    // + 0.5) / 4 = 0.625, drawn as 15 of 24 marks and 62%. The clamp keeps `filled` between 0 and
    // kWidth; beyond that, kWidth - filled would turn negative and the cast would make it a huge
    // string length.
    const double share = std::clamp((static_cast<double>(index) + p.done) / static_cast<double>(items_), 0.0, 1.0);
    const int filled = static_cast<int>(share * kWidth);
    // The carriage return starts the line over, and the escape sequence at the end clears what a
    // longer text before it left on the right.
    io_.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#') << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] "
            << static_cast<int>(share * 100) << "% " << Engine::Excerpt(what) << ": " << p.states << " networks\033[K" << std::flush;
    drawn_ = true;
  }

  // Gives an empty function when nothing would be drawn. Otherwise the callback holds `this` with
  // copies of the index and the name, so the Progress must outlive the search but the caller's
  // string need not.
  std::function<void(const Rules::SolveProgress&)> For(std::size_t index, const std::string& what) {
    if (quiet_ || !io_.errIsTerminal) return {};
    return [this, index, what](const Rules::SolveProgress& p) { Report(index, what, p); };
  }

  // To be called after a search and before its result is printed: the bar ends without a newline,
  // so the result would otherwise run on behind it. Without a bar on the line it does nothing, so
  // Finish can call it again.
  void Done() {
    if (drawn_) io_.err << "\r\033[K" << std::flush;
    drawn_ = false;
  }

  // The end of the run: the bar goes; off a terminal, one line says what was done.
  void Finish(std::size_t files, std::size_t states) {
    Done();
    if (quiet_ || io_.errIsTerminal) return;
    // Flushed first so that the results stand before the closing line when both streams end up in
    // the same place.
    io_.out.flush();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    io_.err << "cogsong-levels " << command_ << ": " << files << (files == 1 ? " file, " : " files, ") << states
            << (states == 1 ? " network" : " networks") << " searched in " << Fixed(seconds, 2) << " s\n";
  }

 private:
  const Io& io_;
  bool quiet_;
  std::string command_;
  std::size_t items_;
  std::chrono::steady_clock::time_point began_;
  // True while a bar stands on the terminal's line. It keeps Done from writing escape sequences
  // into an error stream that had no bar, such as a log file.
  bool drawn_ = false;
};

struct LoadedLevel {
  Rules::Board board;
  // The par written in the file, empty when there is none. It is not checked on loading; Solve
  // compares it with the par it finds.
  std::optional<int> par;
};

// A file that cannot be read and one that is not a valid level both arrive as exceptions and
// become one line on standard error. The caller gets an empty result and has to set its own exit
// status.
std::optional<LoadedLevel> Load(const std::string& file, const Io& io) {
  try {
    Rules::LevelFile f = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
    return LoadedLevel{std::move(f.board), f.par};
  } catch (const std::exception& e) {
    io.err << Shown(e.what()) << "\n";
    return std::nullopt;
  }
}

// A move from (1, 2) to (3, 2) becomes [1, 2, 3, 2]. Without moves the text is "[]", so a reader
// of the JSON finds a list in either case.
std::string MovesJson(const std::vector<Rules::Move>& moves) {
  std::string s = "[";
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Rules::Move& m = moves[i];
    s += (i ? ", [" : "[") + std::to_string(m.from.x) + ", " + std::to_string(m.from.y) + ", " + std::to_string(m.to.x) + ", " +
         std::to_string(m.to.y) + "]";
  }
  return s + "]";
}

// {"file": F, "par": N, "answers": A, "states": S, "moves": [[fromX, fromY, toX, toY], ...]}
std::string SolveJson(const std::string& file, const Rules::SolveResult& r) {
  // Par and answers are written only for a solved level and are null otherwise, so that a number
  // left in the result of a search that stopped is not taken for an answer. A negative answer
  // count becomes null as well.
  const bool solved = r.status == Rules::SolveStatus::Solved;
  std::string s = "{\"file\": " + Quoted(file) + ", \"par\": " + (solved ? std::to_string(r.par) : "null");
  s += ", \"answers\": " + (solved && r.answers >= 0 ? std::to_string(r.answers) : std::string("null"));
  return s + ", \"states\": " + std::to_string(r.states) + ", \"moves\": " + MovesJson(r.moves) + "}";
}

// The singular is for an exact count of 1 only; a count that is just a lower bound keeps the
// plural.
std::string Answers(int answers, bool atLeast) {
  return (atLeast ? "at least " : "") + std::to_string(answers) + (answers == 1 && !atLeast ? " answer" : " answers");
}

std::string Networks(std::size_t n) { return std::to_string(n) + (n == 1 ? " network" : " networks"); }

// Why a search did not answer, for a line after the file's name.
std::string NotAnswered(std::size_t states, bool cancelled, bool outOfMemory, std::size_t maxStates, bool placements = false) {
  // The first cause that holds is the one named: a cancel before memory, memory before placements,
  // and the bound on networks when none of the others is set. Only call this for a search that did
  // not answer, since it has no text for one that did.
  if (cancelled) return "interrupted after " + Networks(states);
  if (outOfMemory) return "gave up after " + Networks(states) + ": out of memory";
  if (placements)
    return "gave up after " + Networks(states) +
           ": the pieces a won network leaves have too many ways to stand (few empty cells; the bound grows with --max-states)";
  return "gave up after " + Networks(states) + " (the bound is " + std::to_string(maxStates) + ", raise it with --max-states)";
}

// Options shared by several subcommands. They are bound to one object in Run, which works because
// a run takes exactly one subcommand.
struct Common {
  std::size_t maxStates = Rules::SolveOptions{}.maxStates;
  bool quiet = false;
};

// An unsolvable level is an answer and leaves the exit status at 0. A file that does not load or a
// search that gave up makes it a fault, and the files after it are still solved.
int Solve(const std::vector<std::string>& files, bool json, const Common& c, const Io& io) {
  Progress progress(io, c.quiet, "solve", files.size());
  int status = kExitOk;
  std::size_t states = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const auto level = Load(file, io);
    if (!level) {
      status = kExitFault;
      continue;
    }
    Rules::SolveOptions o;
    o.maxStates = c.maxStates;
    o.maxMemory = Engine::MemoryBudget();
    o.cancel = io.cancel;
    o.progress = progress.For(i, Shown(file));
    // Asked for because both forms of output print the number of answers.
    o.countAnswers = true;
    const Rules::SolveResult r = Rules::Solve(level->board, kNoTables, o);
    progress.Done();
    states += r.states;
    const bool cancelled = r.status == Rules::SolveStatus::Cancelled;
    const bool answered = r.status == Rules::SolveStatus::Solved || r.status == Rules::SolveStatus::Unsolvable;
    if (json) {
      io.out << SolveJson(file, r) << "\n";
      // The JSON line is written even for a search without an answer, with a null par. The reason
      // goes to standard error, so standard output keeps one object per line and can be parsed as
      // it is.
      if (!answered) io.err << Shown(file) << ": " << NotAnswered(r.states, cancelled, r.outOfMemory, c.maxStates, r.placementsCut) << "\n";
    } else if (r.status == Rules::SolveStatus::Solved) {
      io.out << Shown(file) << ": par " << r.par << (r.par == 0 ? " (won before a move)" : "") << ", " << Answers(r.answers, r.answersAtLeast) << ", "
             << Networks(r.states) << " searched\n";
      for (std::size_t k = 0; k < r.moves.size(); ++k) {
        const Rules::Move& m = r.moves[k];
        io.out << "  " << k + 1 << ". (" << m.from.x << ", " << m.from.y << ") to (" << m.to.x << ", " << m.to.y << ")\n";
      }
      // A recorded par that differs is only a remark in this command: it changes neither the exit
      // status nor the JSON form.
      if (level->par && *level->par != r.par) io.out << "  the file records par " << *level->par << "\n";
    } else if (r.status == Rules::SolveStatus::Unsolvable) {
      io.out << Shown(file) << ": unsolvable: no won arrangement of its pieces can be reached (" << Networks(r.states) << " searched)\n";
    } else {
      io.out << Shown(file) << ": " << NotAnswered(r.states, cancelled, r.outOfMemory, c.maxStates, r.placementsCut) << "\n";
    }
    // Tested after printing, so that what the stopped search had reached is still shown. This way
    // out skips Finish and its closing line.
    if (cancelled) return kExitInterrupted;
    if (!answered) status = kExitFault;
  }
  progress.Finish(files.size(), states);
  return status;
}

// An unsolvable level is a fault here, unlike in Solve, because it has no difficulty to print. The
// reasons go to standard error in both forms of output, so standard output holds ratings alone.
int Rate(const std::vector<std::string>& files, bool json, const Common& c, const Io& io) {
  Progress progress(io, c.quiet, "rate", files.size());
  int status = kExitOk;
  std::size_t states = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    const auto level = Load(file, io);
    if (!level) {
      status = kExitFault;
      continue;
    }
    Rules::JudgeOptions o;
    o.maxStates = c.maxStates;
    o.maxMemory = Engine::MemoryBudget();
    o.cancel = io.cancel;
    o.progress = progress.For(i, Shown(file));
    const Rules::LevelVerdict v = Rules::JudgeLevel(level->board, kNoTables, o);
    progress.Done();
    states += v.states;
    // Only Solved leaves the switch and reaches the printing below. The `continue` in the other
    // cases belongs to the loop over the files, so it moves on to the next level.
    switch (v.verdict) {
      case Rules::Verdict::Cancelled: io.err << Shown(file) << ": " << NotAnswered(v.states, true, false, c.maxStates) << "\n"; return kExitInterrupted;
      case Rules::Verdict::Solved: break;
      case Rules::Verdict::GaveUp:
        // The bound of checks has a text of its own, because those of NotAnswered speak of memory
        // or of --max-states.
        io.err << Shown(file) << ": no difficulty: "
               << (v.limit == Rules::LevelVerdict::Limit::Checks ? "the greedy runs gave up at their bound of checks (a board this large)"
                                                                  : NotAnswered(v.states, false, v.outOfMemory, c.maxStates, v.limit == Rules::LevelVerdict::Limit::Placements))
               << "\n";
        status = kExitFault;
        continue;
      case Rules::Verdict::Unsolvable:
      case Rules::Verdict::WonAtStart:
      case Rules::Verdict::NoStart:
        io.err << Shown(file) << ": no difficulty: "
               << (v.verdict == Rules::Verdict::Unsolvable ? "it cannot be won" : v.verdict == Rules::Verdict::WonAtStart ? "it is won before a move" : "it has no Start")
               << "\n";
        status = kExitFault;
        continue;
    }
    if (json) {
      // The JSON form has one decimal more than the text form: a greedy value of 0.4567 is 0.457
      // here and 0.46 there.
      io.out << "{\"file\": " << Quoted(file) << ", \"par\": " << v.par << ", \"answers\": " << v.answers
             << ", \"answersAtLeast\": " << (v.answersAtLeast ? "true" : "false") << ", \"greedy\": " << Fixed(v.greedy, 3)
             << ", \"jamChances\": " << v.jamChances << ", \"difficulty\": " << Fixed(v.difficulty, 2) << ", \"states\": " << v.states << "}\n";
    } else {
      io.out << Shown(file) << ": difficulty " << Fixed(v.difficulty) << ": par " << v.par << ", " << Answers(v.answers, v.answersAtLeast) << ", greedy "
             << Fixed(v.greedy, 2) << ", " << v.jamChances << (v.jamChances == 1 ? " jam chance\n" : " jam chances\n");
    }
  }
  progress.Finish(files.size(), states);
  return status;
}

// The verdict on a board a code is made of or read into; why it is refused, or empty.
std::string Refusal(const Rules::Board& board, const Common& c, const Io& io, Rules::LevelVerdict& v) {
  // The full verdict goes out through v besides the returned text, because a text alone would not
  // let Encode tell an interrupted search from a level that is refused. No progress callback is
  // set, so judging for a code draws no bar.
  Rules::JudgeOptions o;
  o.maxStates = c.maxStates;
  o.maxMemory = Engine::MemoryBudget();
  o.cancel = io.cancel;
  v = Rules::JudgeLevel(board, kNoTables, o);
  return std::string(Rules::JudgeText(v.verdict));
}

// One code a line, in the order of the files; a file that does not load or whose level is not
// shared (not solvable, won at start) is one line on standard error.
int Encode(const std::vector<std::string>& files, const Common& c, const Io& io) {
  int status = kExitOk;
  for (const std::string& file : files) {
    const auto level = Load(file, io);
    if (!level) {
      status = kExitFault;
      continue;
    }
    Rules::LevelVerdict v;
    if (const std::string why = Refusal(level->board, c, io, v); !why.empty()) {
      // The cancel is looked for only when there is a text, so this relies on JudgeText having one
      // for Cancelled. If it were empty, an interrupted search would go on to print a code for a
      // board that was not fully judged.
      if (v.verdict == Rules::Verdict::Cancelled) return kExitInterrupted;
      io.err << Shown(file) << ": no code: " << why << "\n";
      status = kExitFault;
      continue;
    }
    io.out << Rules::LevelCode(level->board) << "\n";
  }
  return status;
}

// A single database file gets the rules of a database; a list of level files gets the rules of a
// level only. A database among several files is a wrong command line, and it is found before any
// search starts.
int Check(const std::vector<std::string>& files, const Common& c, const Io& io) {
  const bool database = files.size() == 1 && IsDatabaseFile(files.front());
  if (!database)
    for (const std::string& f : files)
      if (IsDatabaseFile(f)) {
        io.err << "cogsong-levels check: " << Quoted(f) << " is a level database: check takes one database or level files\n";
        return kExitUsage;
      }
  DatabaseCheckOptions o;
  o.maxStates = c.maxStates;
  o.maxMemory = Engine::MemoryBudget();
  o.cancel = io.cancel;
  std::size_t count = files.size();
  // Reads the database once just to learn how many levels the bar has to cover. A failure is
  // dropped here and leaves the count at 1, because CheckDatabase is given the same path and
  // reports the error itself.
  if (database) {
    try {
      count = Rules::ReadDatabase(Engine::ReadJsonFile(files.front(), "Level database"), files.front()).levels.size();
    } catch (const std::exception&) {
    }
  }
  Progress progress(io, c.quiet, "check", count);
  // One callback serves the whole check, as the index and path come with each call; For would tie
  // it to a single item. It refers to `progress`, which therefore has to stay alive until the
  // check returns.
  if (!c.quiet && io.errIsTerminal)
    o.progress = [&progress](std::size_t index, const std::string& file, const Rules::SolveProgress& p) { progress.Report(index, file, p); };
  const DatabaseCheck r = database ? CheckDatabase(files.front(), o) : CheckLevelFiles(files, o);
  progress.Done();
  if (!r.databaseError.empty()) {
    io.err << Shown(r.databaseError) << "\n";
    return kExitFault;
  }
  for (const std::string& f : r.faults) io.out << Shown(f) << "\n";
  // The last entry of `levels` is then the one whose search was stopped, so it is named here and
  // left out of the count: with 5 entries the line speaks of 4 levels before it. The list must not
  // be empty when `interrupted` is set.
  if (r.interrupted) {
    io.out << "check: interrupted at " << Shown(r.levels.back().path) << " after " << Networks(r.levels.back().verdict.states) << "; "
           << r.faults.size() << " faults in the " << r.levels.size() - 1 << " levels before it\n";
    return kExitInterrupted;
  }
  io.out << "check: " << r.Summary() << ": ";
  if (r.faults.empty())
    io.out << "no faults\n";
  else
    io.out << r.faults.size() << (r.faults.size() == 1 ? " fault\n" : " faults\n");
  progress.Finish(r.levels.size(), r.States());
  return r.Passed() ? kExitOk : kExitFault;
}

// "FourDir:2,StraightV,Block:3"
std::optional<std::vector<GearType>> ParsePieces(const std::string& list, std::string& error) {
  // Holds one entry for each single piece, in the order of the list: "FourDir:2,Block" gives
  // FourDir, FourDir, Block. Whenever the result is empty, `error` has been set.
  std::vector<GearType> out;
  // An empty list, or an empty item ("FourDir,,Block", a comma at either end), is a slip of the
  // hand, not a recipe without pieces.
  if (list.empty() || list.front() == ',' || list.back() == ',' || list.find(",,") != std::string::npos) {
    error = "--pieces: \"" + Engine::Excerpt(list) + "\": expected NAME or NAME:COUNT, comma separated, with at least one piece";
    return std::nullopt;
  }
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ',')) {
    std::string name = item;
    long count = 1;
    if (const auto colon = item.find(':'); colon != std::string::npos) {
      name = item.substr(0, colon);
      const std::string n = item.substr(colon + 1);
      char* end = nullptr;
      // strtol stops at the first character it cannot read, so `end` must have reached the
      // terminator: "2x" is refused, and so is "2:3", since the name ends at the first colon. An
      // empty count has to be tested by itself because there `end` is at the terminator too. A
      // number too large for a long comes back as the largest long and fails the upper limit.
      count = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || count < 1 || count > 64 * 64) {
        error = "--pieces: \"" + Engine::Excerpt(item) + "\": expected NAME or NAME:COUNT with a count from 1 to 4096";
        return std::nullopt;
      }
    }
    std::optional<GearType> kind;
    std::string names;
    // The loop goes on after a match so that `names` is complete for the error line. Kinds that
    // cannot be moved are skipped, so their names are refused as unknown. Names must match
    // exactly, capitals included.
    for (GearType g : kAllGearTypes) {
      if (!Traits(g).movable) continue;
      names += (names.empty() ? "" : ", ") + std::string(ToString(g));
      if (ToString(g) == name) kind = g;
    }
    if (!kind) {
      error = "--pieces: unknown piece \"" + Engine::Excerpt(name) + "\" (the movable pieces: " + names + ")";
      return std::nullopt;
    }
    out.insert(out.end(), static_cast<std::size_t>(count), *kind);
  }
  return out;
}

// The initial values are the defaults of the options; size and pieces have none, as the command
// line requires them. Run tests each number against its range before Generate sees it.
struct GenerateArgs {
  std::string size, pieces, out = ".";
  int locked = 0, walls = 0, starts = 1, ends = 1, minPar = 1, maxPar = Rules::kMaxPar, count = 1, attempts = 500;
  std::uint64_t seed = 1;
  bool json = false, force = false;
};

// The size, the pieces, the recipe and the folder are tested before the first seed, so a wrong
// command line writes nothing. After that each level stands alone: one that fails makes the exit
// status a fault, and the next seeds are still tried.
int Generate(const GenerateArgs& a, const Common& c, const Io& io) {
  Rules::GeneratorRecipe recipe;
  char x = 0;
  std::istringstream size(a.size);
  // Reading the height has to run into the end of the text, which is what sets eof. "5x7" and "5 x
  // 7" pass, since >> skips spaces in front of a value; "5x7x" and "5x7 " are refused because
  // something is left over.
  if (!(size >> recipe.width >> x >> recipe.height) || (x != 'x' && x != 'X') || !size.eof()) {
    io.err << "cogsong-levels generate: --size: \"" << Engine::Excerpt(a.size) << "\": expected WIDTHxHEIGHT, such as 5x7\n";
    return kExitUsage;
  }
  std::string error;
  const auto pieces = ParsePieces(a.pieces, error);
  if (!pieces) {
    io.err << "cogsong-levels generate: " << error << "\n";
    return kExitUsage;
  }
  recipe.pieces = *pieces;
  recipe.locked = a.locked;
  recipe.walls = a.walls;
  recipe.starts = a.starts;
  recipe.ends = a.ends;
  recipe.minPar = a.minPar;
  recipe.maxPar = a.maxPar;
  recipe.maxStates = c.maxStates;
  recipe.attempts = a.attempts;
  if (const std::string e = Rules::RecipeError(recipe); !e.empty()) {
    io.err << "cogsong-levels generate: " << e << "\n";
    return kExitUsage;
  }
  // With an error code the file system tests return false for a path that cannot be looked at,
  // where the other forms would throw.
  std::error_code ec;
  if (!fs::is_directory(a.out, ec)) {
    io.err << "cogsong-levels generate: --out " << Quoted(a.out) << ": not a folder\n";
    return kExitFault;
  }
  int status = kExitOk;
  for (int k = 0; k < a.count; ++k) {
    // Run has made sure that this sum cannot wrap round, so each level gets its own seed and its
    // own file name. Seed 7 with a count of 3 gives gen-7.json, gen-8.json and gen-9.json.
    const std::uint64_t seed = a.seed + static_cast<std::uint64_t>(k);
    const fs::path path = fs::path(a.out) / ("gen-" + std::to_string(seed) + ".json");
    // Tested ahead of the search, which can take long, so that no time goes into a level that
    // could not be written.
    if (!a.force && fs::exists(path, ec)) {
      io.err << Shown(path.string()) << ": exists already; nothing written (--force writes over it)\n";
      status = kExitFault;
      continue;
    }
    if (!c.quiet && !io.errIsTerminal) io.err << "seed " << seed << ": up to " << recipe.attempts << " candidates\n";
    const auto level = Rules::Generate(recipe, seed, kNoTables, io.cancel);
    // The flag is read before the result is looked at; otherwise a cancelled run without a level
    // would be reported as a recipe that is too hard. A level found just as the flag was set is
    // not written. A null flag means the run cannot be interrupted.
    if (io.cancel && io.cancel->load()) {
      io.err << "generate: interrupted at seed " << seed << "\n";
      return kExitInterrupted;
    }
    if (!level) {
      io.err << "seed " << seed << ": no level after " << recipe.attempts << " candidates (lower --min-par, raise --max-par or --attempts)\n";
      status = kExitFault;
      continue;
    }
    // Whole or absent, and never over a file made meanwhile (by another generate, say) unless
    // --force: the rename itself refuses an existing name.
    Engine::OutputOptions write;
    write.replace = a.force;
    if (!Engine::WriteWholeFile(path.string(), LevelFileText(level->board, level->solution.par), error, write)) {
      // Gives the same message as the test before the search, for a file that appeared in between.
      // The comparison depends on the exact wording WriteWholeFile uses for that case.
      io.err << Shown(path.string()) << ": " << (error == "exists already" ? "exists already; nothing written (--force writes over it)" : Shown(error))
             << "\n";
      status = kExitFault;
      continue;
    }
    if (a.json) {
      io.out << SolveJson(path.string(), level->solution) << "\n";
    } else {
      io.out << "wrote " << Shown(path.string()) << ": " << recipe.width << " x " << recipe.height << ", par " << level->solution.par << ", "
             << Networks(level->solution.states) << " searched (candidate " << level->attempts << ")\n"
             << BoardPicture(level->board);
    }
  }
  return status;
}

}  // namespace

// Gives back the exit status and leaves ending the process to the caller. The options are bound by
// reference to the local variables below, which the parser fills, so those must be declared before
// their options and stay alive until the chosen command has run.
int Run(const std::vector<std::string>& args, const Io& io) {
  CLI::App cli{"cogsong-levels - solve, check, generate and rate Cogsong levels, and turn them into share codes and back", "cogsong-levels"};
  // Exactly one subcommand is required, which is why the chain of tests at the end can stop at the
  // first that was parsed.
  cli.require_subcommand(1);
  cli.set_version_flag("--version", "cogsong-levels " + std::string(Engine::Application::version()));
  Common common;
  auto addCommon = [&common](CLI::App* cmd) {
    // The default in this help text is written by hand, while the value itself comes from
    // SolveOptions: a change of one needs a change of the other, here and at the other
    // --max-states options.
    cmd->add_option("--max-states", common.maxStates, "Networks a search may meet before it gives up (default 2000000)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
    cmd->add_flag("--quiet", common.quiet, "No progress on standard error");
  };
  // Several subcommands bind these two variables. Only the one on the command line fills them, so
  // their meaning depends on which was parsed.
  std::vector<std::string> files;
  bool json = false;
  CLI::App* solve = cli.add_subcommand("solve", "The shortest solution of each level file, as moves");
  solve->add_option("files", files, "Level files")->required();
  solve->add_flag("--json", json, "One line per file: {\"file\", \"par\", \"answers\", \"states\", \"moves\"}");
  addCommon(solve);
  CLI::App* check = cli.add_subcommand("check", "Every level of a database, or each level file, sound and its par recorded");
  check->add_option("files", files, "A level database, or level files")->required();
  addCommon(check);
  CLI::App* rate = cli.add_subcommand("rate", "The difficulty of each level file and its measures: par, answers, greedy, jam chances");
  rate->add_option("files", files, "Level files")->required();
  rate->add_flag("--json", json, "One line per file: {\"file\", \"par\", \"answers\", \"answersAtLeast\", \"greedy\", \"jamChances\", \"difficulty\", \"states\"}");
  addCommon(rate);
  CLI::App* encode = cli.add_subcommand("encode", "The share code of each level file, one a line (solvable levels only)");
  encode->add_option("files", files, "Level files")->required();
  addCommon(encode);
  GenerateArgs g;
  CLI::App* gen = cli.add_subcommand("generate", "Random levels built backwards from a won arrangement, kept when solved");
  gen->add_option("--size", g.size, "WIDTHxHEIGHT")->required();
  gen->add_option("--pieces", g.pieces, "The movable pieces, NAME or NAME:COUNT, comma separated (FourDir:2,StraightV,Block)")->required();
  // The ranges here look at each number by itself; the recipe as a whole is tested by RecipeError
  // once Generate has put it together.
  gen->add_option("--locked", g.locked, "Locked tiles")->check(CLI::Range(0, 4096));
  gen->add_option("--walls", g.walls, "Fixed pieces on Locked tiles where the won arrangement leaves cells empty and links nothing (they shape a large board)")
      ->check(CLI::Range(0, 4096));
  gen->add_option("--starts", g.starts, "Start gears (default 1)")->check(CLI::Range(1, 4096));
  gen->add_option("--ends", g.ends, "End gears (default 1)")->check(CLI::Range(0, 4096));
  // A number read into an unsigned value takes "-1" as the largest one: refused here instead.
  gen->add_option("--seed", g.seed, "Seed of the first level (0 to 18446744073709551615, default 1); the next ones take the next seeds")
      ->check(CLI::Validator(
          [](std::string& v) {
            // An empty string tells the parser that the value is good, any other text is the
            // error. Only digits pass, so "-1" and "+1" are turned away; whether a long row of
            // digits fits 64 bits is left to the conversion that follows.
            return v.find_first_not_of("0123456789") == std::string::npos ? std::string()
                                                                          : "expected a whole number from 0 to 18446744073709551615, found " + v;
          },
          "SEED"));
  gen->add_option("--min-par", g.minPar, "Keep only levels of at least this par (default 1)")->check(CLI::Range(1, Rules::kMaxPar));
  gen->add_option("--max-par", g.maxPar, "Keep only levels of at most this par")->check(CLI::Range(1, Rules::kMaxPar));
  gen->add_option("--count", g.count, "Levels to make, one per seed (default 1)")->check(CLI::Range(1, 100000));
  gen->add_option("--attempts", g.attempts, "Candidates tried per level (default 500)")->check(CLI::Range(1, 1000000));
  gen->add_option("--out", g.out, "Folder the level files go to, as gen-SEED.json (default .)");
  gen->add_flag("--force", g.force, "Write over files of the same name");
  gen->add_flag("--json", g.json, "One line per level written, as solve --json");
  addCommon(gen);
  // Shared by the subcommands that produce one level file: decode, endless, daily and minimise. As
  // the help text says, without a path the level is printed.
  BoardOutput boardOut;
  auto addOutput = [&boardOut](CLI::App* cmd) {
    cmd->add_option("-o,--out", boardOut.path, "The level file to write (default: print it)");
    cmd->add_flag("--force", boardOut.force, "Write over a file of that name");
  };
  std::string code;
  CLI::App* decode = cli.add_subcommand("decode", "The level file of a share code (its par worked out), on standard output or into -o FILE");
  decode->add_option("code", code, "A share code (CG1-...)")->required();
  addOutput(decode);
  addCommon(decode);
  std::uint64_t endlessNumber = 1;
  CLI::App* endless = cli.add_subcommand("endless", "The game's endless board K (1 the first after the last level), as a level file");
  endless->add_option("number", endlessNumber, "K, from 1")->required()->check(CLI::Range(std::uint64_t{1}, std::numeric_limits<std::uint64_t>::max()));
  addOutput(endless);
  std::string dailyDate;
  CLI::App* daily = cli.add_subcommand("daily", "The daily board of a date, as a level file");
  daily->add_option("date", dailyDate, "The date, YYYY-MM-DD")->required();
  addOutput(daily);
  std::string level;
  CLI::App* minimise = cli.add_subcommand("minimise", "The level without the walls, fixed pieces, edge rows and columns and spare pieces that change neither its answers nor its par");
  minimise->add_option("file", level, "The level file")->required();
  addOutput(minimise);
  // Added by itself because addCommon would bring --quiet along, which this subcommand does not
  // have. It fills the same common.maxStates.
  minimise->add_option("--max-states", common.maxStates, "Networks each search may meet before it gives up (default 2000000)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
  std::string renderFile;
  // Carries its own bound on networks, so render does not use the Common values. The picture's
  // path, scale and arrows are in it as well; only the level file is passed apart.
  RenderOptions render;
  CLI::App* rendering = cli.add_subcommand("render", "The board alone as the game draws it, as a PNG picture");
  rendering->add_option("file", renderFile, "The level file")->required();
  rendering->add_option("-o,--out", render.png, "The PNG file to write")->required();
  rendering->add_flag("--solution", render.solution, "Draw the moves of a shortest solution as numbered arrows");
  rendering->add_option("--tile", render.tilePixels, "Pixels per tile (default 64)")->check(CLI::Range(8, 256));
  rendering->add_option("--max-states", render.maxStates, "Networks the solution's search may meet (default 2000000)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
  cli.footer("Exit status: 0 done; 1 a file that does not load, a search that gave up, a fault found; 2 a wrong command line; "
             "130 interrupted (Ctrl-C), after printing what was found.");

  // This form of CLI11's parse takes its arguments last first: {"solve", "a.json"} goes in as
  // {"a.json", "solve"}. The program's name must not be among them, or it would be read as an
  // argument.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // The order of the handlers matters: the calls for help and for the version are themselves kinds
  // of ParseError, so the general handler has to come last.
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    io.out << cli.help();
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    io.out << e.what() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // A subcommand's help.
    if (e.get_exit_code() == 0) {
      for (CLI::App* sub : cli.get_subcommands())
        if (sub->parsed()) io.out << sub->help();
      return kExitOk;
    }
    io.err << "cogsong-levels: " << Engine::Excerpt(e.what(), 200) << " (see cogsong-levels --help)\n";
    return kExitUsage;
  }
  if (solve->parsed()) return Solve(files, json, common, io);
  if (rate->parsed()) return Rate(files, json, common, io);
  if (check->parsed()) return Check(files, common, io);
  if (encode->parsed()) return Encode(files, common, io);
  if (decode->parsed()) return Decode(code, boardOut, common.maxStates, io);
  if (endless->parsed()) return Endless(endlessNumber, boardOut, io);
  if (daily->parsed()) return Daily(dailyDate, boardOut, io);
  if (minimise->parsed()) return Minimise(level, boardOut, common.maxStates, io);
  if (rendering->parsed()) return Render(renderFile, render, io);
  if (gen->parsed()) {
    // Written as a subtraction because seed + count - 1 could itself wrap round. The largest seed,
    // 18446744073709551615, passes with a count of 1 and is refused with a count of 2. The range
    // of --count starts at 1, so count - 1 is not negative before the cast.
    if (g.seed > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(g.count - 1)) {
      io.err << "cogsong-levels generate: --seed " << g.seed << " with --count " << g.count
             << ": the last seed would pass 18446744073709551615\n";
      return kExitUsage;
    }
    // Tested after parsing, when both values are known whichever came first. Equal values are
    // allowed and ask for levels of exactly that par.
    if (g.maxPar < g.minPar) {
      io.err << "cogsong-levels generate: --max-par " << g.maxPar << " is below --min-par " << g.minPar << "\n";
      return kExitUsage;
    }
    return Generate(g, common, io);
  }
  // Not reached while one subcommand is required and each has its test above. A new subcommand
  // without such a test would end here as a wrong command line.
  return kExitUsage;
}

}  // namespace LevelsTool
