// SPDX-License-Identifier: MIT
#include "core/utils/number_converter.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace Korvane::Core::Runtime::Utils {

namespace {

constexpr std::size_t BuilderCapacity = 64;

std::string MakeBuilder() {
  std::string s;
  s.reserve(BuilderCapacity);
  return s;
}

// Appends `v` as "#,###,##0.##" with a point as decimal mark and "," between digit groups:
// at most two decimals, trailing zeros dropped, no point when no decimal remains.
//
// Like the display formatting of a 32-bit float usually works, the value is first reduced to
// its 7 significant decimal digits and those digits are then rounded half away from zero at the
// second decimal, so 123.45f (stored as 123.449997..) shows as "123.45".
void AppendGroupedTwoDecimals(std::string& out, float v) {
  assert(std::isfinite(v));
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                                 std::chars_format::scientific, 6);
  // buf holds "[-]d.dddddde[+-]xx".
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);

  // The value is 0.<digits> x 10^pointPos.
  int pointPos = exponent + 1;
  const int keep = pointPos + 2;  // digits up to the second decimal
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
      int i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] != '9') {
          ++digits[static_cast<std::size_t>(i)];
          break;
        }
        digits[static_cast<std::size_t>(i)] = '0';
      }
      if (i < 0) {  // the carry ran past the first digit
        digits.insert(digits.begin(), '1');
        ++pointPos;
      }
    }
  }
  auto digitAt = [&](int index) {
    return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0';
  };

  std::string integer;
  for (int i = 0; i < pointPos; ++i) integer += digitAt(i);
  if (integer.empty()) integer.assign(1, '0');
  std::string fraction{digitAt(pointPos), digitAt(pointPos + 1)};
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  const bool isZero = integer == "0" && fraction.empty();
  if (negative && !isZero) out += '-';
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i > 0 && (integer.size() - i) % 3 == 0) out += ',';
    out += integer[i];
  }
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
}

}  // namespace

std::string NumberConverter::unitBuilder = MakeBuilder();
std::string NumberConverter::numberBuilder = MakeBuilder();

std::string NumberConverter::ToStringN0(std::int64_t number, NumberLengthType lengthType) {
  return FromDecimal(std::to_string(number), lengthType);
}

std::string NumberConverter::FromDecimal(std::string text, NumberLengthType lengthType) {
  const auto length = static_cast<std::int32_t>(text.size());
  const std::int32_t width = GetMaxLength(lengthType);
  if (length > width) return FormatBigNumberToWord(length, width, text);
  return FormatBigNumberWithComma(std::move(text));
}

std::string NumberConverter::ConvertToString(std::int32_t _number) {
  unitBuilder.clear();
  const std::int32_t count = _number / baseCount + 2;
  const char letter = static_cast<char>(offset + _number % baseCount);
  if (count > 0) unitBuilder.append(static_cast<std::size_t>(count), letter);
  return unitBuilder;
}

std::int32_t NumberConverter::GetMaxLength(NumberLengthType lengthType) {
  switch (lengthType) {
    case NumberLengthType::Short: return 3;
    case NumberLengthType::Medium: return 6;
    case NumberLengthType::Long: return 9;
    case NumberLengthType::VeryLong: return 12;
  }
  return 3;
}

std::string NumberConverter::FormatBigNumberToWord(std::int32_t _length, std::int32_t /*maxLength*/,
                                                   const std::string& _decimal) {
  numberBuilder.clear();
  std::int32_t group = _length / 3;
  if (_length % 3 == 0 && _length > 5) --group;
  // Keeps the leading 3 to 5 digits: the digits left when the last 3 * group - 2 are dropped,
  // as a division by that power of ten truncates (there are always two digits more).
  const std::size_t kept = _decimal.size() - static_cast<std::size_t>(3 * group - 2);
  std::int32_t leading = 0;
  std::from_chars(_decimal.data(), _decimal.data() + kept, leading);
  const float value = static_cast<float>(leading) / 100.0f;
  AppendGroupedTwoDecimals(numberBuilder, value);
  numberBuilder += ' ';
  numberBuilder += GetUnit(group);
  return numberBuilder;
}

std::string NumberConverter::GetUnit(std::int32_t a) {
  switch (a) {
    case 1: return "K";
    case 2: return "M";
    case 3: return "B";
    case 4: return "T";
    default: return ConvertToString(a - 5);
  }
}

std::string NumberConverter::FormatBigNumberWithComma(std::string _numberStr) {
  std::size_t n = _numberStr.size();
  if (n <= 3) return _numberStr;
  std::size_t pos = n % 3 == 0 ? 3 : n % 3;
  do {
    _numberStr.insert(pos, 1, ',');
    ++n;
    pos = _numberStr.rfind(',') + 4;
  } while (pos < n);
  return _numberStr;
}

}  // namespace Korvane::Core::Runtime::Utils
