// SPDX-License-Identifier: MIT
// The level designers' tool, `cogsong-levels` (README, "The level tool"):
//   solve FILE...              the shortest solution, the answers, the networks searched
//   check DATABASE | FILE...   every level sound, the par recorded, the curve of each chapter
//   generate ...               random levels built backwards from a won arrangement
//   rate FILE...               the difficulty and its measures
// Run is the whole program but for the signal handler: main() hands it the arguments, the two
// streams and the flag its SIGINT handler raises.
#pragma once
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace LevelsTool {

struct Io {
  std::ostream& out;
  std::ostream& err;
  // Standard error is a terminal: progress is one bar redrawn in place, not one line at the
  // end.
  bool errIsTerminal = false;
  // Raised by Ctrl-C: the search under way stops, what was found is printed.
  const std::atomic<bool>* cancel = nullptr;
};

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFault = 1;        // a file that does not load, a search that gave up, a fault found by check
constexpr int kExitUsage = 2;        // a wrong command line
constexpr int kExitInterrupted = 130;

// `args` without the program's name.
int Run(const std::vector<std::string>& args, const Io& io);

}  // namespace LevelsTool
