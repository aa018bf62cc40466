// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/random/game_helper.h"
#include "platform/random.h"

using Engine::ScopedRandomSource;
using Engine::ScriptedRandom;
using Korvane::Core::Runtime::Utils::GameHelper;

namespace {

// Puts scripted draws in place of the random source while it lives. The guard takes ownership; the
// raw pointer stays behind so a test can read which ranges were asked for.
struct Scripted {
  explicit Scripted(std::vector<int> values)
      : source(new ScriptedRandom(std::move(values))), guard(std::unique_ptr<ScriptedRandom>(source)) {}
  // Must stay declared before guard: members are initialised in declaration order, and guard wraps
  // this pointer.
  ScriptedRandom* source;
  ScopedRandomSource guard;
};

using Strings = std::vector<std::string>;

}  // namespace

namespace sample {
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
// Both conversions sit in Point's own namespace because the JSON library finds them by
// argument-dependent lookup.
void to_json(Engine::Json& j, const Point& p) { j = Engine::Json{{"x", p.x}, {"y", p.y}}; }
void from_json(const Engine::Json& j, Point& p) {
  j.at("x").get_to(p.x);
  j.at("y").get_to(p.y);
}
}  // namespace sample

TEST(GameHelperMix, EveryPositionDrawsFromTheWholeList) {
  Scripted s({2, 2, 0});
  Strings words{"a", "b", "c"};
  Strings& out = GameHelper::MixStringList(words);
  // The returned reference is the argument itself, so the list is mixed in place and not copied.
  EXPECT_EQ(&out, &words);
  // i=0 <-> 2: c b a; i=1 <-> 2: c a b; i=2 <-> 0: b a c.
  EXPECT_EQ(words, (Strings{"b", "a", "c"}));
  // Three elements take three draws, the last position included, and each asks for the full range
  // 0 to 3 with 3 excluded. Narrowing the range as the index moves on would change the results for
  // a given script.
  ASSERT_EQ(s.source->asked.size(), 3u);
  for (const auto& a : s.source->asked) {
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 3);
  }
}

TEST(GameHelperMix, AnyElementTypeMixesTheSameWay) {
  Scripted s({1, 0});
  std::vector<int> v{7, 8};
  EXPECT_EQ(&GameHelper::MixElementList(v), &v);
  // Draw 1 at i=0 gives 8 7, then draw 0 at i=1 swaps them back to 7 8.
  EXPECT_EQ(v, (std::vector<int>{7, 8}));  // swapped twice
  EXPECT_EQ(s.source->asked.size(), 2u);

  std::vector<int> none;
  GameHelper::MixElementList(none);
  // An empty list asks for no number, so the count is still the 2 from before.
  EXPECT_EQ(s.source->asked.size(), 2u);
}

TEST(GameHelperPairing, PairsMixedPrefixesWithMixedSuffixes) {
  // Prefixes mix with draws 1, 1 (a b -> b a -> b a), suffixes with 2, 1, 2 (x y z -> z y x).
  Scripted s({1, 1, 2, 1, 2});
  Strings prefix{"a", "b"};
  Strings suffixes{"x", "y", "z"};
  // Prefixes are mixed first, so they use up the first two draws and the suffixes the other three.
  // Pairs are then joined by index with a space, one for each prefix.
  const Strings pairs = GameHelper::MixTwoListString(prefix, suffixes);
  EXPECT_EQ(pairs, (Strings{"b z", "a y"}));
  EXPECT_EQ(prefix, (Strings{"b", "a"})) << "the arguments stay mixed";
  EXPECT_EQ(suffixes, (Strings{"z", "y", "x"})) << "the surplus suffix is left over";
  EXPECT_EQ(s.source->asked.size(), 5u);
}

TEST(GameHelperPairing, TooFewSuffixesFailBeforeMixingAnything) {
  Scripted s({1});
  Strings prefix{"a", "b", "c"};
  Strings suffixes{"x", "y"};
  // The sizes are compared before the first draw. That is why both lists keep their order and the
  // scripted value is never asked for.
  EXPECT_THROW(GameHelper::MixTwoListString(prefix, suffixes), std::out_of_range);
  EXPECT_EQ(prefix, (Strings{"a", "b", "c"}));
  EXPECT_EQ(suffixes, (Strings{"x", "y"}));
  EXPECT_TRUE(s.source->asked.empty());

  Strings noPrefix;
  // Having no prefixes is not an error, even with suffixes left over; the result is simply empty.
  EXPECT_TRUE(GameHelper::MixTwoListString(noPrefix, suffixes).empty());
}

struct RemapCase {
  float value, from1, to1, from2, to2, expected;
};

class GameHelperRemap : public ::testing::TestWithParam<RemapCase> {};

TEST_P(GameHelperRemap, MapsLinearlyWithoutClamping) {
  const RemapCase& c = GetParam();
  // The value's share of the first range is applied to the second: 15 in 0..10 is 1.5, and 100 +
  // 1.5 * 100 = 250, beyond the upper end.
  EXPECT_FLOAT_EQ(GameHelper::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.expected);
}

// Besides inside and outside values, the list covers a reversed target, where 2 of 0..10 mapped
// onto 1..0 gives 1 - 0.2 = 0.8, and a source range that doesn't start at 0.
INSTANTIATE_TEST_SUITE_P(Cases, GameHelperRemap,
                         ::testing::Values(RemapCase{5, 0, 10, 100, 200, 150}, RemapCase{15, 0, 10, 100, 200, 250},
                                           RemapCase{-5, 0, 10, 100, 200, 50}, RemapCase{2, 0, 10, 1, 0, 0.8f},
                                           RemapCase{3, 2, 4, -1, 1, 0}));

struct TrimCase {
  const char* source;
  const char* value;
  const char* expected;
};

class GameHelperTrimEnd : public ::testing::TestWithParam<TrimCase> {};

TEST_P(GameHelperTrimEnd, RemovesOneTrailingOccurrence) {
  EXPECT_EQ(GameHelper::TrimEnd(GetParam().source, GetParam().value), GetParam().expected);
}

// The match counts only at the very end and is removed once: "abab" keeps its first "ab", and
// "x.txt.bak" stays whole because ".txt" is in the middle.
INSTANTIATE_TEST_SUITE_P(Cases, GameHelperTrimEnd,
                         ::testing::Values(TrimCase{"file.txt", ".txt", "file"}, TrimCase{"file.txt", ".png", "file.txt"},
                                           TrimCase{"abab", "ab", "ab"}, TrimCase{"ab", "ab", ""},
                                           TrimCase{"", "x", ""}, TrimCase{"x.txt.bak", ".txt", "x.txt.bak"},
                                           TrimCase{"aaa", "aa", "a"}));

TEST(GameHelperTrimEndErrors, EmptyValueIsRefused) {
  // Every text ends with the empty string, so such a value could never remove anything; it is
  // refused instead of ignored.
  EXPECT_THROW(GameHelper::TrimEnd("abc", ""), std::invalid_argument);
}

TEST(GameHelperJson, WritesItemsCompactOrPretty) {
  EXPECT_EQ(GameHelper::ToJson(std::vector<int>{1, 2, 3}), R"({"Items":[1,2,3]})");
  EXPECT_EQ(GameHelper::ToJson(std::vector<int>{}), R"({"Items":[]})");
  EXPECT_EQ(GameHelper::ToJson(Strings{"a b"}, false), R"({"Items":["a b"]})");
  // Pretty output indents by four spaces per level, while the default and an explicit false both
  // give the compact form.
  EXPECT_EQ(GameHelper::ToJson(std::vector<int>{1, 2}, true), "{\n    \"Items\": [\n        1,\n        2\n    ]\n}");
}

TEST(GameHelperJson, ReadsBackWhatItWrites) {
  const std::vector<sample::Point> points{{1, 2}, {-3, 4}};
  const std::string text = GameHelper::ToJson(points);
  EXPECT_EQ(text, R"({"Items":[{"x":1,"y":2},{"x":-3,"y":4}]})");
  EXPECT_EQ(GameHelper::FromJson<sample::Point>(text), points);
  // Pretty text reads back the same as compact text, and an empty string survives as an item of
  // its own.
  EXPECT_EQ(GameHelper::FromJson<std::string>(GameHelper::ToJson(Strings{"q", ""}, true)), (Strings{"q", ""}));

  const auto empty = GameHelper::FromJson<int>(GameHelper::ToJson(std::vector<int>{}));
  // An empty Items array must come back as a present but empty list, because nullopt is kept for
  // text without usable items.
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(GameHelperJson, EmptyTextIsAnEmptyListAndNoItemsIsNothing) {
  // Empty text counts as an empty list, whereas a valid object whose Items is absent or null gives
  // nullopt. Callers can tell the two apart only through has_value.
  const auto fromEmpty = GameHelper::FromJson<int>("");
  ASSERT_TRUE(fromEmpty.has_value());
  EXPECT_TRUE(fromEmpty->empty());

  EXPECT_EQ(GameHelper::FromJson<int>("{}"), std::nullopt);
  EXPECT_EQ(GameHelper::FromJson<int>(R"({"Other":[1]})"), std::nullopt);
  EXPECT_EQ(GameHelper::FromJson<int>(R"({"Items":null})"), std::nullopt);
}

TEST(GameHelperJson, MalformedTextIsAnArgumentError) {
  // Covers text that doesn't parse, a top level that isn't an object, an item of the wrong type
  // and Items that is no array. A single space is malformed too, unlike the empty text. Each case
  // reaches the caller as the same exception type.
  for (const char* bad : {"not json", "[1,2]", R"({"Items":["a"]})", R"({"Items":5})", " "}) {
    EXPECT_THROW(GameHelper::FromJson<int>(bad), std::invalid_argument) << bad;
  }
}
