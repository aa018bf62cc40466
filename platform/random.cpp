// SPDX-License-Identifier: MIT
#include "platform/random.h"

#include <random>

namespace Engine {

namespace {
// Draws go through free functions that count them and forward to one process-wide source, a
// Mersenne Twister until SetSource installs another. ScriptedRandom can replay a list in its
// place, and ScopedRandomSource swaps a source in and puts the previous one back when it ends.
class DefaultRandom : public RandomSource {
 public:
  int Range(int minInclusive, int maxExclusive) override {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(engine_);
  }
  float Value() override {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    float v = d(engine_);
    // Rounding to float can produce exactly 1, which the half-open range excludes.
    return v >= 1.0f ? 0.0f : v;
  }
  void InitState(std::uint32_t seed) override { engine_.seed(seed); }

 private:
  std::mt19937 engine_{5489u};
};

std::unique_ptr<RandomSource>& Current() {
  static std::unique_ptr<RandomSource> s = std::make_unique<DefaultRandom>();
  return s;
}
std::uint64_t g_draws = 0;
}  // namespace

namespace Random {
int Range(int minInclusive, int maxExclusive) {
  // An empty range counts too, though DefaultRandom then leaves its engine untouched.
  ++g_draws;
  return Current()->Range(minInclusive, maxExclusive);
}
float Range(float min, float max) {
  ++g_draws;
  return min + (max - min) * Current()->Value();
}
float Value() {
  ++g_draws;
  return Current()->Value();
}
void InitState(std::uint32_t seed) { Current()->InitState(seed); }
std::uint64_t DrawCount() { return g_draws; }
std::unique_ptr<RandomSource> SetSource(std::unique_ptr<RandomSource> source) {
  auto previous = std::move(Current());
  // The move left the slot null, so it is refilled before returning.
  Current() = source ? std::move(source) : std::make_unique<DefaultRandom>();
  return previous;
}
}  // namespace Random

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
  asked.push_back({minInclusive, maxExclusive});
  if (maxExclusive <= minInclusive) return minInclusive;
  // The list wraps round: with {7, 2}, Range(0, 5) gives 7 clamped to 4, then 2.
  int v = values_.empty() ? minInclusive : values_[next_++ % values_.size()];
  if (v < minInclusive) v = minInclusive;
  if (v >= maxExclusive) v = maxExclusive - 1;
  return v;
}

float ScriptedRandom::Value() {
  asked.push_back({0, 0});
  if (values_.empty()) return 0.0f;
  int v = values_[next_++ % values_.size()];
  return static_cast<float>(v % 1000) / 1000.0f;
}

ScopedRandomSource::ScopedRandomSource(std::unique_ptr<RandomSource> s) : previous_(Random::SetSource(std::move(s))) {}
ScopedRandomSource::~ScopedRandomSource() { Random::SetSource(std::move(previous_)); }

}  // namespace Engine
