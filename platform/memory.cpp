// SPDX-License-Identifier: MIT
#include "platform/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace Engine {

namespace {

// The bytes the process has mapped (its address space), from /proc/self/statm; 0 when unknown.
std::size_t Mapped() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  return pages * static_cast<std::size_t>(page > 0 ? page : 4096);
}

// MemAvailable of /proc/meminfo in bytes; the largest size when unknown.
std::size_t Available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit)
    if (key == "MemAvailable:") return kib * 1024;
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace

std::size_t MemoryBudget() {
  std::size_t budget = Available();
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t mapped = Mapped();
    budget = std::min(budget, cap > mapped ? cap - mapped : 0);
  }
  return budget == std::numeric_limits<std::size_t>::max() ? budget : budget / 2;
}

}  // namespace Engine
