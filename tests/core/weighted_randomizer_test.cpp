// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/random/weighted_randomizer.h"
#include "platform/random.h"

using Engine::ScopedRandomSource;
using Engine::ScriptedRandom;
using Korvane::Core::Runtime::WeightedRandomization::WeightedChance;
using Korvane::Core::Runtime::WeightedRandomization::WeightedRandomizer;

namespace {

// Installs a scripted generator for the test's lifetime and keeps a handle on it.
struct Scripted {
  explicit Scripted(std::vector<int> values)
      : source(new ScriptedRandom(std::move(values))), guard(std::unique_ptr<ScriptedRandom>(source)) {}
  // Declared before guard because members are initialised in declaration order and guard's
  // initialiser reads this pointer; swapped, it would wrap an indeterminate value.
  ScriptedRandom* source;
  ScopedRandomSource guard;
};

// Reads the totals in list order, so one comparison checks both the order of the entries and their
// cumulative sums.
std::vector<float> RunningTotals(const WeightedRandomizer<std::string>& r) {
  std::vector<float> out;
  for (const auto& e : r.ElementList()) out.push_back(e.AdjustedWeight());
  return out;
}

}  // namespace

TEST(WeightedChance, StartsUnadjusted) {
  // The weight of 7 does not show in the adjusted weight, which stays 0 until a randomizer holding
  // the entry computes its running totals.
  WeightedChance<std::string> c("A", 7);
  EXPECT_EQ(c.Value(), "A");
  EXPECT_EQ(c.Weight(), 7);
  EXPECT_EQ(c.AdjustedWeight(), 0.0f);
}

struct DrawCase {
  int r;
  const char* expected;
};

class WeightedRandomizerDraw : public ::testing::TestWithParam<DrawCase> {};

// A (1), B (0), C (3): running totals 1, 1, 4; B can never be drawn.
TEST_P(WeightedRandomizerDraw, PicksFirstEntryWhoseRunningTotalExceedsTheDraw) {
  WeightedRandomizer<std::string> r(3, 0);
  r.AddOrUpdateValue("A", 1);
  r.AddOrUpdateValue("B", 0);
  r.AddOrUpdateValue("C", 3);
  ASSERT_EQ(RunningTotals(r), (std::vector<float>{1, 1, 4}));

  Scripted s({GetParam().r});
  // The comparison is strict: for a draw of 1, A's total of 1 and B's total of 1 do not exceed it,
  // so C with 4 is taken.
  EXPECT_EQ(r.GetRandom(), GetParam().expected);
  // An assertion that ends the test, since the next lines index the first recorded request.
  ASSERT_EQ(s.source->asked.size(), 1u);
  EXPECT_EQ(s.source->asked[0].min, 0);
  EXPECT_EQ(s.source->asked[0].max, 4);
}

// The draws 0 to 3 are every integer below the maximum of 4: one lands on A and three on C, in
// proportion to their weights.
INSTANTIATE_TEST_SUITE_P(EveryDraw, WeightedRandomizerDraw,
                         ::testing::Values(DrawCase{0, "A"}, DrawCase{1, "C"}, DrawCase{2, "C"}, DrawCase{3, "C"}));

TEST(WeightedRandomizer, UpdateKeepsPlaceAndRecomputesTotals) {
  WeightedRandomizer<std::string> r(0, 0);  // capacity only: growing past it is fine
  r.AddOrUpdateValue("A", 1);
  r.AddOrUpdateValue("B", 2);
  // Replaces A's weight of 1 in place, which also moves B's total from 3 to 7 although B's own
  // weight is still 2.
  r.AddOrUpdateValue("A", 5);
  ASSERT_EQ(r.ElementList().size(), 2u);
  EXPECT_EQ(r.ElementList()[0].Value(), "A");
  EXPECT_EQ(RunningTotals(r), (std::vector<float>{5, 7}));
  EXPECT_EQ(r.GetWeight("A"), 5);
  EXPECT_EQ(r.GetWeight("B"), 2);
  EXPECT_EQ(r.GetWeight("absent"), 0);

  // The two sides of the boundary at A's total: 4 is below 5 and gives A, while 5 is not and falls
  // through to B, whose total is 7.
  Scripted s({4, 5});
  EXPECT_EQ(r.GetRandom(), "A");
  EXPECT_EQ(r.GetRandom(), "B");
  EXPECT_EQ(s.source->asked[1].max, 7);
}

TEST(WeightedRandomizer, NothingToChooseGivesTheDefault) {
  Scripted s({0});
  WeightedRandomizer<std::string> empty(4, 0);
  EXPECT_EQ(empty.GetRandom(), "");

  WeightedRandomizer<std::string> zeros(4, 0);
  zeros.AddOrUpdateValue("A", 0);
  zeros.AddOrUpdateValue("B", 0);
  // Both running totals are 0, so no draw from 0 upwards is below either, and the result matches
  // that of an empty list.
  EXPECT_EQ(zeros.GetRandom(), "");
}

TEST(WeightedRandomizer, ClearKeepsTheOldTotalUntilTheNextAdd) {
  WeightedRandomizer<std::string> r(4, 0);
  r.AddOrUpdateValue("A", 1);
  r.AddOrUpdateValue("C", 3);
  r.ClearElementList();
  EXPECT_TRUE(r.ElementList().empty());

  Scripted s({2, 1});
  // The draw is still bounded by the old sum of 4, but no entry is left to match it.
  EXPECT_EQ(r.GetRandom(), "");
  EXPECT_EQ(s.source->asked[0].max, 4) << "the total still holds the old sum";

  r.AddOrUpdateValue("D", 2);
  EXPECT_EQ(r.GetRandom(), "D");
  EXPECT_EQ(s.source->asked[1].max, 2) << "the total is recomputed from the remaining entries";
}

TEST(WeightedRandomizer, OnlyANonZeroConstructorSeedReseedsTheSharedGenerator) {
  // Installed before the randomizers are built, so that a seed passed on by a constructor is
  // recorded here.
  Scripted s({});
  WeightedRandomizer<int> unseeded(2, 0);
  EXPECT_TRUE(s.source->seeds.empty());
  WeightedRandomizer<int> seeded(2, 42);
  EXPECT_EQ(s.source->seeds, (std::vector<std::uint32_t>{42}));
  seeded.SetSeed(7);
  EXPECT_EQ(s.source->seeds, (std::vector<std::uint32_t>{42}));
}

TEST(WeightedRandomizer, NegativeCapacityIsRefused) {
  Scripted s({});
  // The seed is non-zero on purpose: had the constructor seeded before checking the capacity, 5
  // would be in the recorded seeds.
  EXPECT_THROW(WeightedRandomizer<int>(-1, 5), std::out_of_range);
  EXPECT_TRUE(s.source->seeds.empty()) << "nothing happens before the capacity is checked";
}

TEST(WeightedRandomizer, AbsentValuesCompareEqualToEachOtherOnly) {
  WeightedRandomizer<std::optional<std::string>> r(4, 0);
  r.AddOrUpdateValue(std::nullopt, 2);
  r.AddOrUpdateValue(std::string("x"), 3);
  // Matches the first entry and replaces its weight of 2, so the list stays at two entries.
  r.AddOrUpdateValue(std::nullopt, 4);
  ASSERT_EQ(r.ElementList().size(), 2u);
  EXPECT_EQ(r.GetWeight(std::nullopt), 4);
  EXPECT_EQ(r.GetWeight(std::string("x")), 3);
  EXPECT_EQ(r.GetWeight(std::string("y")), 0);
}

TEST(WeightedRandomizer, RunningTotalThatWouldOverflowIsRefusedUnchanged) {
  WeightedRandomizer<int> r(4, 0);
  r.AddOrUpdateValue(1, 2'000'000'000);
  // The sum is now 2,100,000,000, which still fits a 32-bit int (at most 2,147,483,647); another
  // 100,000,000 would not.
  r.AddOrUpdateValue(2, 100'000'000);
  EXPECT_THROW(r.AddOrUpdateValue(3, 100'000'000), std::overflow_error);
  // The update path has the same limit: raising entry 2 to 200,000,000 would make the sum
  // 2,200,000,000.
  EXPECT_THROW(r.AddOrUpdateValue(2, 200'000'000), std::overflow_error);
  ASSERT_EQ(r.ElementList().size(), 2u);
  EXPECT_EQ(r.GetWeight(2), 100'000'000);

  // Lies between entry 1's total of 2,000,000,000 and entry 2's of 2,100,000,000, so it selects 2
  // only if both totals survived the refused calls.
  Scripted s({2'050'000'000});
  EXPECT_EQ(r.GetRandom(), 2);
  EXPECT_EQ(s.source->asked[0].max, 2'100'000'000) << "the total was left as it was";

  // Updating the big entry down makes room again.
  r.AddOrUpdateValue(1, 1);
  // The same call that was refused above now fits, as the weights add up to 200,000,001.
  r.AddOrUpdateValue(3, 100'000'000);
  EXPECT_EQ(r.ElementList().size(), 3u);
}
