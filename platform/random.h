// SPDX-License-Identifier: MIT
// The engine's one shared pseudo-random generator. Every random draw of the game and the core
// library goes through it, so `--seed N` makes a run repeatable. Tests can replace the source
// with a scripted sequence.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
  // Uniform float in [0, 1).
  virtual float Value() = 0;
  virtual void InitState(std::uint32_t seed) = 0;
};

namespace Random {
int Range(int minInclusive, int maxExclusive);
// Uniform float in [min, max].
float Range(float min, float max);
float Value();
void InitState(std::uint32_t seed);
// Number of draws made since start-up (tests count draws with it).
std::uint64_t DrawCount();
// Installs a source (nullptr puts the default generator back). Returns the previous one.
std::unique_ptr<RandomSource> SetSource(std::unique_ptr<RandomSource> source);
}  // namespace Random

// A source that hands out a fixed list of integers (each clamped into the asked range) and
// records every range asked for; for tests of code that draws.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  int Range(int minInclusive, int maxExclusive) override;
  float Value() override;
  void InitState(std::uint32_t seed) override { seeds.push_back(seed); }

  struct Ask { int min; int max; };
  std::vector<Ask> asked;
  std::vector<std::uint32_t> seeds;

 private:
  std::vector<int> values_;
  std::size_t next_ = 0;
};

// Installs a source for the lifetime of the guard.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(std::unique_ptr<RandomSource> s);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

 private:
  std::unique_ptr<RandomSource> previous_;
};

}  // namespace Engine
