// SPDX-License-Identifier: MIT
#include "platform/curve.h"

#include <gtest/gtest.h>

#include <cmath>

using Engine::AnimationCurve;
using Engine::CurveInterpolation;
using Engine::FloatKeyframe;

namespace {

// Checks curve evaluation at, between and outside the keys, and how the key list is kept. The
// first test runs a table of times over a linear, an eased and a hand-made curve; the second
// covers empty and one-key curves, then adds keys and switches the interpolation mode on the same
// curve.
TEST(AnimationCurveTest, EvaluatesBetweenAndBeyondItsKeys) {
  const AnimationCurve linear = AnimationCurve::Linear();
  const AnimationCurve ease = AnimationCurve::EaseInOut();
  // Keys given out of order, with a repeated time whose last value wins.
  const AnimationCurve bumpy({{1, 0}, {0, 0}, {0.5f, 3}, {0.5f, 2}});
  struct Case {
    const char* name;
    const AnimationCurve& curve;
    float time;
    float value;
  };
  const Case cases[] = {
      {"linear middle", linear, 0.25f, 0.25f},
      {"linear before", linear, -1, 0},
      {"linear after", linear, 2, 1},
      {"ease start", ease, 0, 0},
      {"ease quarter", ease, 0.25f, 0.15625f},
      {"ease middle", ease, 0.5f, 0.5f},
      {"ease end", ease, 1, 1},
      {"bump rise", bumpy, 0.25f, 1},
      {"bump top", bumpy, 0.5f, 2},
      {"bump fall", bumpy, 0.75f, 1},
      {"nan time", linear, std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.curve.Evaluate(c.time), c.value);
  }
  // The keys are stored sorted by time, with a single entry left for 0.5.
  EXPECT_EQ(bumpy.keys(), (std::vector<FloatKeyframe>{{0, 0}, {0.5f, 2}, {1, 0}}));
}

TEST(AnimationCurveTest, FewKeys) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ(AnimationCurve::Constant(0.7f).Evaluate(-3), 0.7f);
  EXPECT_EQ(AnimationCurve::Constant(0.7f).Evaluate(3), 0.7f);

  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  // AddKey returns the key's index in time order, so the earlier time takes index 0 and moves the
  // first key to 1.
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(1, 20), 1);  // replaces
  EXPECT_EQ(c.keys().size(), 2u);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 10);
  c.interpolation(CurveInterpolation::Smooth);
  // The eased weight at a quarter, scaled by the rise from 0 to 20, gives 3.125.
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 20 * 0.15625f);
  c.interpolation(CurveInterpolation::Constant);
  // Constant mode holds the earlier key's value right up to the next key.
  EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 0);
}

}  // namespace
