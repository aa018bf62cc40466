// SPDX-License-Identifier: MIT
#include "tools/cogsong-levels/board_commands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/data_file.h"
#include "platform/memory.h"
#include "platform/output_file.h"
#include "platform/text.h"
#include "puzzle/rules/calendar.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/rules/level_code.h"
#include "puzzle/rules/measures.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/level_text.h"

namespace LevelsTool {

namespace {

// Default-constructed, and handed to every generator, solver and judge call in these commands, so
// all of them work from the same configuration.
const GameConfiguration kNoTables;

std::string Shown(const std::string& s) { return Engine::Text::Printable(s); }

std::string Size(const Rules::Board& b) { return std::to_string(b.width()) + " x " + std::to_string(b.height()); }

// The level file to -o (whole or not at all), or to standard output; false after its one line.
bool Emit(const Rules::Board& board, int par, const BoardOutput& out, const Io& io) {
  // The whole text is built before any output, so both destinations get the same bytes and a file
  // is written in one call.
  const std::string text = LevelFileText(board, par);
  if (out.path.empty()) {
    io.out << text;
    return true;
  }
  Engine::OutputOptions write;
  // Without --force an existing file makes the write fail, and the caller turns that false into
  // its exit code.
  write.replace = out.force;
  std::string error;
  if (!Engine::WriteWholeFile(out.path, text, error, write)) {
    // The writer's message is matched by its exact text to add the hint about --force. If that
    // wording changes there, the hint disappears and the plain message is shown instead.
    io.err << Shown(out.path) << ": " << (error == "exists already" ? "exists already; nothing written (--force writes over it)" : Shown(error))
           << "\n";
    return false;
  }
  return true;
}

// The summary and picture are printed only with -o. Without it the level file itself is on
// standard output, and extra lines would spoil it for whatever reads it.
int EmitGenerated(const std::string& what, const Rules::GeneratedLevel& g, const BoardOutput& out, const Io& io) {
  if (!Emit(g.board, g.solution.par, out, io)) return kExitFault;
  if (!out.path.empty())
    io.out << "wrote " << Shown(out.path) << ": " << what << ", " << Size(g.board) << ", par " << g.solution.par << "\n" << BoardPicture(g.board);
  return kExitOk;
}

// The par and the answers of a board, exactly, or nothing.
struct Figures {
  int par;
  std::vector<std::string> answers;
};

// Minimise compares these figures for equality, so a partial result is worthless: a search that
// gave up, an answer count that is only a lower bound, or a board with par 0 all give nothing.
std::optional<Figures> Measure(const Rules::Board& b, std::size_t maxStates) {
  Rules::SolveOptions o;
  o.maxStates = maxStates;
  o.maxMemory = Engine::MemoryBudget();
  o.countAnswers = true;
  o.listAnswers = true;
  const Rules::SolveResult r = Rules::Solve(b, kNoTables, o);
  if (r.status != Rules::SolveStatus::Solved || r.answersAtLeast || r.par == 0) return std::nullopt;
  return Figures{r.par, r.answerKeys};
}

// The board without column `x` (or row `y`), and each answer without it; empty when an answer
// keeps a piece there.
std::optional<std::pair<Rules::Board, std::vector<std::string>>> WithoutLine(const Rules::Board& b, const std::vector<std::string>& answers,
                                                                               bool column, int at) {
  // The bool counts as 0 or 1, so exactly one dimension shrinks: a 5 x 4 board becomes 4 x 4
  // without a column and 5 x 3 without a row.
  const int w = b.width() - column, h = b.height() - !column;
  // A board one cell wide cannot lose its column, nor one a single cell high its row.
  if (w < 1 || h < 1) return std::nullopt;
  Rules::Board out(w, h);
  // An answer key has one character per cell in the order of Board::Index, with '\0' for a cell
  // the answer leaves empty. The new keys start all empty at the smaller size.
  std::vector<std::string> keys(answers.size(), std::string(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), '\0'));
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) {
      const std::size_t from = b.Index({x, y});
      if ((column && x == at) || (!column && y == at)) {
        // Only the answers are checked here. A tile or piece of the board itself on this line is
        // simply dropped, and the caller measures the result to learn whether it mattered.
        for (const std::string& k : answers)
          if (k[from] != '\0') return std::nullopt;
        continue;
      }
      // Cells past the cut move back by one: with column 0 cut, x = 3 becomes 2 and y is
      // unchanged.
      const Rules::Cell to{column && x > at ? x - 1 : x, !column && y > at ? y - 1 : y};
      out.SetTile(to, b.Tile({x, y}));
      out.SetPiece(to, b.Piece({x, y}));
      for (std::size_t i = 0; i < answers.size(); ++i) keys[i][out.Index(to)] = answers[i][from];
    }
  // Minimise compares this list with the solver's element by element, so a cut is accepted only
  // when both are in the same ascending order.
  std::sort(keys.begin(), keys.end());
  return std::make_pair(std::move(out), std::move(keys));
}

}  // namespace

int Endless(std::uint64_t number, const BoardOutput& out, const Io& io) {
  return EmitGenerated("endless board " + std::to_string(number), Rules::EndlessLevel(number, kNoTables), out, io);
}

int Daily(const std::string& date, const BoardOutput& out, const Io& io) {
  const std::optional<Rules::CalendarDate> d = Rules::ParseDate(date);
  // A bad date is a mistake in the command line, hence the usage exit code and not the fault code.
  if (!d) {
    io.err << "cogsong-levels daily: \"" << Engine::Excerpt(date) << "\": expected a date YYYY-MM-DD of the years 1 to 9999, such as 2025-03-14\n";
    return kExitUsage;
  }
  return EmitGenerated("the daily board of " + Rules::ToString(*d), Rules::DailyLevel(*d, kNoTables), out, io);
}

int Minimise(const std::string& file, const BoardOutput& out, std::size_t maxStates, const Io& io) {
  Rules::Board board;
  try {
    board = Rules::ReadLevel(Engine::ReadJsonFile(file, "Level file"), file);
  } catch (const std::exception& e) {
    io.err << Shown(e.what()) << "\n";
    return kExitFault;
  }
  // These are the reference for every trial below. The par never changes; the answers are
  // rewritten only when a line is cut, because their keys then have fewer cells.
  std::optional<Figures> figures = Measure(board, maxStates);
  if (!figures) {
    io.err << Shown(file) << ": cannot be minimised: it must be solved, not won before a move, and have all its answers counted\n";
    return kExitFault;
  }
  // Where each cell of the board came from, for the lines that name what went.
  std::vector<int> columns(static_cast<std::size_t>(board.width())), rows(static_cast<std::size_t>(board.height()));
  // Both start as the identity and lose an entry with each cut, so they map a current index to the
  // original one. After the first column goes, columns begins 1, 2, and a piece now at x = 0 is
  // reported at x = 1.
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<int>(i);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  auto at = [&](Rules::Cell c) {
    return "(" + std::to_string(columns[static_cast<std::size_t>(c.x)]) + ", " + std::to_string(rows[static_cast<std::size_t>(c.y)]) + ")";
  };
  std::vector<std::string> removed;
  // Each pass tries every piece that is not a Start or an End (a spare, a wall, a fixed gear),
  // then every edge row and column; what changes neither the par nor the answers goes.
  for (bool changed = true; changed;) {
    // One removal can make another possible, so passes repeat until one removes nothing. Each
    // accepted step takes away a piece or a line, so the loop ends.
    changed = false;
    for (std::size_t i = 0; i < board.CellCount(); ++i) {
      const GearType p = board.PieceAt(i);
      if (p == GearType::None || p == GearType::Start || p == GearType::End) continue;
      Rules::Board trial = board;
      trial.SetPieceAt(i, GearType::None);
      // The tile is reset along with the piece, so taking away a wall or fixed gear leaves an
      // ordinary cell that pieces may use. That can open new answers, which the measurement then
      // catches.
      trial.SetTile(board.CellAt(i), TileType::Normal);
      const std::optional<Figures> f = Measure(trial, maxStates);
      // A trial that cannot be measured within the limits counts as a change, so the piece stays.
      if (!f || f->par != figures->par || f->answers != figures->answers) continue;
      // Read from the board, not from the trial, whose tile is already Normal.
      const bool fixed = board.TileAt(i) == TileType::Locked;
      removed.push_back(std::string(fixed ? (p == GearType::Block ? "the wall" : "the fixed ") : "the spare ") +
                        (fixed && p == GearType::Block ? "" : std::string(ToString(p))) + " at " + at(board.CellAt(i)));
      board = std::move(trial);
      changed = true;
    }
    for (const bool column : {true, false})
      for (const bool last : {false, true}) {
        // Worked out afresh for each edge, since the cut just before may have shortened the board.
        // The order is left, right, top, bottom, with at most one line from each per pass.
        const int line = last ? (column ? board.width() : board.height()) - 1 : 0;
        const auto cut = WithoutLine(board, figures->answers, column, line);
        if (!cut) continue;
        const std::optional<Figures> f = Measure(cut->first, maxStates);
        // The answers are compared with the shortened keys, not the old ones, whose length no
        // longer fits the board.
        if (!f || f->par != figures->par || f->answers != cut->second) continue;
        std::vector<int>& names = column ? columns : rows;
        removed.push_back(std::string(column ? "the column x = " : "the row y = ") + std::to_string(names[static_cast<std::size_t>(line)]));
        // Must follow the message, which needs the original number of the line being erased.
        names.erase(names.begin() + line);
        board = cut->first;
        figures->answers = cut->second;
        changed = true;
      }
  }
  if (!Emit(board, figures->par, out, io)) return kExitFault;
  // With the level file on standard output the report goes to standard error, so the two never
  // mix.
  std::ostream& said = out.path.empty() ? io.err : io.out;
  said << Shown(file) << ": " << (removed.empty() ? "nothing to remove" : "removed " + std::to_string(removed.size()) + (removed.size() == 1 ? " thing" : " things"))
       << " (the par " << figures->par << " and the answers stay)\n";
  for (const std::string& r : removed) said << "  " << r << "\n";
  if (!out.path.empty()) said << "wrote " << Shown(out.path) << ": " << Size(board) << "\n" << BoardPicture(board);
  return kExitOk;
}

int Decode(const std::string& code, const BoardOutput& out, std::size_t maxStates, const Io& io) {
  const Rules::CodeReading r = Rules::ReadLevelCode(code);
  if (!r.board) {
    io.err << "cogsong-levels decode: " << Rules::CodeFaultText(r.fault) << (r.detail.empty() ? "" : " (" + Shown(r.detail) + ")") << "\n";
    return kExitFault;
  }
  Rules::JudgeOptions o;
  o.maxStates = maxStates;
  o.maxMemory = Engine::MemoryBudget();
  o.cancel = io.cancel;
  // The par comes from this search, and the level is written only after it is solved.
  const Rules::LevelVerdict v = Rules::JudgeLevel(*r.board, kNoTables, o);
  // A cancelled search has no verdict to report, so it ends without a message and with its own
  // exit code.
  if (v.verdict == Rules::Verdict::Cancelled) return kExitInterrupted;
  if (v.verdict != Rules::Verdict::Solved) {
    io.err << "cogsong-levels decode: " << Rules::JudgeText(v.verdict) << "\n";
    return kExitFault;
  }
  return Emit(*r.board, v.par, out, io) ? kExitOk : kExitFault;
}

}  // namespace LevelsTool
