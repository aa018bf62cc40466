// SPDX-License-Identifier: MIT
// What a level asks of a player, measured: the par and a shortest solution, the answers (how
// many essentially different wins there are, answers.h), how often a player who looks one move
// ahead wins (greedy), how many single drops from the start jam (jam chances), and the
// difficulty they make. One call, JudgeLevel, gives all of them with the verdict on the board;
// `cogsong-levels rate` prints it and the level editor shows it. HACKING.md, "The measures",
// gives the exact definitions.
//
//   Rules::LevelVerdict v = Rules::JudgeLevel(board, config, {});
//   if (v.verdict == Rules::Verdict::Solved) ... v.par, v.answers, v.greedy, v.jamChances, v.difficulty
//
// JudgeLevel keeps nothing between calls and reads nothing global, so it runs on a worker thread
// on its own copy of the board; a raised cancel flag (read every few hundred boards) makes it
// return Cancelled soon after. Running out of memory ends it as GaveUp with outOfMemory, never
// with an exception.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "puzzle/rules/board.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/solver.h"

namespace Rules {

// The greedy player's runs (each seeded by its number, 1 to kGreedyRuns).
constexpr int kGreedyRuns = 200;

// The share of kGreedyRuns runs of the one-move-lookahead player that win `board` within
// 2 x par moves: at each move it takes, among the drops that do not jam, one that turns the most
// Ends and, among those, drives the most gears (ties at random); with no such drop it is stuck.
// -1 when `maxChecks` checks of the rule did not suffice (a board of n cells counting n / 64
// checks: the work a check is), or the flag was raised; 1 for a board won as it stands. Its
// memory is a few bytes per piece of each board it meets.
double Greedy(const Board& board, int par, const GameConfiguration& config, std::size_t maxChecks = 20'000'000,
              const std::atomic<bool>* cancel = nullptr);

// The single drops from `board` (every piece that lifts to every empty cell) after which it jams.
int JamChances(const Board& board, const GameConfiguration& config);

// The difficulty figure of a solved level (HACKING.md, "The difficulty figure"):
//   (par * (1 + 2 * (1 - greedy)) + log2(1 + jam chances)) / (1 + log2(answers) / 2)
// Each move a greedy player does not find counts three times; every answer more divides it.
double Difficulty(int par, int answers, double greedy, int jamChances);

enum class Verdict : std::uint8_t {
  Solved = 0,      // par, answers, greedy, jam chances and difficulty are set
  WonAtStart = 1,  // won before a move (par 0): not a level
  NoStart = 2,     // no Start on the board: nothing turns
  Unsolvable = 3,  // no move sequence wins it: a proof
  GaveUp = 4,      // a bound (networks, checks or memory) was reached first
  Cancelled = 5,
};
// "solved", "won at start", "no Start", "unsolvable", "gave up", "cancelled".
std::string_view ToString(Verdict v);

struct JudgeOptions {
  std::size_t maxStates = SolveOptions{}.maxStates;
  std::size_t maxMemory = SolveOptions{}.maxMemory;
  // Checks of the rule the greedy runs may make (of 64 cells; see Greedy).
  std::size_t maxChecks = 20'000'000;
  const std::atomic<bool>* cancel = nullptr;
  std::function<void(const SolveProgress&)> progress;
};

struct LevelVerdict {
  Verdict verdict = Verdict::GaveUp;
  int par = -1;
  std::vector<Move> solution;
  int answers = 0;
  bool answersAtLeast = false;  // the count is a lower bound (kMaxAnswers, or a bound met)
  double greedy = 0;
  int jamChances = 0;
  double difficulty = 0;
  std::size_t states = 0;   // networks the search met
  bool outOfMemory = false;
  // What it gave up at.
  // What a search that gave up met: its networks, the ways of standing a won network's pieces
  // (few empty cells), the greedy runs' checks, memory.
  enum class Limit : std::uint8_t { None, Networks, Placements, Checks, Memory } limit = Limit::None;
};

LevelVerdict JudgeLevel(const Board& board, const GameConfiguration& config, const JudgeOptions& options = {});

}  // namespace Rules
