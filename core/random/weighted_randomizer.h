// SPDX-License-Identifier: MIT
// Weighted random choice among values. Every draw goes to the engine's shared generator.
// Main thread only.
//
// An entry of weight w is drawn with probability w / (sum of weights); weight 0 is never drawn.
// Values are compared with ==, so pointer and optional values compare null-safely.
// The running totals are 32-bit floats: totals up to 2^24 compare exactly.
#pragma once
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/random/weighted_chance.h"
#include "platform/random.h"

namespace Korvane::Core::Runtime::WeightedRandomization {

template <class T>
class WeightedRandomizer {
 public:
  // `maxValue` is the entry list's initial capacity, not a limit. A non-zero `_seed` reseeds the
  // engine's shared generator, which changes the sequence for every user of it.
  explicit WeightedRandomizer(std::int32_t maxValue, std::int32_t _seed = 0) {
    if (maxValue < 0)
      throw std::out_of_range("WeightedRandomizer: capacity must not be negative, got " + std::to_string(maxValue));
    elementList.reserve(static_cast<std::size_t>(maxValue));
    if (_seed != 0) Engine::Random::InitState(static_cast<std::uint32_t>(_seed));
  }

  // Kept for callers that set a seed; the constructor's reseed is the only seeding done.
  void SetSeed(std::int32_t seed) { (void)seed; }

  const std::vector<WeightedChance<T>>& ElementList() const { return elementList; }

  // Removes every entry; the total keeps its old value until the next AddOrUpdateValue.
  void ClearElementList() { elementList.clear(); }

  // Sets the weight of the first entry equal to `value`, or appends a new entry, then recomputes
  // every running total. Throws std::overflow_error, changing nothing, when a running total would
  // not fit a signed 32-bit integer.
  void AddOrUpdateValue(const T& value, std::int32_t weight) {
    WeightedChance<T>* existing = Find(value);
    // Every running total must fit, checked before anything changes.
    std::int64_t running = 0;
    auto fits = [&running](std::int64_t w) {
      running += w;
      return running <= std::numeric_limits<std::int32_t>::max() && running >= std::numeric_limits<std::int32_t>::min();
    };
    bool ok = true;
    for (const auto& e : elementList) ok = ok && fits(&e == existing ? weight : e.Weight());
    if (existing == nullptr) ok = ok && fits(weight);
    if (!ok) throw std::overflow_error("WeightedRandomizer: a running total of weights does not fit a 32-bit integer");
    if (existing != nullptr)
      existing->Weight(weight);
    else
      elementList.emplace_back(value, weight);
    Adjust();
  }

  // Weight of the first entry equal to `value`, 0 when there is none.
  std::int32_t GetWeight(const T& value) const {
    for (const auto& e : elementList)
      if (e.Value() == value) return e.Weight();
    return 0;
  }

  // Draws r in [0, total) and returns the first entry whose running total exceeds r; the default
  // of T when none does (empty, all weights 0, or cleared).
  T GetRandom() const {
    const float r = static_cast<float>(Engine::Random::Range(0, totalWeight));
    for (const auto& e : elementList)
      if (e.AdjustedWeight() > r) return e.Value();
    return T{};
  }

 private:
  WeightedChance<T>* Find(const T& value) {
    for (auto& e : elementList)
      if (e.Value() == value) return &e;
    return nullptr;
  }

  void Adjust() {
    std::int32_t running = 0;
    for (auto& e : elementList) {
      running += e.Weight();
      e.AdjustedWeight(static_cast<float>(running));
    }
    totalWeight = running;
  }

  std::vector<WeightedChance<T>> elementList;
  std::int32_t totalWeight = 0;
};

}  // namespace Korvane::Core::Runtime::WeightedRandomization
