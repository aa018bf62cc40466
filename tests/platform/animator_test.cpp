// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/animator.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;

namespace {
constexpr float kDt = 1.0f / 60;

void RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame::Run(kDt);
}

// The path leads from the animated object down to the child by name, and an empty path means the
// object itself. Keys are pairs of time in seconds and value.
TransformCurve Curve(std::string path, TransformProperty property, std::vector<Keyframe> keys) {
  TransformCurve c;
  c.path = std::move(path);
  c.property = property;
  c.keys = std::move(keys);
  return c;
}

// A figure with an arm and a hand, and a controller with an idle pose, a one-second stuck move
// (then holding), a looping wave, and a bow that returns to idle by itself.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    figure = GameObject::Create("prince");
    arm = GameObject::Create("Arm")->transform();
    arm->SetParent(figure->transform(), false);
    hand = GameObject::Create("Hand")->transform();
    hand->SetParent(arm, false);

    // A single key at the origin, so entering Idle also puts the arm back after another clip has
    // moved it.
    auto idle = std::make_shared<AnimationClip>();
    idle->curves = {Curve("Arm", TransformProperty::LocalPosition, {{0, {0, 0, 0}}})};
    auto stuck = std::make_shared<AnimationClip>();
    stuck->length = 1.0f;
    stuck->curves = {Curve("Arm", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {1, 0, 0}}}),
                     Curve("Arm/Hand", TransformProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {0, 0, 90}}})};
    auto wave = std::make_shared<AnimationClip>();
    wave->length = 0.5f;
    wave->loop = true;
    wave->curves = {Curve("", TransformProperty::LocalScale, {{0, {1, 1, 1}}, {0.5f, {2, 2, 2}}})};
    auto bow = std::make_shared<AnimationClip>();
    bow->length = 0.25f;

    auto ctrl = std::make_shared<AnimatorController>();
    // The last field of Bow names the state that follows when its clip ends.
    ctrl->states = {{"Idle", idle}, {"Stuck", stuck}, {"Wave", wave}, {"Bow", bow, 1.0f, "Idle"}};
    // Fields are the trigger, the state it must come from (empty for any), the target, and whether
    // the target may restart itself. Bow can thus be reached only from Stuck, and Wave alone may
    // restart.
    ctrl->transitions = {{"Stuck", "", "Stuck"},
                         {"Idle", "", "Idle"},
                         {"Wave", "", "Wave", true},
                         {"Bow", "Stuck", "Bow"}};
    controller = ctrl;
    animator = figure->AddComponent<Animator>();
    animator->runtimeAnimatorController = controller;
  }
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }

  GameObject* figure = nullptr;
  Transform* arm = nullptr;
  Transform* hand = nullptr;
  AnimatorControllerPtr controller;
  Animator* animator = nullptr;
};
}  // namespace

// Hashes with the top bit set come out negative as a signed int. The empty string gives the FNV
// offset basis, 2166136261, which is -2128831035 after subtracting 2^32.
TEST(AnimatorHashTest, StringToHashIsStableFnv1aAndTellsTheTriggersApart) {
  // 32-bit FNV-1a of the bytes, as signed values; computed independently of this code.
  const struct {
    const char* name;
    int hash;
  } cases[] = {
      {"Rotate", -334886358}, {"Stuck", -2112739541}, {"Idle", 1168775091}, {"Kiss", 1154793623}, {"", -2128831035},
  };
  std::set<int> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Animator::StringToHash(c.name), c.hash);
    // The overloads for std::string and C strings must agree, since triggers may be set by hash or
    // by name.
    EXPECT_EQ(Animator::StringToHash(std::string(c.name)), Animator::StringToHash(c.name));
    seen.insert(c.hash);
  }
  EXPECT_EQ(seen.size(), std::size(cases));
  EXPECT_NE(Animator::StringToHash("stuck"), Animator::StringToHash("Stuck"));
}

TEST_F(AnimatorTest, TriggerSwitchesStateAtTheNextStepAndAnimatesChildren) {
  EXPECT_EQ(animator->currentStateName(), "");
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  // Moved off the clip's path, so the check below shows that entering Stuck writes its first key
  // at once.
  arm->localPosition({5, 5, 0});
  animator->SetTrigger(Animator::StringToHash("Stuck"));
  EXPECT_EQ(animator->currentStateName(), "Idle");  // nothing happens before the step
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Stuck");
  EXPECT_EQ(arm->localPosition(), (Vec3{0, 0, 0}));  // entered at its start

  // The entering frame left the time at 0, so 30 more make 0.5 s: halfway to x = 1 and to 90
  // degrees.
  RunFrames(30);
  EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(hand->localEulerAngles().z, 45.0f, 0.05f);
  RunFrames(60);  // past its end: the last pose holds
  EXPECT_NEAR(arm->localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(hand->localEulerAngles().z, 90.0f, 0.05f);
  EXPECT_EQ(animator->currentStateName(), "Stuck");

  animator->SetTrigger("Idle");
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  EXPECT_EQ(arm->localPosition(), (Vec3{0, 0, 0}));
}

// Every case starts in Idle, gets its triggers and runs one frame, so the state afterwards shows
// which trigger was taken.
TEST_F(AnimatorTest, TriggersLastOneStepAndUnknownOnesAreIgnored) {
  RunFrames(1);
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;
    const char* expected;
  };
  // With two triggers set, the one set last decides, whichever transition stands first in the
  // controller. The fourth row therefore ends in Stuck, and Bow does nothing because the state is
  // Idle.
  const Case cases[] = {
      {"unknown trigger", [](Animator& a) { a.SetTrigger("Dance"); }, "Idle"},
      {"reset before the step", [](Animator& a) { a.SetTrigger("Stuck"); a.ResetTrigger("Stuck"); }, "Idle"},
      {"last of two wins", [](Animator& a) { a.SetTrigger("Stuck"); a.SetTrigger("Idle"); }, "Idle"},
      {"first of two in order", [](Animator& a) { a.SetTrigger("Idle"); a.SetTrigger("Stuck"); }, "Stuck"},
      {"from a named state only", [](Animator& a) { a.SetTrigger("Bow"); }, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes back to Idle first, so a case that ended in Stuck does not affect the next one.
    animator->Play("Idle");
    c.act(*animator);
    RunFrames(1);
    EXPECT_EQ(animator->currentStateName(), c.expected);
  }

  // A trigger no transition took is dropped: it does not fire later from another state.
  animator->Play("Idle");
  animator->SetTrigger("Bow");
  RunFrames(1);
  EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("Bow")));
  // Stuck is the state Bow may start from. A trigger left over from Idle would fire here, so
  // staying in Stuck shows that it was dropped.
  animator->Play("Stuck");
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Stuck");
}

TEST_F(AnimatorTest, LoopsRestartsAndFollowUpStates) {
  animator->SetTrigger("Wave");
  RunFrames(1);
  ASSERT_EQ(animator->currentStateName(), "Wave");
  // Taking one 0.5 s loop off 0.75 s leaves 0.25 s, half of the clip, so the scale is midway
  // between 1 and 2.
  RunFrames(45);  // 0.75 s into a looping 0.5 s clip: a quarter of the way again
  EXPECT_NEAR(figure->transform()->localScale().x, 1.5f, 0.01f);

  animator->SetTrigger("Wave");  // may restart itself
  RunFrames(1);
  EXPECT_NEAR(figure->transform()->localScale().x, 1.0f, 1e-5f);
  EXPECT_NEAR(animator->currentStateTime(), 0.0f, 1e-6f);

  animator->SetTrigger("Stuck");
  // One frame enters Stuck and 30 advance it. The frame after the second trigger makes 31 steps; a
  // restart would read 0 instead.
  RunFrames(31);
  animator->SetTrigger("Stuck");  // may not: the move goes on
  RunFrames(1);
  EXPECT_NEAR(animator->currentStateTime(), 31 * kDt, 1e-4f);

  animator->SetTrigger("Bow");
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Bow");
  // 0.25 s is 15 frames of 1/60 s. The extra one keeps the check clear of rounding at the exact
  // end.
  RunFrames(16);  // the 0.25 s bow is over: back to idle by itself
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

// A clip of 10 poses a second holds each pose for 0.1 s (six frames) and then takes the curve's
// value at the step's time: the frames between write the transform's own value back, which
// moves nothing.
TEST(AnimatorStepsTest, AClipWithStepsHoldsEachPoseForItsStep) {
  Scene::Clear();
  Time::Reset();
  GameObject* figure = GameObject::Create("figure");
  auto wave = std::make_shared<AnimationClip>();
  wave->length = 1.0f;
  wave->loop = true;
  wave->steps = 10;
  wave->curves = {Curve("", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {1, {1, 0, 0}}})};
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->states = {{"Wave", wave}};
  auto* animator = figure->AddComponent<Animator>();
  animator->runtimeAnimatorController = ctrl;
  std::vector<float> xs;
  for (int i = 0; i < 80; ++i) {
    Frame::Run(kDt);
    xs.push_back(figure->transform()->localPosition().x);
  }
  // Every pose a step's value, each held for six frames (the last run cut by the end).
  std::vector<int> runs{1};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_NEAR(xs[i] * 10, std::round(xs[i] * 10), 1e-3f) << "frame " << i << ": " << xs[i];
    if (i > 0) {
      if (xs[i] == xs[i - 1])
        ++runs.back();
      else
        runs.push_back(1);
    }
  }
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) EXPECT_NEAR(runs[k], 6, 1) << "run " << k;
  EXPECT_EQ(std::set<float>(xs.begin(), xs.end()).size(), 10u) << "ten poses in 1.33 s of a one-second loop";
  Scene::Clear();
  Time::Reset();
}

TEST_F(AnimatorTest, EnablingStartsOverAndAMissingControllerIsHarmless) {
  animator->SetTrigger("Stuck");
  // One frame enters Stuck and nine advance it, hence the 9 steps expected below, unchanged by the
  // ten inactive frames.
  RunFrames(10);
  ASSERT_EQ(animator->currentStateName(), "Stuck");
  figure->SetActive(false);
  RunFrames(10);
  EXPECT_NEAR(animator->currentStateTime(), 9 * kDt, 1e-4f);  // not stepped while inactive
  // Activating the figure again does not resume Stuck: the next frame enters Idle, as on the very
  // first run.
  figure->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  LogCapture log;
  // An unknown state logs one warning and leaves the current state as it was.
  animator->Play("Nowhere");
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  // Without a controller the trigger has nothing to act on, and after a frame the state name is
  // empty instead of the last one.
  animator->runtimeAnimatorController = nullptr;
  animator->SetTrigger("Stuck");
  RunFrames(1);
  EXPECT_EQ(animator->currentStateName(), "");
}
