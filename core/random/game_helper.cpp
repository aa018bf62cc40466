// SPDX-License-Identifier: MIT
#include "core/random/game_helper.h"

namespace Korvane::Core::Runtime::Utils {

// Holds the non-template list, number and text helpers; the list mixers reorder the caller's own
// vectors.
std::vector<std::string>& GameHelper::MixStringList(std::vector<std::string>& strList) {
  return MixElementList(strList);
}

std::vector<std::string> GameHelper::MixTwoListString(std::vector<std::string>& prefix,
                                                      std::vector<std::string>& suffixes) {
  const std::size_t n = prefix.size();
  if (suffixes.size() < n)
    throw std::out_of_range("GameHelper::MixTwoListString: " + std::to_string(n) + " prefixes need as many suffixes, got " +
                            std::to_string(suffixes.size()));
  MixStringList(prefix);
  // Mixes the whole list, surplus included, so a suffix beyond the first n can still be paired.
  MixStringList(suffixes);
  std::vector<std::string> result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) result.push_back(prefix[i] + " " + suffixes[i]);
  return result;
}

float GameHelper::Remap(float _value, float _from1, float _to1, float _from2, float _to2) {
  // Remapping 5 from 0..10 to 100..200 gives 5 * 100 / 10 + 100 = 150. The source ends must
  // differ, or the divisor is 0.
  return (_value - _from1) * (_to2 - _from2) / (_to1 - _from1) + _from2;
}

std::string GameHelper::TrimEnd(const std::string& source, const std::string& value) {
  if (value.empty()) throw std::invalid_argument("GameHelper::TrimEnd: value must not be empty");
  if (!source.ends_with(value)) return source;
  // The last match is the trailing one, as the check above passed: "abcabc" without "abc" is cut
  // at 3, leaving "abc".
  return source.substr(0, source.rfind(value));
}

}  // namespace Korvane::Core::Runtime::Utils
