// SPDX-License-Identifier: MIT
// The rule's copy of the engine's rotation steps (puzzle/rules/wheel_angles.h) against the
// engine's own (platform/math.h), bit for bit: the rule hands on a wheel's angle as the
// scene's transform reads it back, so any difference would move the wheels of every board.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/math.h"
#include "puzzle/rules/wheel_angles.h"

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WheelAngles, TheRulesRotationStepsAreTheEnginesToTheBit) {
  std::vector<Rules::Euler> angles;
  // Angles that reach the edges: signed zeros, whole turns, the wrap at 360, large and negative
  // values, the offsets of the rule, the straight-up pole of the x angle.
  const float edges[] = {0.0f, -0.0f, 90.0f, 180.0f, 270.0f, 360.0f, -360.0f, 359.99997f, 720.5f, -37.048f, 1e5f, -1e5f, 89.99f, 90.01f};
  for (float z : edges) {
    angles.push_back({0.0f, 0.0f, z});
    angles.push_back({-0.0f, -0.0f, z});
  }
  for (float x : {0.0f, 15.0f, 89.5f, 90.0f, 270.0f})
    for (float y : {0.0f, -0.0f, 30.0f, 200.0f})
      for (float z : edges) angles.push_back({x, y, z});
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> any(-1000, 1000), flat(0, 360);
  for (int i = 0; i < 20000; ++i) angles.push_back({0, 0, any(rng)});
  for (int i = 0; i < 20000; ++i) angles.push_back({any(rng), any(rng), any(rng)});
  for (int i = 0; i < 5000; ++i) angles.push_back({i % 2 ? 0.0f : -0.0f, 0, flat(rng)});

  int compared = 0;
  for (const Rules::Euler& e : angles) {
    const Engine::Quat engine = Engine::Quat::Euler(e.x, e.y, e.z);
    const Rules::WheelRotation rule = Rules::FromEuler(e);
    ASSERT_TRUE(SameBits(engine.x, rule.x) && SameBits(engine.y, rule.y) && SameBits(engine.z, rule.z) && SameBits(engine.w, rule.w))
        << "Euler(" << e.x << ", " << e.y << ", " << e.z << ")";
    const Engine::Vec3 back = engine.EulerAngles();
    const Rules::Euler ruleBack = Rules::ToEuler(rule);
    ASSERT_TRUE(SameBits(back.x, ruleBack.x) && SameBits(back.y, ruleBack.y) && SameBits(back.z, ruleBack.z))
        << "EulerAngles of Euler(" << e.x << ", " << e.y << ", " << e.z << ")";
    const Rules::Euler twice = Rules::ReadBack(ruleBack);
    const Engine::Vec3 engineTwice = Engine::Quat::Euler(back).EulerAngles();
    ASSERT_TRUE(SameBits(engineTwice.z, twice.z));
    ++compared;
  }
  EXPECT_GT(compared, 45000);
}

}  // namespace
