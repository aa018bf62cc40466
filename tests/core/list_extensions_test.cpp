// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/random/ilist_extensions.h"
#include "platform/random.h"

using Engine::ScopedRandomSource;
using Engine::ScriptedRandom;
using Korvane::Core::Runtime::Extensions::IListExtensions;

namespace {

struct Scripted {
  explicit Scripted(std::vector<int> values)
      : source(new ScriptedRandom(std::move(values))), guard(std::unique_ptr<ScriptedRandom>(source)) {}
  // Initialised before guard, which takes ownership of the same object; swapping the two
  // declarations would hand guard an unset pointer.
  ScriptedRandom* source;
  ScopedRandomSource guard;

  // Turns the recorded requests into plain pairs, so a whole sequence of ranges can be compared in
  // one expectation.
  std::vector<std::pair<int, int>> Asked() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& a : source->asked) out.emplace_back(a.min, a.max);
    return out;
  }
};

using Ranges = std::vector<std::pair<int, int>>;
using Ints = std::vector<int>;

}  // namespace

TEST(ListShuffle, TwoElementsMakeExactlyOneDraw) {
  for (int r : {0, 1}) {
    Scripted s({r});
    Ints v{10, 20};
    IListExtensions::Shuffle(v);
    // Draw 0 swaps the first element with itself and draw 1 swaps the two. The last position has
    // nothing left to choose from, so it makes no draw.
    EXPECT_EQ(v, r == 0 ? (Ints{10, 20}) : (Ints{20, 10}));
    EXPECT_EQ(s.Asked(), (Ranges{{0, 2}}));
  }
}

TEST(ListShuffle, DrawsFromTheRemainingTailEachStep) {
  Scripted s({3, 1, 3});
  Ints v{0, 1, 2, 3};
  IListExtensions::Shuffle(v);
  // i=0 swaps with 3, i=1 with itself, i=2 with 3.
  EXPECT_EQ(v, (Ints{3, 1, 0, 2}));
  // The lower bound moves up with the index, so positions already settled are not touched again.
  // Four elements need three draws.
  EXPECT_EQ(s.Asked(), (Ranges{{0, 4}, {1, 4}, {2, 4}}));
}

TEST(ListShuffle, ShortListsDrawNothing) {
  Scripted s({0});
  Ints none;
  Ints one{5};
  IListExtensions::Shuffle(none);
  // With fewer than two elements there is nothing to choose, so the scripted value must remain
  // unused.
  IListExtensions::Shuffle(one);
  EXPECT_EQ(one, (Ints{5}));
  EXPECT_TRUE(s.source->asked.empty());
}

// Each of the 6 orders of 3 elements comes out about equally often with the real generator; a
// shuffle drawing from the whole list at every step would favour some orders by more than 10%.
TEST(ListShuffle, EveryOrderIsAboutEquallyLikely) {
  // With null in place of a scripted source the real generator does the drawing. The fixed seed
  // below makes the counts repeat from run to run.
  ScopedRandomSource fresh(nullptr);
  Engine::Random::InitState(2024);
  std::map<Ints, int> seen;
  const int trials = 60000;
  for (int t = 0; t < trials; ++t) {
    Ints v{0, 1, 2};
    IListExtensions::Shuffle(v);
    ++seen[v];
  }
  // Checked first because the loop visits only orders that came up; one that never appeared would
  // otherwise go unnoticed.
  ASSERT_EQ(seen.size(), 6u);
  // The expected count is 10000 and the tolerance 500, or 5%. Drawing from the whole list at each
  // step spreads 27 equal outcomes over 6 orders, 4 or 5 each, giving about 8889 or 11111, both
  // well outside.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, trials / 6, trials / 6 / 20);
}

struct SearchCase {
  const char* name;
  int randomCountMax;
  int acceptValue;  // the condition accepts only this value (-1: nothing)
  // Draws are indexes into the items 100, 101, 102, not the values themselves.
  Ints draws;
  int expected;
  std::size_t drawsMade;
};

class ListRandomSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ListRandomSearch, StopsOnAcceptOrAfterTheMaximumAndReturnsTheLastDrawn) {
  const SearchCase& c = GetParam();
  Scripted s(c.draws);
  const Ints items{100, 101, 102};
  int asked = 0;
  const int got = IListExtensions::GetRandomItemInList(&items, c.randomCountMax, [&](const int& v) {
    // Counting the calls shows that the condition is asked once per draw, the last one included,
    // even when the maximum ends the search.
    ++asked;
    return v == c.acceptValue;
  });
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(s.source->asked.size(), c.drawsMade);
  EXPECT_EQ(static_cast<std::size_t>(asked), c.drawsMade);
  // The upper bound is the number of items and is itself excluded, so a draw is always a valid
  // index.
  for (const auto& a : s.source->asked) EXPECT_EQ(a.max, 3);
}

// In the first case draws 2, 0, 1 give 102, 100, 101; the third try is the limit, so 101 is
// returned although it was refused. The caller can't tell this from an accepted item. A zero or
// negative maximum still makes one draw.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRandomSearch,
    ::testing::Values(SearchCase{"NothingAcceptedThreeTries", 3, -1, {2, 0, 1}, 101, 3},
                      SearchCase{"AcceptedOnSecond", 5, 100, {2, 0, 1}, 100, 2},
                      SearchCase{"ZeroMaxStillDrawsOnce", 0, -1, {2}, 102, 1},
                      SearchCase{"NegativeMaxStillDrawsOnce", -4, -1, {1}, 101, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListRandomSearchErrors, MissingOrEmptyListGivesDefaultWithoutDrawing) {
  Scripted s({0});
  const Ints empty;
  auto any = [](const int&) { return true; };
  // The element type is spelled out because it can't be deduced from nullptr. The result is the
  // type's default, 0, which looks the same as a real item of 0.
  EXPECT_EQ(IListExtensions::GetRandomItemInList<int>(nullptr, 3, any), 0);
  EXPECT_EQ(IListExtensions::GetRandomItemInList(&empty, 3, any), 0);
  EXPECT_TRUE(s.source->asked.empty());

  const Ints items{1};
  // A missing condition is an error, whereas a missing or empty list quietly gives the default.
  EXPECT_THROW(IListExtensions::GetRandomItemInList(&items, 3, nullptr), std::invalid_argument);
}

TEST(ListAddRange, AppendsEverythingInOrderWithoutATest) {
  Ints list{1};
  const Ints added{1, 2};
  // Despite the name nothing is compared here: the 1 already in the list is added again.
  IListExtensions::AddRangeNoDuplicate(&list, &added);
  EXPECT_EQ(list, (Ints{1, 1, 2}));

  // Source and target are the same list, so it grows while being read. The end has to be fixed
  // beforehand, and no iterator may be used after growth has invalidated it.
  IListExtensions::AddRangeNoDuplicate(&list, &list);
  EXPECT_EQ(list, (Ints{1, 1, 2, 1, 1, 2})) << "a list added to itself doubles";
}

TEST(ListAddRange, SecondFormSkipsValuesAlreadyThereAsTheListGrows) {
  Ints list{1};
  const Ints added{1, 2, 2, 3};
  // Each value is looked up in the list as it stands at that moment: 1 is there already, the first
  // 2 is added, the second 2 then finds it, and 3 is added.
  IListExtensions::AddRangeNoDuplicate2(&list, &added);
  EXPECT_EQ(list, (Ints{1, 2, 3}));

  IListExtensions::AddRangeNoDuplicate2(&list, &list);
  EXPECT_EQ(list, (Ints{1, 2, 3}));
}

TEST(ListAddRange, MissingListIsAnArgumentErrorAndChangesNothing) {
  Ints list{1};
  const Ints added{2};
  EXPECT_THROW(IListExtensions::AddRangeNoDuplicate<int>(nullptr, &added), std::invalid_argument);
  EXPECT_THROW(IListExtensions::AddRangeNoDuplicate<int>(&list, nullptr), std::invalid_argument);
  EXPECT_THROW(IListExtensions::AddRangeNoDuplicate2<int>(nullptr, &added), std::invalid_argument);
  EXPECT_THROW(IListExtensions::AddRangeNoDuplicate2<int>(&list, nullptr), std::invalid_argument);
  // Neither form may touch the valid list when the other one is missing.
  EXPECT_EQ(list, (Ints{1}));
}

struct WindowCase {
  const char* name;
  Ints start;
  int maximum;
  bool isAddList;
  int value;
  Ints expected;
};

class ListRecentWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ListRecentWindow, DropsOneOldestValueAtTheMaximum) {
  const WindowCase& c = GetParam();
  Ints list = c.start;
  // At or above the maximum the first value is dropped, then the new one is appended. With
  // isAddList false the call does nothing.
  IListExtensions::AddValueToList(&list, c.maximum, c.isAddList, c.value);
  EXPECT_EQ(list, c.expected);
}

// One value at most leaves per call, so an overfull list doesn't shrink back: five values with
// maximum 3 lose the 1, gain the 9 and are still five. With maximum 0, {5} is already full, so 5
// makes way for 7. Not adding also skips the check of the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRecentWindow,
    ::testing::Values(WindowCase{"FullDropsOldest", {1, 2, 3}, 3, true, 4, {2, 3, 4}},
                      WindowCase{"NotAddingLeavesList", {1, 2, 3}, 3, false, 4, {1, 2, 3}},
                      WindowCase{"BelowMaximumGrows", {1, 2}, 3, true, 4, {1, 2, 4}},
                      WindowCase{"OverfullDropsOnlyOne", {1, 2, 3, 4, 5}, 3, true, 9, {2, 3, 4, 5, 9}},
                      WindowCase{"EmptyWithMaximumOne", {}, 1, true, 7, {7}},
                      WindowCase{"ZeroMaximumOnNonEmptyReplacesFirst", {5}, 0, true, 7, {7}},
                      WindowCase{"NotAddingIgnoresBadMaximum", {}, 0, false, 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListRecentWindowErrors, NonPositiveMaximumOnEmptyListFailsBeforeChanging) {
  // An empty list already counts as full at these maximums, yet it has no oldest value to drop.
  // The call must throw before it appends.
  for (int maximum : {0, -1}) {
    Ints list;
    EXPECT_THROW(IListExtensions::AddValueToList(&list, maximum, true, 7), std::out_of_range) << maximum;
    EXPECT_TRUE(list.empty());
  }
  // A null list is ignored, even together with a maximum that would fail on an empty list.
  EXPECT_NO_THROW(IListExtensions::AddValueToList(nullptr, 0, true, 7));
}

TEST(ListIsNullOrEmpty, MissingAndEmptyAreBothEmpty) {
  const Ints empty;
  const Ints one{1};
  // Null is tested before the size, so a missing list is a normal input here and not an error.
  EXPECT_TRUE(IListExtensions::IsNullOrEmpty<int>(nullptr));
  EXPECT_TRUE(IListExtensions::IsNullOrEmpty(&empty));
  EXPECT_FALSE(IListExtensions::IsNullOrEmpty(&one));
}
