// SPDX-License-Identifier: MIT
// Short display texts for large non-negative counts (coins, scores).
//
// A number whose decimal text fits the chosen width is written in full with "," between groups
// of three digits ("999,999"). A longer one keeps its leading 3 to 5 digits as a value with at
// most two decimals, truncated and never rounded up, followed by a unit word:
// K, M, B, T, then AA, BB, .. ZZ, AAA, .. ("12.34 K", "1 AA").
//
// Main thread only: the texts are assembled in two shared builders.
//
// The text is made from the number's decimal digits alone: a whole number of the machine needs
// nothing more, an Engine::BigInt needs GMP, and only its overload links it (cogsong_bignum,
// number_converter_bigint.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "platform/bigint.h"

namespace Korvane::Core::Runtime::Utils {

// Width in digits a number may have before it is shortened.
enum class NumberLengthType : std::uint8_t { Short = 1, Medium = 2, Long = 3, VeryLong = 4 };

class NumberConverter {
 public:
  NumberConverter() = delete;

  static std::string ToStringN0(std::int64_t number, NumberLengthType lengthType);
  static std::string ToStringN0(const Engine::BigInt& bigInt, NumberLengthType lengthType);
  // Letter unit of index _number: 0 -> "AA", 25 -> "ZZ", 26 -> "AAA", 52 -> "AAAA".
  static std::string ConvertToString(std::int32_t _number);

 private:
  // The text of the number whose decimal digits (after a '-' when negative) are `decimal`.
  static std::string FromDecimal(std::string decimal, NumberLengthType lengthType);
  static std::int32_t GetMaxLength(NumberLengthType lengthType);
  static std::string FormatBigNumberToWord(std::int32_t _length, std::int32_t maxLength,
                                           const std::string& _decimal);
  static std::string GetUnit(std::int32_t a);
  static std::string FormatBigNumberWithComma(std::string _numberStr);

  static std::string unitBuilder;
  static std::string numberBuilder;
  static constexpr std::int32_t baseCount = 26;
  static constexpr std::int32_t offset = 65;
};

}  // namespace Korvane::Core::Runtime::Utils
