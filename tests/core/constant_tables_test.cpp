// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/utils/auto_referencer.h"
#include "core/utils/color_utils.h"
#include "core/utils/pair.h"
#include "core/utils/pair_int_long.h"
#include "core/utils/vector2_utils.h"
#include "core/utils/vector3_utils.h"
#include "core/utils/wait_utils.h"
#include "platform/frame.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;
using namespace Korvane::Core::Runtime::Utils;

namespace {

// Checks the shared constants and small value helpers of the core utilities: colours, vector
// helpers, coroutine waits, pairs and the self-typed component base. Colours are compared by bit
// pattern, so a value that is merely close, or a zero of the wrong sign, fails. The wait tests
// step the engine's frame loop by hand and note when a coroutine resumes. Scene and clock are
// process-wide, so tests that build objects clear the scene at both ends.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(ColorUtilsTest, ColoursAreTheFloatsOfTheirDecimals) {
  struct Case {
    const char* name;
    ColorRGBA colour;
    const char* decimals[4];
  };
  // The decimals stay strings so that strtof rounds each one straight to the nearest float, the
  // value the constant must hold exactly.
  const Case cases[] = {
      {"Yellow", ColorUtils::Yellow, {"1", "0.92156863", "0.015686275", "1"}},
      {"Orange", ColorUtils::Orange, {"1", "0.752941", "0", "1"}},
      {"UIBg", ColorUtils::UIBg, {"0", "0", "0", "0.8"}},
      {"TextGreen", ColorUtils::TextGreen, {"0.427451", "0.6980392", "0.1568628", "1"}},
      {"ColorRainStart", ColorUtils::ColorRainStart, {"0.1764706", "0.75686276", "0.7019608", "0.30588236"}},
      {"CloudNight", ColorUtils::CloudNight, {"0.31764707", "0.44313726", "0.7294118", "1"}},
      {"OrangeLucky", ColorUtils::OrangeLucky, {"1", "0.54901963", "0.007843138", "1"}},
      {"BgLoseXGoldItem", ColorUtils::BgLoseXGoldItem, {"0.3372549", "0.36078432", "0.41960785", "1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const float channels[4] = {k.colour.r, k.colour.g, k.colour.b, k.colour.a};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Bits(channels[i]), Bits(std::strtof(k.decimals[i], nullptr))) << i;
  }
  EXPECT_EQ(ColorUtils::Red, ColorUtils::RedLucky);
  EXPECT_EQ(ColorUtils::CloudLock, ColorUtils::CloudButFloor);
}

TEST(Vector3UtilsTest, FastDistanceAndFastLerp) {
  EXPECT_EQ(Vector3Utils::FastDistance({0, 0, 0}, {3, 4, 0}), 5.0f);
  EXPECT_EQ(Vector3Utils::FastDistance({1, 2, 3}, {1, 2, 3}), 0.0f);
  EXPECT_EQ(Vector3Utils::FastDistance({-1, -1, -1}, {1, 1, 1}), std::sqrt(12.0f));

  struct Case {
    float percent;
    Vec3 expected;
  };
  const Vec3 start{0, 0, 0};
  const Vec3 end{10, 20, 30};
  // The percentage is not clamped: 1.5 overshoots to 10 * 1.5 = 15 in x, and -0.5 goes back past
  // the start to -5.
  const Case cases[] = {{0.5f, {5, 10, 15}}, {1.5f, {15, 30, 45}}, {-0.5f, {-5, -10, -15}}, {0, start}, {1, end}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.percent);
    // Starts with values no case expects, so a component left unwritten shows up.
    Vec3 result{7, 7, 7};
    Vector3Utils::FastLerp(start, end, k.percent, result);
    EXPECT_EQ(result, k.expected);
  }
}

// The output may be the same object as the start or the end: x goes from 1 to 1 + (3 - 1) * 0.5 =
// 2, as it would with a separate result.
TEST(Vector3UtilsTest, FastLerpMayWriteIntoItsOwnArguments) {
  Vec3 a{1, 2, 3};
  Vector3Utils::FastLerp(a, {3, 6, 9}, 0.5f, a);
  EXPECT_EQ(a, (Vec3{2, 4, 6}));
  Vec3 b{10, 20, 30};
  Vector3Utils::FastLerp({0, 0, 0}, b, 0.5f, b);
  EXPECT_EQ(b, (Vec3{5, 10, 15}));
  // Scale-like entries keep z at 1; Two and Three are One scaled.
  EXPECT_EQ(Vector3Utils::OneP25, (Vec3{1.25f, 1.25f, 1}));
  EXPECT_EQ(Vector3Utils::Two, Vector3Utils::One * 2);
  EXPECT_EQ(Vector3Utils::Three, Vector3Utils::One * 3);
  EXPECT_EQ(Vector2Utils::Zero, (Vec2{0, 0}));
}

class WaitUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
  }
  void TearDown() override {
    // Zero means no hook was added. The hook captures a local of the test body, so it must be gone
    // before another frame runs.
    if (hook_) Frame::RemoveHook(hook_);
    Scene::Clear();
  }
  int hook_ = 0;
};

class Host : public Component {
  ENGINE_COMPONENT(Host)
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST_F(WaitUtilsTest, WaitsLastTheirSecondsOfGameTime) {
  struct Case {
    const char* name;
    // A reference, so the coroutine awaits the shared constant itself.
    const WaitForSeconds& wait;
    double seconds;
  };
  const Case cases[] = {
      {"Wait0Sec", WaitUtils::Wait0Sec, 0},          {"Text", WaitUtils::Text, 0.08},
      {"Wait0p1Sec", WaitUtils::Wait0p1Sec, 0.1},    {"Wait0p66Sec", WaitUtils::Wait0p66Sec, 0.667},
      {"Wait0p8Sec", WaitUtils::Wait0p8Sec, 0.8},    {"Wait1p3Sec", WaitUtils::Wait1p3Sec, 1.333},
      {"Wait1p533Sec", WaitUtils::Wait1p533Sec, 1.533}, {"Wait2Secs", WaitUtils::Wait2Secs, 2},
      {"Wait4p65Secs", WaitUtils::Wait4p65Secs, 4.65},
  };
  constexpr double kFrame = 1.0 / 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene::Clear();
    Time::Reset();
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    // Negative until the coroutine resumes. The loop allows 400 frames, about 6.7 s, which covers
    // the longest wait of 4.65 s; a wait that never ends leaves -1 and fails the lower bound.
    double resumedAt = -1;
    // The coroutine reads its captures through this closure, so the closure needs a name and must
    // outlive the last resume.
    auto wait = [&]() -> Routine {
      co_await k.wait;
      resumedAt = Time::timeAsDouble();
    };
    host->StartCoroutine(wait());
    for (int f = 0; f < 400 && resumedAt < 0; ++f) Frame::Run(1.0f / 60);
    // The first frame whose time has reached the wait's length.
    EXPECT_GE(resumedAt, k.seconds - 1e-5);
    // One frame earlier must have been too soon. For 0.08 s, 5/60 = 0.0833 passes, 4/60 = 0.0667
    // fails the check above and 6/60 = 0.1 fails this one.
    EXPECT_LT(resumedAt - kFrame, k.seconds - 1e-5);
  }
}

TEST_F(WaitUtilsTest, WaitForFrameResumesAtTheEndOfTheSameFrame) {
  std::vector<std::string> order;
  hook_ = Frame::AddHook(FramePhase::Animate, [&](float) { order.push_back("animate " + std::to_string(Time::frameCount())); });
  auto* host = GameObject::Create("Host")->AddComponent<Host>();
  auto wait = [&]() -> Routine {
    order.push_back("wait " + std::to_string(Time::frameCount()));
    co_await WaitUtils::WaitForFrame;
    order.push_back("resumed " + std::to_string(Time::frameCount()));
  };
  host->onUpdate = [&] {
    // StartCoroutine runs the body up to its first co_await at once, which is why "wait 2" comes
    // before that frame's Animate hook and "resumed 2" after it.
    if (Time::frameCount() == 2) host->StartCoroutine(wait());
  };
  for (int f = 0; f < 3; ++f) Frame::Run(1.0f / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"animate 1", "wait 2", "animate 2", "resumed 2", "animate 3"}));
}

TEST(PairTest, HoldsKeyAndValue) {
  const PairIntLong empty;
  EXPECT_EQ(empty.Key(), 0);
  EXPECT_EQ(empty.Value(), 0);
  // Too large for 32 bits, so a narrowed value would not compare equal.
  const PairIntLong big(3, 5000000000);
  EXPECT_EQ(big.Key(), 3);
  EXPECT_EQ(big.Value(), 5000000000);

  Pair<std::string, std::vector<int>> named;
  EXPECT_EQ(named.Key(), "");
  EXPECT_TRUE(named.Value().empty());
  named.Key("gold");
  named.Value({1, 2});
  EXPECT_EQ(named.Key(), "gold");
  EXPECT_EQ(named.Value(), (std::vector<int>{1, 2}));
}

class Referenced : public AutoReferencer<Referenced> {
  ENGINE_COMPONENT(Referenced)
 public:
  int value = 0;
};

TEST(AutoReferencerTest, ASubclassIsAnOrdinaryClonableComponent) {
  Scene::Clear();
  GameObject* go = GameObject::Create("Holder");
  // Differs from the default 0, so a copy holding a freshly made component would fail.
  go->AddComponent<Referenced>()->value = 4;
  GameObject* copy = Instantiate(go);
  ASSERT_NE(copy->GetComponent<Referenced>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Referenced>()->value, 4);
  Scene::Clear();
}

}  // namespace
