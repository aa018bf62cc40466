// SPDX-License-Identifier: MIT
#include "core/utils/number_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utils/math_utils.h"
#include "platform/bigint.h"

using Engine::BigInt;
using Korvane::Core::Runtime::Utils::MathUtils;
using Korvane::Core::Runtime::Utils::NumberConverter;
using Korvane::Core::Runtime::Utils::NumberLengthType;

namespace {

// Gives an exact power of ten, which the tables below need once a number grows past what an
// integer literal can hold: TenTo(93) has 94 digits.
BigInt TenTo(int p) { return MathUtils::PowBigInt(10, p); }

struct FormatCase {
  BigInt number;
  NumberLengthType lengthType;
  const char* text;
};

// Runs every case through the BigInt overload of ToStringN0 and, where the value fits, through the
// 64-bit one as well, so both must produce the same text. The trace names the number and the width
// type, because the macro's own line is the same for each case.
void ExpectFormats(const std::vector<FormatCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Engine::ToDecimalString(c.number) << " width type "
                                    << static_cast<int>(c.lengthType));
    EXPECT_EQ(NumberConverter::ToStringN0(c.number, c.lengthType), c.text);
    // A whole number of the machine (the coin bar's gold) gets the same text without GMP.
    if (c.number.fits_slong_p()) {
      // get_si() returns the value unchanged only if it fits a signed long, so the check has to
      // come first. 10^93 skips this step and is tested as a BigInt alone.
      EXPECT_EQ(NumberConverter::ToStringN0(std::int64_t{c.number.get_si()}, c.lengthType), c.text);
    }
  }
}

}  // namespace

// Each width type has its own limit for writing a number in full: 999 for Short, 999,999 for
// Medium, and 999,999,999,999 for VeryLong. Beyond it the number is cut to a group of up to three
// digits and a unit word: 10^17 is 100 times 10^15, hence "100 AA".
TEST(NumberConverterTest, DisplayTextsOfTheReferenceTable) {
  ExpectFormats({
      {999, NumberLengthType::Short, "999"},
      {1000, NumberLengthType::Short, "1 K"},
      {1500, NumberLengthType::Short, "1.5 K"},
      {12345, NumberLengthType::Short, "12.34 K"},
      {999999, NumberLengthType::Short, "999.99 K"},
      {1234567, NumberLengthType::Short, "1.23 M"},
      {1234, NumberLengthType::Medium, "1,234"},
      {999999, NumberLengthType::Medium, "999,999"},
      {123456789, NumberLengthType::Medium, "123.45 M"},
      {123456, NumberLengthType::Long, "123,456"},
      {1234567890, NumberLengthType::Long, "1.23 B"},
      {BigInt("999999999999"), NumberLengthType::VeryLong, "999,999,999,999"},
      {BigInt("1234567890123"), NumberLengthType::VeryLong, "1.23 T"},
      {TenTo(15), NumberLengthType::Short, "1 AA"},
      {TenTo(17), NumberLengthType::Short, "100 AA"},
      {TenTo(18), NumberLengthType::Short, "1 BB"},
      {TenTo(93), NumberLengthType::Short, "1 AAA"},
  });
}

// 1999 is 1.999 thousands and must read 1.99. Rounding would turn 999,999 into "1000 K", with four
// digits before the unit.
TEST(NumberConverterTest, ShortenedValuesAreTruncatedNeverRoundedUp) {
  ExpectFormats({
      {1999, NumberLengthType::Short, "1.99 K"},
      {1009, NumberLengthType::Short, "1 K"},        // 1.00 drops its zeros and its point
      {1010, NumberLengthType::Short, "1.01 K"},
      {1100, NumberLengthType::Short, "1.1 K"},
      {99999, NumberLengthType::Short, "99.99 K"},
      {1999999, NumberLengthType::Short, "1.99 M"},
      {12345678, NumberLengthType::Short, "12.34 M"},
      {BigInt("999999999999999"), NumberLengthType::Short, "999.99 T"},
      {BigInt("999999999999999999"), NumberLengthType::Short, "999.99 AA"},
      {BigInt("12345678901234567890"), NumberLengthType::Short, "12.34 BB"},
      // 123.45 is no exact float (123.449997...): the digits shown are still 123.45.
      {BigInt("123456789012345"), NumberLengthType::Short, "123.45 T"},
      {TenTo(38), NumberLengthType::Short, "100 HH"},
  });
}

// The same number changes form with the width: 1,000,000 is written out under Long but becomes "1
// M" under Medium. Zero gets neither separator nor unit.
TEST(NumberConverterTest, NumbersThatFitAreWrittenInFullWithSeparators) {
  ExpectFormats({
      {0, NumberLengthType::Short, "0"},
      {7, NumberLengthType::VeryLong, "7"},
      {100000, NumberLengthType::Medium, "100,000"},
      {1000000, NumberLengthType::Long, "1,000,000"},
      {12345678, NumberLengthType::Long, "12,345,678"},
      {123456789, NumberLengthType::Long, "123,456,789"},
      {BigInt("10000000000"), NumberLengthType::VeryLong, "10,000,000,000"},
      {1000000, NumberLengthType::Medium, "1 M"},
      {BigInt("1000000000000"), NumberLengthType::VeryLong, "1 T"},
  });
}

// Two numbers are enough to tell the width: 999 stays whole, and 1234 is shortened where Medium
// would give "1,234".
TEST(NumberConverterTest, UnknownWidthTypesUseTheShortWidth) {
  for (int raw : {0, 5, 255}) {
    SCOPED_TRACE(raw);
    const auto lengthType = static_cast<NumberLengthType>(raw);
    EXPECT_EQ(NumberConverter::ToStringN0(999, lengthType), "999");
    EXPECT_EQ(NumberConverter::ToStringN0(1234, lengthType), "1.23 K");
  }
}

TEST(NumberConverterTest, UnitWordsRunKMBTThenDoubledLetters) {
  // The group index of 10^(3g) is g; its unit word follows K, M, B, T, AA, BB, .. ZZ, AAA.
  const char* const expected[] = {"K", "M", "B", "T", "AA", "BB", "CC"};
  for (int g = 1; g <= 7; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(NumberConverter::ToStringN0(TenTo(3 * g), NumberLengthType::Short), std::string("1 ") + expected[g - 1]);
  }
  // The letters begin at group 5, so group 30 has letter index 25 (ZZ) and group 32 has index 27
  // (BBB).
  EXPECT_EQ(NumberConverter::ToStringN0(TenTo(3 * 30), NumberLengthType::Short), "1 ZZ");
  EXPECT_EQ(NumberConverter::ToStringN0(TenTo(3 * 32), NumberLengthType::Short), "1 BBB");

  struct LetterCase {
    int index;
    const char* text;
  };
  // The letter is index % 26, written index / 26 + 2 times: 51 is 1 * 26 + 25, which gives Z three
  // times.
  const LetterCase letters[] = {{0, "AA"}, {1, "BB"}, {25, "ZZ"}, {26, "AAA"}, {51, "ZZZ"}, {52, "AAAA"}, {77, "ZZZZ"}};
  for (const auto& c : letters) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(NumberConverter::ConvertToString(c.index), c.text);
  }
}

// An exponent of zero or below multiplies nothing and leaves 1, even for base 0. 2^64 is the first
// power of two that no longer fits an unsigned 64-bit integer.
TEST(MathUtilsTest, PowBigIntMultipliesPTimes) {
  struct Case {
    BigInt f;
    int p;
    BigInt expected;
  };
  const Case cases[] = {
      {10, 0, 1},
      {10, -3, 1},
      {0, 0, 1},
      {0, 2, 0},
      {7, 1, 7},
      {-2, 3, -8},
      {2, 64, BigInt("18446744073709551616")},
      {10, 30, BigInt("1000000000000000000000000000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Engine::ToDecimalString(c.f) << "^" << c.p);
    EXPECT_EQ(MathUtils::PowBigInt(c.f, c.p), c.expected);
  }
}
