#include "tools/cogsong-levels/levels_tool.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/data_file.h"
#include "platform/output_file.h"
#include "platform/text.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/database_check.h"
#include "tools/cogsong-levels/level_text.h"
#include "tools/cogsong-levels/rating.h"

namespace LevelsTool {

namespace {

namespace fs = std::filesystem;

const GameConfiguration kNoTables;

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

// Progress of the search under way: a line per thousand states, or one bar redrawn in place on
// a terminal (erased when the search ends).
class Progress {
 public:
  Progress(const Io& io, bool quiet) : io_(io), quiet_(quiet) {}

  void Report(const std::string& what, const Rules::SolveProgress& p) {
    if (quiet_) return;
    if (!io_.errIsTerminal) {
      io_.err << what << ": " << p.states << " states, depth " << p.depth << ", " << p.frontier << " boards at that depth\n";
      return;
    }
    constexpr int kWidth = 24;
    const double share = p.maxStates ? static_cast<double>(p.states) / static_cast<double>(p.maxStates) : 0.0;
    const int filled = static_cast<int>(std::min(1.0, share) * kWidth);
    io_.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#') << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] "
            << what << ": " << p.states << " of at most " << p.maxStates << " states, depth " << p.depth << "\033[K" << std::flush;
    drawn_ = true;
  }

  void Done() {
    if (drawn_) io_.err << "\r\033[K" << std::flush;
    drawn_ = false;
  }

  std::function<void(const Rules::SolveProgress&)> For(const std::string& what) {
    if (quiet_) return {};
    return [this, what](const Rules::SolveProgress& p) { Report(what, p); };
  }

 private:
  const Io& io_;
  bool quiet_;
  bool drawn_ = false;
};

struct LoadedLevel {
  Rules::Board board;
  std::optional<int> par;
};

std::optional<LoadedLevel> Load(const std::string& file, const Io& io) {
  try {
    Rules::LevelFile f = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
    return LoadedLevel{std::move(f.board), f.par};
  } catch (const std::exception& e) {
    io.err << Shown(e.what()) << "\n";
    return std::nullopt;
  }
}

// {"file": F, "par": N, "solutions": K, "states": S, "moves": [[fromX, fromY, toX, toY], ...]}
std::string SolveJson(const std::string& file, const Rules::SolveResult& r) {
  std::string s = "{\"file\": " + Quoted(file) + ", \"par\": ";
  s += r.status == Rules::SolveStatus::Solved ? std::to_string(r.par) : "null";
  s += ", \"solutions\": " + std::to_string(r.solutions) + ", \"states\": " + std::to_string(r.states) + ", \"moves\": [";
  for (std::size_t i = 0; i < r.moves.size(); ++i) {
    const Rules::Move& m = r.moves[i];
    s += (i ? ", [" : "[") + std::to_string(m.from.x) + ", " + std::to_string(m.from.y) + ", " + std::to_string(m.to.x) + ", " +
         std::to_string(m.to.y) + "]";
  }
  return s + "]}";
}

std::string Solutions(const Rules::SolveResult& r) {
  std::string n = std::to_string(r.solutions);
  if (r.solutions == std::numeric_limits<std::uint64_t>::max()) n = "more than " + std::to_string(r.solutions - 1);
  if (r.solutionsAtLeast) n = "at least " + n;
  return n + (r.solutions == 1 && !r.solutionsAtLeast ? " shortest solution" : " shortest solutions");
}

// Why a search did not answer, for a line after the file's name.
std::string NotAnswered(const Rules::SolveResult& r, std::size_t maxStates) {
  if (r.status == Rules::SolveStatus::Cancelled) return "interrupted after " + std::to_string(r.states) + " states";
  const std::string why = r.states < maxStates ? "the boards filled the search's memory bound of " +
                                                     std::to_string(Rules::SolveOptions{}.maxMemory >> 20) + " MiB"
                                               : "the bound is " + std::to_string(maxStates) + " states, raise it with --max-states";
  return "gave up after " + std::to_string(r.states) + " states (no win within " + std::to_string(r.depth) + " moves; " + why + ")";
}

struct Common {
  std::size_t maxStates = 2'000'000;
  bool quiet = false;
};

// The search of one level file with the run's bound, cancel flag and progress (`analyse` for the
// figures `rate` needs).
Rules::SolveResult Search(const std::string& file, const LoadedLevel& level, bool analyse, const Common& c, const Io& io,
                          Progress& progress) {
  Rules::SolveOptions o;
  o.maxStates = c.maxStates;
  o.cancel = io.cancel;
  o.progress = progress.For(Shown(file));
  o.analyse = analyse;
  Rules::SolveResult r = Rules::Solve(level.board, kNoTables, o);
  progress.Done();
  return r;
}

int Solve(const std::vector<std::string>& files, bool json, const Common& c, const Io& io) {
  Progress progress(io, c.quiet);
  int status = kExitOk;
  for (const std::string& file : files) {
    const auto level = Load(file, io);
    if (!level) {
      status = kExitFault;
      continue;
    }
    const Rules::SolveResult r = Search(file, *level, false, c, io, progress);
    const bool answered = r.status == Rules::SolveStatus::Solved || r.status == Rules::SolveStatus::Unsolvable;
    if (json) {
      io.out << SolveJson(file, r) << "\n";
      if (!answered) io.err << Shown(file) << ": " << NotAnswered(r, c.maxStates) << "\n";
    } else if (r.status == Rules::SolveStatus::Solved) {
      io.out << Shown(file) << ": par " << r.par << (r.par == 0 ? " (won before a move)" : "") << ", " << Solutions(r) << ", " << r.states
             << " states searched\n";
      for (std::size_t i = 0; i < r.moves.size(); ++i) {
        const Rules::Move& m = r.moves[i];
        io.out << "  " << i + 1 << ". (" << m.from.x << ", " << m.from.y << ") to (" << m.to.x << ", " << m.to.y << ")\n";
      }
      if (level->par && *level->par != r.par) io.out << "  the file records par " << *level->par << "\n";
    } else if (r.status == Rules::SolveStatus::Unsolvable) {
      io.out << Shown(file) << ": unsolvable: every one of the " << r.states << " boards reachable from the start was searched, and none is won\n";
    } else {
      io.out << Shown(file) << ": " << NotAnswered(r, c.maxStates) << "\n";
    }
    if (r.status == Rules::SolveStatus::Cancelled) return kExitInterrupted;
    if (!answered) status = kExitFault;
  }
  return status;
}

int Rate(const std::vector<std::string>& files, bool json, const Common& c, const Io& io) {
  Progress progress(io, c.quiet);
  int status = kExitOk;
  for (const std::string& file : files) {
    const auto level = Load(file, io);
    if (!level) {
      status = kExitFault;
      continue;
    }
    const Rules::SolveResult r = Search(file, *level, true, c, io, progress);
    const std::optional<Rating> g = LevelsTool::Rate(r);
    if (r.status == Rules::SolveStatus::Cancelled || (r.status == Rules::SolveStatus::Solved && !g)) {
      io.err << Shown(file) << ": interrupted after " << r.states << " states\n";
      return kExitInterrupted;
    }
    if (!g) {
      io.err << Shown(file) << ": no difficulty: "
             << (r.status == Rules::SolveStatus::Unsolvable ? std::string("it cannot be won") : NotAnswered(r, c.maxStates)) << "\n";
      status = kExitFault;
      continue;
    }
    if (json) {
      io.out << "{\"file\": " << Quoted(file) << ", \"difficulty\": " << Fixed(g->difficulty, 2) << ", \"par\": " << g->par
             << ", \"bits\": " << Fixed(g->bits, 2) << ", \"branching\": " << Fixed(g->branching, 2) << ", \"goodMoves\": " << Fixed(g->goodMoves, 2)
             << ", \"solutions\": " << g->solutions << ", \"deadEnds\": " << g->deadEnds << ", \"states\": " << r.states << "}\n";
    } else {
      io.out << Shown(file) << ": difficulty " << Fixed(g->difficulty) << " = par " << g->par << " + " << Fixed(g->bits) << " bits + log2(1 + "
             << g->deadEnds << " dead ends); branching " << Fixed(g->branching) << ", good moves " << Fixed(g->goodMoves) << ", "
             << Solutions(r) << "\n";
    }
    if (g->deadEndsUnknown > 0) {
      io.err << Shown(file) << ": " << g->deadEndsUnknown << " searches for dead ends gave up; raise --max-states\n";
      status = kExitFault;
    }
  }
  return status;
}

int Check(const std::string& database, const Common& c, const Io& io) {
  Progress progress(io, c.quiet);
  DatabaseCheckOptions o;
  o.maxStates = c.maxStates;
  o.cancel = io.cancel;
  if (!c.quiet) o.progress = [&progress](const std::string& file, const Rules::SolveProgress& p) { progress.Report(file, p); };
  const DatabaseCheck r = CheckDatabase(database, o);
  progress.Done();
  if (!r.databaseError.empty()) {
    io.err << Shown(r.databaseError) << "\n";
    return kExitFault;
  }
  for (const std::string& f : r.faults) io.out << Shown(f) << "\n";
  if (r.interrupted) {
    io.out << "check: interrupted at " << Shown(r.levels.back().path) << " after " << r.levels.back().solve.states << " states; "
           << r.faults.size() << " faults in the " << r.levels.size() - 1 << " levels before it\n";
    return kExitInterrupted;
  }
  io.out << "check: " << r.Summary() << ": ";
  if (r.faults.empty())
    io.out << "no faults\n";
  else
    io.out << r.faults.size() << (r.faults.size() == 1 ? " fault\n" : " faults\n");
  return r.Passed() ? kExitOk : kExitFault;
}

// "FourDir:2,StraightV,Block:3"
std::optional<std::vector<GearType>> ParsePieces(const std::string& list, std::string& error) {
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
      count = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || count < 1 || count > 64 * 64) {
        error = "--pieces: \"" + Engine::Excerpt(item) + "\": expected NAME or NAME:COUNT with a count from 1 to 4096";
        return std::nullopt;
      }
    }
    std::optional<GearType> kind;
    std::string names;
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

struct GenerateArgs {
  std::string size, pieces, out = ".";
  int locked = 0, walls = 0, starts = 1, ends = 1, minPar = 1, maxPar = Rules::kMaxPar, count = 1, attempts = 500;
  std::uint64_t seed = 1;
  bool json = false, force = false;
};

int Generate(const GenerateArgs& a, const Common& c, const Io& io) {
  Rules::GeneratorRecipe recipe;
  char x = 0;
  std::istringstream size(a.size);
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
  std::error_code ec;
  if (!fs::is_directory(a.out, ec)) {
    io.err << "cogsong-levels generate: --out " << Quoted(a.out) << ": not a folder\n";
    return kExitFault;
  }
  int status = kExitOk;
  for (int k = 0; k < a.count; ++k) {
    const std::uint64_t seed = a.seed + static_cast<std::uint64_t>(k);
    const fs::path path = fs::path(a.out) / ("gen-" + std::to_string(seed) + ".json");
    if (!a.force && fs::exists(path, ec)) {
      io.err << Shown(path.string()) << ": exists already; nothing written (--force writes over it)\n";
      status = kExitFault;
      continue;
    }
    if (!c.quiet && !io.errIsTerminal) io.err << "seed " << seed << ": up to " << recipe.attempts << " candidates\n";
    const auto level = Rules::Generate(recipe, seed, kNoTables, io.cancel);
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
      io.err << Shown(path.string()) << ": " << (error == "exists already" ? "exists already; nothing written (--force writes over it)" : Shown(error))
             << "\n";
      status = kExitFault;
      continue;
    }
    if (a.json) {
      io.out << SolveJson(path.string(), level->solution) << "\n";
    } else {
      io.out << "wrote " << Shown(path.string()) << ": " << recipe.width << " x " << recipe.height << ", par " << level->solution.par << ", "
             << Solutions(level->solution) << ", " << level->solution.states << " states (candidate " << level->attempts << ")\n"
             << BoardPicture(level->board);
    }
  }
  return status;
}

}  // namespace

int Run(const std::vector<std::string>& args, const Io& io) {
  CLI::App cli{"cogsong-levels - solve, check, generate and rate Cogsong levels", "cogsong-levels"};
  cli.require_subcommand(1);
  Common common;
  auto addCommon = [&common](CLI::App* cmd) {
    cmd->add_option("--max-states", common.maxStates, "Boards a search may keep before it gives up (default 2000000)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{200'000'000}));
    cmd->add_flag("--quiet", common.quiet, "No progress on standard error");
  };
  std::vector<std::string> files;
  bool json = false;
  CLI::App* solve = cli.add_subcommand("solve", "The shortest solution of each level file, as moves");
  solve->add_option("files", files, "Level files")->required();
  solve->add_flag("--json", json, "One line per file: {\"file\", \"par\", \"solutions\", \"states\", \"moves\"}");
  addCommon(solve);
  std::string database;
  CLI::App* check = cli.add_subcommand("check", "Every level of a database sound, its par recorded, each chapter's curve");
  check->add_option("database", database, "The level database")->required();
  addCommon(check);
  CLI::App* rate = cli.add_subcommand("rate", "The difficulty figure of each level file");
  rate->add_option("files", files, "Level files")->required();
  rate->add_flag("--json", json, "One line per file");
  addCommon(rate);
  GenerateArgs g;
  CLI::App* gen = cli.add_subcommand("generate", "Random levels built backwards from a won arrangement, kept when solved");
  gen->add_option("--size", g.size, "WIDTHxHEIGHT")->required();
  gen->add_option("--pieces", g.pieces, "The movable pieces, NAME or NAME:COUNT, comma separated (FourDir:2,StraightV,Block)")->required();
  gen->add_option("--locked", g.locked, "Locked tiles")->check(CLI::Range(0, 4096));
  gen->add_option("--walls", g.walls, "Fixed pieces on Locked tiles where the won arrangement leaves cells empty and links nothing (they shape a large board)")
      ->check(CLI::Range(0, 4096));
  gen->add_option("--starts", g.starts, "Start gears (default 1)")->check(CLI::Range(1, 4096));
  gen->add_option("--ends", g.ends, "End gears (default 1)")->check(CLI::Range(0, 4096));
  // A number read into an unsigned value takes "-1" as the largest one: refused here instead.
  gen->add_option("--seed", g.seed, "Seed of the first level (0 to 18446744073709551615, default 1); the next ones take the next seeds")
      ->check(CLI::Validator(
          [](std::string& v) {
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
  cli.footer("Exit status: 0 done; 1 a file that does not load, a search that gave up, a fault found; 2 a wrong command line; "
             "130 interrupted (Ctrl-C), after printing what was found.");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    cli.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    io.out << cli.help();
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
  if (check->parsed()) return Check(database, common, io);
  if (gen->parsed()) {
    if (g.seed > std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(g.count - 1)) {
      io.err << "cogsong-levels generate: --seed " << g.seed << " with --count " << g.count
             << ": the last seed would pass 18446744073709551615\n";
      return kExitUsage;
    }
    if (g.maxPar < g.minPar) {
      io.err << "cogsong-levels generate: --max-par " << g.maxPar << " is below --min-par " << g.minPar << "\n";
      return kExitUsage;
    }
    return Generate(g, common, io);
  }
  return kExitUsage;
}

}  // namespace LevelsTool
