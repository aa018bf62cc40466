// SPDX-License-Identifier: MIT
// The benchmark binary: every bench/*.cpp registers its benchmarks; this runs them.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
