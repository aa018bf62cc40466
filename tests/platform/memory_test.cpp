// SPDX-License-Identifier: MIT
// The memory a search may take follows the process's address-space limit: a child process limited
// to what it has mapped and 100 MB more gets half of those 100 MB at most, whatever the machine
// has; without a limit the budget is the machine's available memory, halved.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/memory.h"

namespace {

std::size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(MemoryBudget, FollowsTheAddressSpaceLimit) {
  const std::size_t free = Engine::MemoryBudget();
  EXPECT_GT(free, std::size_t{16} << 20) << "a machine with some memory available";
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlim_t cap = static_cast<rlim_t>(MappedBytes() + (std::size_t{100} << 20));
    const rlimit limit{cap, cap};
    std::size_t budget = 0;
    if (::setrlimit(RLIMIT_AS, &limit) == 0) budget = Engine::MemoryBudget();
    const ssize_t n = ::write(pipe[1], &budget, sizeof budget);
    ::_exit(n == static_cast<ssize_t>(sizeof budget) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::size_t budget = 0;
  ASSERT_EQ(::read(pipe[0], &budget, sizeof budget), static_cast<ssize_t>(sizeof budget));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_GT(budget, std::size_t{30} << 20);
  EXPECT_LE(budget, std::size_t{50} << 20) << "half of what the limit leaves";
}

}  // namespace
