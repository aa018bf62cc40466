// SPDX-License-Identifier: MIT
// Counts heap allocations made through operator new in the benchmark binary, so a benchmark
// can report allocations per iteration (state.counters). One replacement of the global
// operator new for the whole binary lives in alloc_count.cpp.
#pragma once
#include <cstdint>

namespace Bench {
// Allocations made through operator new since the program started.
std::uint64_t AllocationCount();
}  // namespace Bench
