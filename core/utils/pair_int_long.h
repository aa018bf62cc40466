// SPDX-License-Identifier: MIT
// A Pair of a 32-bit key and a 64-bit value.
#pragma once
#include <cstdint>

#include "core/utils/pair.h"

namespace Korvane::Core::Runtime::Utils {

class PairIntLong : public Pair<std::int32_t, std::int64_t> {
 public:
  PairIntLong() = default;
  PairIntLong(std::int32_t key, std::int64_t value) : Pair(key, value) {}
};

}  // namespace Korvane::Core::Runtime::Utils
