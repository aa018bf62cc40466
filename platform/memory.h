// SPDX-License-Identifier: MIT
// How much memory the process may still take, for searches that could use any amount (the
// solver's last resort when it counts answers, a level tool run on a huge board): the smaller of
// what its address-space limit (RLIMIT_AS, `ulimit -v`) leaves above what is mapped now and what
// the machine has available (MemAvailable), half of it, so that the rest of the program keeps
// room. Read afresh at each call.
#pragma once
#include <cstddef>

namespace Engine {

std::size_t MemoryBudget();

}  // namespace Engine
