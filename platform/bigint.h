// SPDX-License-Identifier: MIT
// Arbitrary-precision signed integers: GMP's mpz_class under the engine's name.
//
// What the code relies on: construction from integers and from decimal text
// (BigInt("123456789012345678901")), + - * and truncating / and % between big integers,
// comparison, and the two conversions below.
#pragma once
#include <gmpxx.h>

#include <string>

namespace Engine {

using BigInt = mpz_class;

// Decimal digits, no separators, a leading '-' when negative.
inline std::string ToDecimalString(const BigInt& value) { return value.get_str(10); }

// Nearest float for values up to 2^53 in magnitude (exact below 2^24); larger values are first
// truncated to a double.
inline float ToFloat(const BigInt& value) { return static_cast<float>(value.get_d()); }

}  // namespace Engine
