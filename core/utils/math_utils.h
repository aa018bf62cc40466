// SPDX-License-Identifier: MIT
// Arithmetic helpers on the engine's big integers.
#pragma once
#include <cstdint>

#include "platform/bigint.h"

namespace Korvane::Core::Runtime::Utils {

class MathUtils {
 public:
  MathUtils() = delete;
  // f raised to p by repeated multiplication; 1 when p is 0 or less.
  static Engine::BigInt PowBigInt(const Engine::BigInt& f, std::int32_t p);
};

}  // namespace Korvane::Core::Runtime::Utils
