// SPDX-License-Identifier: MIT
// One entry of a WeightedRandomizer: an item, its weight and the running total of weights up to
// and including it (written by the randomizer; 0 until it first adjusts).
#pragma once
#include <cstdint>
#include <utility>

namespace Korvane::Core::Runtime::WeightedRandomization {

template <class T>
class WeightedChance {
 public:
  WeightedChance(T value, std::int32_t weight) : value_(std::move(value)), weight_(weight) {}

  const T& Value() const { return value_; }
  void Value(T value) { value_ = std::move(value); }
  std::int32_t Weight() const { return weight_; }
  void Weight(std::int32_t weight) { weight_ = weight; }
  float AdjustedWeight() const { return adjustedWeight_; }
  void AdjustedWeight(float adjustedWeight) { adjustedWeight_ = adjustedWeight; }

 private:
  T value_;
  std::int32_t weight_;
  float adjustedWeight_ = 0.0f;
};

}  // namespace Korvane::Core::Runtime::WeightedRandomization
