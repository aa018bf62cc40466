// SPDX-License-Identifier: MIT
// cogsong-levels: the level designers' tool (tools/cogsong-levels/levels_tool.h). Ctrl-C raises
// the cancel flag: the search under way stops and what was found is printed; a second Ctrl-C
// ends the program at once.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "tools/cogsong-levels/levels_tool.h"

namespace {
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  std::signal(SIGINT, SIG_DFL);
}
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, OnInterrupt);
  std::vector<std::string> args(argv + 1, argv + argc);
  LevelsTool::Io io{std::cout, std::cerr, ::isatty(2) == 1, &interrupted};
  const int status = LevelsTool::Run(args, io);
  std::cout.flush();
  return status;
}
