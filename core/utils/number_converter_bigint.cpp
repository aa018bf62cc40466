// SPDX-License-Identifier: MIT
// The big numbers' overload of the converter: the only part of it that needs GMP.
#include "core/utils/number_converter.h"

namespace Korvane::Core::Runtime::Utils {

std::string NumberConverter::ToStringN0(const Engine::BigInt& bigInt, NumberLengthType lengthType) {
  return FromDecimal(Engine::ToDecimalString(bigInt), lengthType);
}

}  // namespace Korvane::Core::Runtime::Utils
