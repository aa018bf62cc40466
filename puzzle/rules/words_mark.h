// SPDX-License-Identifier: MIT
// Words of the rule that a player reads (a code's fault, a level's verdict) are English here and
// marked for the catalogues' template (`make pot`); the game shows them translated (Tr of
// platform/words.h), the level tool as they are.
#pragma once

namespace Rules {
constexpr const char* TrNoop(const char* english) { return english; }
}  // namespace Rules
