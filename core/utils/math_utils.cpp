// SPDX-License-Identifier: MIT
#include "core/utils/math_utils.h"

namespace Korvane::Core::Runtime::Utils {

// Raises a big integer to a power in p multiplications: 3 to the 4th goes 1, 3, 9, 27, 81.
Engine::BigInt MathUtils::PowBigInt(const Engine::BigInt& f, std::int32_t p) {
  Engine::BigInt result = 1;
  for (std::int32_t i = 0; i < p; ++i) result *= f;
  return result;
}

}  // namespace Korvane::Core::Runtime::Utils
