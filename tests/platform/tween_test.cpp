// SPDX-License-Identifier: MIT
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/audio.h"
#include "platform/ease.h"
#include "platform/frame.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;

namespace {

// Durations below turn into whole frames at this step: 0.1 s is 6 frames, 0.2 s is 12 and 0.5 s is
// 30.
constexpr float kStep = 1.0f / 60;
constexpr ColorRGBA kRed{1, 0, 0, 1};
constexpr ColorRGBA kBlue{0, 0, 1, 1};

void Frames(int n) {
  for (int i = 0; i < n; ++i) Frame::Run(kStep);
}

// The angle read back may differ from the expected sum by full turns, so it is compared through
// AngleNear and not directly.
float Z(const Transform* t) { return t->localEulerAngles().z; }

// Angles compared on the circle: 359.9 is near -0.1.
::testing::AssertionResult AngleNear(float actual, float expected, float tolerance = 0.01f) {
  // The difference is taken the shorter way round: a reading of 0.75 against an expected 360.75
  // gives 0.
  const float d = DeltaAngle(expected, actual);
  if (std::fabs(d) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "angle " << actual << " is " << d << " degrees from " << expected;
}

// A renderer that draws nothing: only its material matters here.
class Patch : public Renderer {
  ENGINE_COMPONENT(Patch)
 public:
  void Draw(Canvas&) override {}
};

// Destroys its object from Update when armed: destruction deferred to the end of the frame.
class SelfDestruct : public Component {
  ENGINE_COMPONENT(SelfDestruct)
 public:
  bool armed = false;
  void Update() override {
    if (armed) Destroy(gameObject());
  }
};

// Clearing the scene also ends every tween. Many tweens here write to a test's local variables, so
// none may be left to step in a later test's frames.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
  }
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }
  Transform* Wheel(float z = 0) {
    Transform* t = GameObject::Create("wheel")->transform();
    t->localEulerAngles({0, 0, z});
    return t;
  }
};

}  // namespace

// --- Easing curves ---

TEST(EaseCurve, EveryCurveStartsAtZeroAndEndsAtOneAndClamps) {
  // The loop needs the enumerators to run without gaps and InOutBounce to be the last; a curve
  // added behind it would go unchecked.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(Easing::Name(e));
    EXPECT_NEAR(Easing::Evaluate(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Easing::Evaluate(e, 1.0f), 1.0f, 1e-6f);
    // Outside 0 to 1 the result must be exact, while at the two ends the curve's own arithmetic
    // may round.
    EXPECT_EQ(Easing::Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.0f);
  }
}

TEST(EaseCurve, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // For example, InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, and OutExpo at 0.5 is 1 - 2^-5 =
  // 0.96875. OutBack and OutElastic exceed 1 on the way, so only the input is clamped, not the
  // curve.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InSine, 0.5f, 0.2928932f},   {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},  {Ease::InOutBounce, 0.5f, 0.5f},    {Ease::OutExpo, 0.5f, 0.96875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Easing::Name(c.ease));
    EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

// --- Rotation ---

TEST_F(TweenTest, EndlessSpeedBasedSpinTurnsAtItsSpeedWithoutDrift) {
  // A wheel turning at its gear's speed: FourDir 100, StraightV 200, Cross pieces 280 deg/s.
  struct Case {
    float speed;
    float turn;  // per loop: -360 clockwise, +360 counter-clockwise
    // A turn takes 360 / speed * 60 frames: 216 at 100 and 108 at 200. At 280 it is about 77.14,
    // not a whole number, so 0 skips the exact-turn checks.
    int framesPerTurn;
  };
  const Case cases[] = {{100, -360, 216}, {200, 360, 108}, {280, -360, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Scene::Clear();
    Time::Reset();
    Transform* wheel = Wheel(20);
    int completed = 0;
    // Being speed based, the tween reads its third argument as degrees per second instead of
    // seconds: 360 degrees at 100 make a loop of 3.6 s. Incremental loops start where the last one
    // ended, so the turn has no jump.
    Tween t = Tweens::LocalRotate(wheel, {0, 0, c.turn}, c.speed, RotateMode::LocalAxisAdd)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .SetSpeedBased(true)
                  .OnComplete([&] { ++completed; });
    const float sense = c.turn < 0 ? -1.0f : 1.0f;
    int frame = 0;
    // These are absolute frame numbers, so only the difference is run each time. At speed 100,
    // frame 54 stands at 90 degrees and frame 1000 at 1666.67, which is 226.67 past four full
    // turns.
    for (int check : {30, 54, 100, 500, 1000}) {
      Frames(check - frame);
      frame = check;
      const float turned = c.speed * static_cast<float>(frame) / 60.0f;
      EXPECT_TRUE(AngleNear(Z(wheel), 20 + sense * std::fmod(turned, 360.0f), 0.05f)) << "frame " << frame;
    }
    if (c.framesPerTurn > 0) {
      Scene::Clear();
      Time::Reset();
      wheel = Wheel(20);
      // Clearing the scene ended the tween that t referred to, so t takes the new one; the
      // IsActive check after this block reads it.
      t = Tweens::LocalRotate(wheel, {0, 0, c.turn}, c.speed, RotateMode::LocalAxisAdd)
              .SetEase(Ease::Linear)
              .SetLoops(-1, LoopType::Incremental)
              .SetSpeedBased(true);
      // One frame short of a turn the wheel still lacks 100 / 60 = 1.67 degrees, or 3.33 at speed
      // 200. Both exceed the 0.5 tolerance, so the next frame alone must close the loop.
      Frames(c.framesPerTurn - 1);
      EXPECT_EQ(t.CompletedLoops(), 0);
      EXPECT_FALSE(AngleNear(Z(wheel), 20, 0.5f));
      Frames(1);
      EXPECT_EQ(t.CompletedLoops(), 1);
      EXPECT_TRUE(AngleNear(Z(wheel), 20, 0.01f));
      // Nine more turns keep the same tight tolerance, so an error added in each loop would show.
      Frames(c.framesPerTurn * 9);
      EXPECT_EQ(t.CompletedLoops(), 10);
      EXPECT_TRUE(AngleNear(Z(wheel), 20, 0.01f));
    }
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(Tweens::IsTweening(wheel));
    EXPECT_EQ(completed, 0);  // an endless tween never completes
  }
}

TEST_F(TweenTest, LoopTypeDecidesWhereEachLoopStarts) {
  struct Case {
    LoopType type;
    float atFrame45;  // halfway through the second loop
    float atEnd;
  };
  // A loop is 30 frames and turns 30 degrees from 10. At frame 45 Incremental stands at 10 + 30 +
  // 15 = 55, while Restart is back in its first stretch at 25.
  const Case cases[] = {{LoopType::Incremental, 10 + 30 + 15, 10 + 90}, {LoopType::Restart, 10 + 15, 10 + 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Scene::Clear();
    Time::Reset();
    Transform* wheel = Wheel(10);
    int completed = 0;
    Tween t = Tweens::LocalRotate(wheel, {0, 0, 30}, 0.5f, RotateMode::LocalAxisAdd)
                  .SetEase(Ease::Linear)
                  .SetLoops(3, c.type)
                  .OnComplete([&] { ++completed; });
    Frames(45);
    EXPECT_TRUE(AngleNear(Z(wheel), c.atFrame45));
    EXPECT_EQ(t.CompletedLoops(), 1);
    // Frame 89 is the last before the end of the third loop; completion has to come at frame 90,
    // neither earlier nor again later.
    Frames(44);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(AngleNear(Z(wheel), c.atEnd));
    EXPECT_FALSE(t.IsActive());
    Frames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(AngleNear(Z(wheel), c.atEnd));
  }
}

TEST_F(TweenTest, LocalAxisAddTurnsAboutTheObjectsOwnAxes) {
  Transform* t = Wheel();
  t->localEulerAngles({90, 0, 0});  // tipped over: its own z axis is the world's -y
  Tweens::LocalRotate(t, {0, 0, 90}, 0.5f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  Frames(30);
  // Turning about its own z takes its x axis to its y axis, which the tilt points along world z.
  const Vec3 x = t->localRotation() * Vec3{1, 0, 0};
  EXPECT_NEAR(x.x, 0, 1e-4f);
  EXPECT_NEAR(x.y, 0, 1e-4f);
  EXPECT_NEAR(x.z, 1, 1e-4f);
}

TEST_F(TweenTest, RotateModesChooseTheirWay) {
  struct Case {
    RotateMode mode;
    float endZ;
    float halfway;
    float end;
  };
  const Case cases[] = {
      {RotateMode::Fast, 10, 0, 10},             // 350 -> 10 the short way: +20
      {RotateMode::FastBeyond360, 10, 180, 10},  // the full difference: -340
      {RotateMode::LocalAxisAdd, 10, 355, 0},    // +10 from where it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Scene::Clear();
    Time::Reset();
    Transform* wheel = Wheel(350);
    Tweens::LocalRotate(wheel, {0, 0, c.endZ}, 1.0f, c.mode).SetEase(Ease::Linear);
    // The halfway angle tells the modes apart, since Fast and FastBeyond360 both end at 10. Fast
    // passes 350 + 10 = 360, FastBeyond360 stands at 350 - 170 = 180.
    Frames(30);
    EXPECT_TRUE(AngleNear(Z(wheel), c.halfway));
    Frames(30);
    EXPECT_TRUE(AngleNear(Z(wheel), c.end));
  }
}

TEST_F(TweenTest, ShakeWaitsItsDelayThenRestartsFromItsAngleEveryLoop) {
  // The stuck jolt: from e toward e + 5 the short way (across 360 here), default ease, 0.2 s,
  // after 0.1 s, endless restart loops.
  Transform* wheel = Wheel(357);
  const Vec3 e = wheel->localEulerAngles();
  Tweens::LocalRotate(wheel, {e.x, e.y, e.z + 5}, 0.2f).SetDelay(0.1f).SetLoops(-1, LoopType::Restart);
  // Five frames are 0.083 s, still inside the delay, so the angle has not moved.
  Frames(5);
  EXPECT_TRUE(AngleNear(Z(wheel), 357));
  Frames(7);  // 0.1 s into the first loop: OutQuad gives 3/4 of the way
  EXPECT_TRUE(AngleNear(Z(wheel), 357 + 3.75f));
  // The delay is spent only once. Each later loop is just 12 frames, so six frames finish one loop
  // and six more reach the middle of the next.
  for (int loop = 1; loop <= 10; ++loop) {
    Frames(6);  // the loop ends and the next one starts over from e
    EXPECT_TRUE(AngleNear(Z(wheel), 357, 0.01f)) << "loop " << loop;
    Frames(6);
    EXPECT_TRUE(AngleNear(Z(wheel), 357 + 3.75f)) << "loop " << loop;
  }
  EXPECT_TRUE(Tweens::IsTweening(wheel));
}

TEST_F(TweenTest, SpinStartedOverARunningShakeIsWhatShows) {
  Transform* wheel = Wheel(40);
  Tweens::LocalRotate(wheel, {0, 0, 45}, 0.2f).SetDelay(0.1f).SetLoops(-1, LoopType::Restart);
  // The shake's delay is 6 frames, so it is already moving when the spin starts.
  Frames(9);
  Tweens::LocalRotate(wheel, {0, 0, -360}, 100, RotateMode::LocalAxisAdd)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental)
      .SetSpeedBased(true);
  // This frame lets the spin take over before the first reading, so every later difference is a
  // full step of the spin.
  Frames(1);
  float previous = Z(wheel);
  for (int i = 0; i < 40; ++i) {  // across several restarts of the shake underneath
    Frames(1);
    // Both tweens write the same angle each frame and the one started later must have the last
    // word: 100 / 60 degrees clockwise per frame, with no trace of the shake's restarts.
    EXPECT_TRUE(AngleNear(Z(wheel), previous - 100.0f / 60.0f, 0.01f)) << "frame " << i;
    previous = Z(wheel);
  }
  // Starting the spin did not end the shake, so two tweens are stopped.
  EXPECT_EQ(Tweens::Kill(wheel), 2);
  EXPECT_FALSE(Tweens::IsTweening(wheel));
}

// --- Kill and completion ---

TEST_F(TweenTest, KillStopsTheTargetsTweensWhereTheyStand) {
  Transform* wheel = Wheel(0);
  Material other("other", ColorRGBA::White());
  int completed = 0;
  Tween spin = Tweens::LocalRotate(wheel, {0, 0, 90}, 1.0f, RotateMode::LocalAxisAdd)
                   .SetEase(Ease::Linear)
                   .OnComplete([&] { ++completed; });
  // This tween has not begun to move anything, yet it belongs to the wheel and must count in the
  // Kill.
  Tweens::LocalRotate(wheel, {0, 0, 0}, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completed; });  // still waiting
  Tweens::Color(&other, kRed, 1.0f).OnComplete([&] { ++completed; });
  Frames(30);
  EXPECT_TRUE(AngleNear(Z(wheel), 45));
  EXPECT_EQ(Tweens::Kill(wheel), 2);
  EXPECT_FALSE(Tweens::IsTweening(wheel));
  EXPECT_FALSE(spin.IsActive());
  EXPECT_TRUE(AngleNear(Z(wheel), 45));  // not jumped to the end
  Frames(60);
  EXPECT_TRUE(AngleNear(Z(wheel), 45));
  EXPECT_EQ(other.color, kRed);  // the other target went on and finished
  // The one completion is the material's. A Kill without its second argument does not run the
  // callbacks of the tweens it stops.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_EQ(Tweens::Kill(wheel), 0);
  spin.Kill();  // a handle to an ended tween is harmless
}

TEST_F(TweenTest, KillAmongManyTargetsStopsOnlyItsOwnAndSparesWhatItsCallbacksStart) {
  // Tweens are kept per target: a board's worth of spinning wheels.
  std::vector<Transform*> wheels;
  for (int i = 0; i < 300; ++i) {
    wheels.push_back(Wheel(0));
    Tweens::LocalRotate(wheels.back(), {0, 0, -360}, 100.0f, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental)
        .SetSpeedBased();
  }
  // A target in the middle has neighbours on both sides, which the Kill must leave alone.
  Transform* target = wheels[157];
  std::vector<std::string> order;
  Tweens::LocalRotate(target, {0, 0, 10}, 1.0f).OnComplete([&] {
    order.push_back("first");
    // Started by a completion inside the Kill: on the same target (spared) and another.
    Tweens::LocalRotate(target, {0, 0, 20}, 1.0f);
    Tweens::LocalRotate(wheels[158], {0, 0, 20}, 1.0f);
  });
  Tweens::LocalRotate(target, {0, 0, 30}, 2.0f).OnComplete([&] { order.push_back("second"); });
  Frames(3);
  // 300 spins and the two turns just added to the target.
  EXPECT_EQ(Tweens::ActiveCount(), 302);

  EXPECT_EQ(Tweens::Kill(target, true), 3) << "its spin and its two turns, in the order they started";
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(Tweens::IsTweening(target)) << "the turn its callback started lives on";
  // The three killed tweens are gone and the two started by the callback are in, so 301 remain.
  // Neither new one is in the count that Kill returned.
  EXPECT_EQ(Tweens::ActiveCount(), 302 - 3 + 2);
  // The first and last wheels and both neighbours of the target still spin.
  for (int i : {0, 156, 158, 299}) EXPECT_TRUE(Tweens::IsTweening(wheels[static_cast<std::size_t>(i)])) << i;

  // A restart with no frame between: every spin killed and started again, many times over.
  for (int round = 0; round < 20; ++round)
    for (Transform* w : wheels) {
      // The first round also sweeps up the extra turns left on wheels 157 and 158, so exactly one
      // spin per wheel remains at the end.
      Tweens::Kill(w);
      Tweens::LocalRotate(w, {0, 0, -360}, 100.0f, RotateMode::LocalAxisAdd)
          .SetEase(Ease::Linear)
          .SetLoops(-1, LoopType::Incremental)
          .SetSpeedBased();
    }
  EXPECT_EQ(Tweens::ActiveCount(), 300);
  const float before = Z(wheels[3]);
  // Six frames at 100 degrees per second are 10 degrees. Spins left over from earlier rounds would
  // show in the counts around this.
  Frames(6);
  EXPECT_TRUE(AngleNear(Z(wheels[3]), before - 10, 0.05f)) << "one spin each, at its speed";
  EXPECT_EQ(Tweens::Kill(wheels[3]), 1);
}

TEST_F(TweenTest, KillWithCompletionFinishesFiniteTweensAndOnlyStopsEndlessOnes) {
  Transform* wheel = Wheel(0);
  int finite = 0;
  int endless = 0;
  Tweens::LocalRotate(wheel, {0, 0, 30}, 1.0f, RotateMode::LocalAxisAdd)
      .SetLoops(2, LoopType::Incremental)
      .SetDelay(0.5f)
      .OnComplete([&] { ++finite; });
  // Ten frames are 0.167 s of a delay of 0.5 s, so the Kill below must complete a tween that has
  // not moved yet.
  Frames(10);  // still in its delay
  Material m("m", ColorRGBA::White());
  Tweens::Color(&m, kRed, 1.0f).SetLoops(-1).OnComplete([&] { ++endless; });
  Frames(10);
  const ColorRGBA midway = m.color;
  // Completion skips the rest of the delay and both loops: two steps of 30 degrees end at 60.
  EXPECT_EQ(Tweens::Kill(wheel, true), 1);
  EXPECT_EQ(finite, 1);
  EXPECT_TRUE(AngleNear(Z(wheel), 60));  // the end of its last loop
  // The endless tween is counted as killed, but it has no end to jump to, so its colour stays and
  // its callback does not run.
  EXPECT_EQ(Tweens::Kill(&m, true), 1);
  EXPECT_EQ(endless, 0);
  EXPECT_EQ(m.color, midway);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletionRunsOnceAtTheEndAndMayStartTheNextTween) {
  float value = 0;
  std::vector<int> completedAtFrame;
  // The last argument is the target under which the tween is filed; IsTweening asks for the same
  // address at the end. Two loops of 0.25 s are 30 frames.
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.25f, &value)
      .SetEase(Ease::Linear)
      .SetLoops(2)
      .OnComplete([&] {
        completedAtFrame.push_back(static_cast<int>(Time::frameCount()));
        // The setter has already received the end value when the callback runs, so the next tween
        // reads 1 as its start.
        EXPECT_EQ(value, 1.0f);
        Tweens::To([&] { return value; }, [&](float v) { value = v; }, 3.0f, 0.5f, &value).SetEase(Ease::Linear);
      });
  Frames(29);
  EXPECT_TRUE(completedAtFrame.empty());
  Frames(1);
  EXPECT_EQ(completedAtFrame, std::vector<int>{30});
  EXPECT_EQ(value, 1.0f);  // the chained tween starts in the next frame
  // The chained tween runs from 1 to 3 in 30 frames, so 15 frames make 2.
  Frames(15);
  EXPECT_NEAR(value, 2.0f, 1e-4f);
  Frames(60);
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(completedAtFrame.size(), 1u);
  EXPECT_FALSE(Tweens::IsTweening(&value));
}

TEST_F(TweenTest, UnsetEaseIsOutQuad) {
  EXPECT_EQ(Tweens::kDefaultEase, Ease::OutQuad);
  float value = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  Frames(15);
  EXPECT_NEAR(value, 0.4375f, 1e-4f);  // 1 - (1 - 1/4)^2
  // Halfway the curve is at 1 - (1/2)^2 = 0.75.
  Frames(15);
  EXPECT_NEAR(value, 0.75f, 1e-4f);
}

// --- Colour ---

TEST_F(TweenTest, ColourFadeOfAFifthOfASecondArrivesAtFrame12) {
  Material m("wheel", ColorRGBA::White());
  Tween fade = Tweens::Color(&m, kRed, 0.2f);
  // After 11 of 12 frames the default ease leaves (1/12)^2, about 0.007, of the green: small, but
  // not yet the target colour.
  Frames(11);
  EXPECT_NE(m.color, kRed);
  EXPECT_GT(m.color.g, 0.0f);
  EXPECT_LT(m.color.g, 0.01f);
  Frames(1);
  // The comparison is exact, so the last frame has to write the end colour itself and not a
  // rounded blend.
  EXPECT_EQ(m.color, kRed);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(Tweens::IsTweening(&m));
}

TEST_F(TweenTest, TheNewerOfTwoOverlappingFadesShows) {
  Material m("tile", ColorRGBA::White());
  // Slots are reused: make the newer fade land in a slot older than the first one's.
  Tween scratch = Tweens::Color(&m, kBlue, 1.0f);
  Tweens::Color(&m, kRed, 0.2f);  // white -> red: blue falls to 0
  // Freeing the scratch tween offers its slot, older than the red fade's, to the blue fade below.
  // Stepping in slot order would then let the red fade write last.
  scratch.Kill();
  Frames(3);
  Tweens::Color(&m, kBlue, 0.2f);  // -> blue: blue rises to 1
  Frames(1);  // it begins from where the older fade stands in this frame
  float blue = m.color.b;
  // The red fade runs until frame 12 and pulls blue down, the newer one runs until frame 15. If
  // the older one showed in any frame, blue would drop there.
  for (int frame = 5; frame <= 15; ++frame) {
    Frames(1);
    EXPECT_GE(m.color.b, blue) << "frame " << frame;
    blue = m.color.b;
  }
  EXPECT_EQ(m.color, kBlue);
  Frames(10);
  EXPECT_EQ(m.color, kBlue);
}

TEST_F(TweenTest, DelayCountsGameTimeAndItsRemainderCarriesIntoTheTween) {
  const ColorRGBA heart{1, 0.2f, 0.4f, 1};
  Material m("heart", ColorRGBA::White());
  Tweens::Color(&m, heart, 1.0f).SetDelay(1.0f);
  // The delay is 60 frames, so at frame 59 the colour is untouched.
  Frames(59);
  EXPECT_EQ(m.color, ColorRGBA::White());
  // Frame 90 is halfway through the fade, where the default ease is at 0.75: green is 1 - 0.8 *
  // 0.75 = 0.4.
  Frames(31);
  EXPECT_NEAR(m.color.g, 1 - 0.8f * 0.75f, 1e-4f);
  Frames(30);
  EXPECT_EQ(m.color, heart);

  // Uneven steps: 0.9 s, then 0.2 s of which 0.1 s is past the delay.
  float value = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(1.0f);
  Frame::Run(0.9f);
  EXPECT_EQ(value, 0.0f);
  Frame::Run(0.2f);
  // 0.9 + 0.2 - 1.0 leaves 0.1 s for a linear tween of one second, hence 0.1. Dropping the
  // remainder would give 0.
  EXPECT_NEAR(value, 0.1f, 1e-5f);
}

// --- Speed edge cases ---

TEST_F(TweenTest, SpeedBasedWithNothingToCoverRestsWithoutHanging) {
  struct Case {
    float turn;
    float speed;
  };
  // Dividing distance by speed gives a loop of no length in the first case and one without end in
  // the second. An endless tween with empty loops could repeat forever inside a single frame, so
  // both must simply rest.
  const Case cases[] = {{0, 100}, {-360, 0}};  // a wheel with no sense; a gear with no speed
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    Scene::Clear();
    Time::Reset();
    Transform* wheel = Wheel(33);
    Tween t = Tweens::LocalRotate(wheel, {0, 0, c.turn}, c.speed, RotateMode::LocalAxisAdd)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .SetSpeedBased(true);
    Frames(120);
    EXPECT_TRUE(AngleNear(Z(wheel), 33));
    EXPECT_TRUE(t.IsActive());
  }
}

// --- Targets that die, bad arguments ---

TEST_F(TweenTest, DestroyedTargetsSilentlyEndTheirTweens) {
  GameObject* gear = GameObject::Create("gear");
  Transform* wheel = gear->transform();
  auto* face = gear->AddComponent<Patch>();
  // The pointer is kept for the IsTweening question at the end. By then the material is freed, so
  // it serves only as an address and must not be read through.
  Material* faceMaterial = face->material();
  GameObject* speaker = GameObject::Create("speaker");
  auto* source = speaker->AddComponent<AudioSource>();
  auto* fuse = speaker->AddComponent<SelfDestruct>();
  GameObject* owner = GameObject::Create("owner");
  auto* ownerFace = owner->AddComponent<Patch>();

  int completed = 0;
  auto count = [&] { ++completed; };
  Tweens::LocalRotate(wheel, {0, 0, -360}, 100, RotateMode::LocalAxisAdd).SetLoops(-1).SetSpeedBased(true);
  Tweens::LocalRotate(wheel, {0, 0, 10}, 0.5f).OnComplete(count);
  Tweens::Color(face, kRed, 0.5f).OnComplete(count);
  Tweens::Volume(source, 0.0f, 0.5f).OnComplete(count);
  // The target is a bare material, so the link names the component whose destruction ends this
  // tween.
  Tweens::Color(ownerFace->material(), kRed, 0.5f).SetLink(ownerFace).OnComplete(count);
  Frames(5);
  EXPECT_EQ(Tweens::ActiveCount(), 5);

  DestroyImmediate(gear);     // at once: the material the fade writes is freed with it
  fuse->armed = true;         // the speaker goes at the end of the next frame
  // Only the component goes and its object stays, so the link has to follow the component itself.
  DestroyImmediate(ownerFace);
  // In the first frame the fuse asks for the speaker's destruction, which takes effect at that
  // frame's end; the second frame steps without it.
  Frames(2);
  // Sixty frames outlast the 0.5 s of each finite tween, so one that survived its target would
  // have completed and been counted.
  Frames(60);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_FALSE(Tweens::IsTweening(wheel));
  EXPECT_FALSE(Tweens::IsTweening(faceMaterial));

  // Clearing the scene ends every tween, bare material targets included.
  Material* leftover = GameObject::Create("x")->AddComponent<Patch>()->material();
  Tweens::Color(leftover, kBlue, 1.0f);
  Scene::Clear();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // A tween still alive here would write to the material that was freed with the scene.
  Frames(5);
}

TEST_F(TweenTest, RejectsMissingTargetsAndImpossibleTimes) {
  Transform* wheel = Wheel();
  Material m("m", ColorRGBA::White());
  EXPECT_THROW(Tweens::LocalRotate(nullptr, {0, 0, 1}, 1.0f), std::invalid_argument);
  // The cast picks an overload, since Color also accepts a renderer and a bare nullptr would fit
  // both.
  EXPECT_THROW(Tweens::Color(static_cast<Material*>(nullptr), kRed, 1.0f), std::invalid_argument);
  EXPECT_THROW(Tweens::Volume(nullptr, 1.0f, 1.0f), std::invalid_argument);
  EXPECT_THROW(Tweens::To(nullptr, [](float) {}, 1.0f, 1.0f), std::invalid_argument);
  EXPECT_THROW(Tweens::Color(&m, kRed, -0.1f), std::invalid_argument);
  // NAN compares false with everything, so a plain test for less than zero would let it through.
  EXPECT_THROW(Tweens::Color(&m, kRed, NAN), std::invalid_argument);
  // A refused call must throw before it leaves a tween behind.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  Tween t = Tweens::LocalRotate(wheel, {0, 0, 1}, 1.0f);
  // -1 means endless, so -2 is the first count with no meaning.
  EXPECT_THROW(t.SetLoops(-2), std::invalid_argument);
  EXPECT_THROW(t.SetDelay(-1.0f), std::invalid_argument);
  // A default handle refers to no tween and answers with 0 and false instead of throwing.
  EXPECT_EQ(Tween{}.CompletedLoops(), 0);
  EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenTest, KeepsSteppingAfterTheFrameHooksWereCleared) {
  Material m("m", ColorRGBA::White());
  Tweens::Color(&m, kRed, 0.1f);
  Frame::ClearHooks();
  // Starting a tween has to bring the stepping back if it hung on a cleared hook; otherwise this
  // fade would stand still. Its 0.2 s are the 12 frames run below.
  Tweens::Color(&m, kBlue, 0.2f);
  Frames(12);
  EXPECT_EQ(m.color, kBlue);
}
