// SPDX-License-Identifier: MIT
// The ready-made processes, driven through a ProcessManager the way a game drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/process/count_down_process.h"
#include "core/process/count_down_process_pause.h"
#include "core/process/fade_in_process.h"
#include "core/process/fade_out_process.h"
#include "core/process/interpolate_process.h"
#include "core/process/linear_interpolate_process.h"
#include "core/process/process_manager.h"
#include "core/process/sprite_fade_process.h"
#include "core/process/timed_process.h"
#include "core/process/tranform_interpolate_process.h"
#include "core/process/transform_interpolate_process.h"
#include "core/process/transform_move_x_process.h"
#include "core/process/transform_scale_process.h"
#include "core/process/vector3_interpolate_process.h"
#include "platform/clock.h"
#include "platform/curve.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/ui_graphic.h"

using namespace Korvane::Core::Runtime::Process;
using Engine::ColorRGBA;
using Engine::DateTime;
using Engine::GameObject;
using Engine::TimeSpan;
using Engine::Vec3;

namespace {

// Scene-free fixture for the value processes; scene tests use ProcessSceneTest below.
class ProcessLibraryTest : public ::testing::Test {
 protected:
  // The scene, the time and the platform are global state, so each test starts by putting them
  // back. Tests that depend on the platform can then assume Desktop unless they choose another.
  void SetUp() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    Engine::Application::platform(Engine::RuntimePlatform::Desktop);
  }
  // Repeats the reset, so that objects or a platform set by the last test do not leak into tests
  // outside this fixture.
  void TearDown() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    Engine::Application::platform(Engine::RuntimePlatform::Desktop);
  }

  // A process the manager has dropped is held by the test alone (use_count() == 1).
  ProcessManager manager;
};

// Records the values a countdown tells, and in which pass.
struct Told {
  std::vector<int> values;
  // Runs parallel to values: passes[i] is the pass in which values[i] was told. Pass 0 stands for
  // anything told before the first update, such as the starting value.
  std::vector<int> passes;
  int pass = 0;
};

// Works for both countdown classes, as they share the constructor arguments and the callback. The
// callback keeps a reference to told, which therefore has to outlive every update of the
// countdown.
template <class Countdown>
std::shared_ptr<Countdown> LaunchCountdown(ProcessManager& manager, int start, int end, Told& told) {
  auto p = std::make_shared<Countdown>(start, end);
  p->AddTimeUpdateCallback([&told](std::int32_t v) {
    told.values.push_back(v);
    told.passes.push_back(told.pass);
  });
  // Launching comes after the callback is registered, so a value told during the launch is
  // recorded too.
  manager.LaunchProcess(p);
  return p;
}

// The counter goes up before the update, so values told by the first update carry pass 1 and 0
// remains reserved for the start.
void Pass(ProcessManager& manager, Told& told, float dt) {
  ++told.pass;
  manager.UpdateProcesses(dt);
}

// Compares each axis with an absolute tolerance, for positions built from float steps. Where a
// process must land exactly on its end value, the tests use == instead.
bool Near(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// ---------------------------------------------------------------- countdowns

TEST_F(ProcessLibraryTest, CountdownTicksOnceForEveryFullSecondAndEndsAtItsEnd) {
  // With dt 0.4 the timer reaches 1.2 in pass 3 and starts again from 0, so the next tick falls in
  // pass 6. Had the extra 0.2 been carried over, it would come in pass 5. With dt 1.5 a tick is
  // due in every pass, but a pass never makes up for two.
  struct Case {
    float dt;
    std::vector<int> tickPasses;  // the passes at which 2, 1 and 0 are told
  };
  const Case cases[] = {
      {0.5f, {2, 4, 6}},
      {0.4f, {3, 6, 9}},   // 1.2 s per tick: the excess over a second is dropped
      {1.5f, {1, 2, 3}},   // at most one tick per pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    ProcessManager m;
    Told told;
    int terminated = 0;
    auto p = LaunchCountdown<CountDownProcess>(m, 3, 0, told);
    p->AddTerminateCallback([&] { ++terminated; });
    // The starting value is told without any update, so a display can show 3 before the first
    // second has passed.
    EXPECT_EQ(told.values, (std::vector<int>{3}));
    EXPECT_EQ(p->Current(), 3);
    while (told.pass < c.tickPasses.back()) Pass(m, told, c.dt);
    EXPECT_EQ(told.values, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(told.passes, (std::vector<int>{0, c.tickPasses[0], c.tickPasses[1], c.tickPasses[2]}));
    EXPECT_EQ(p->State(), ProcessState::TERMINATED);
    EXPECT_EQ(p->Current(), 0);
    EXPECT_EQ(terminated, 1);
    // Gone from the manager: further passes tell nothing.
    Pass(m, told, 5.0f);
    EXPECT_EQ(told.values.size(), 4u);
    EXPECT_EQ(terminated, 1);
  }
}

// While paused, the countdown relies on the device clock instead of update passes: on resume, the
// seconds that went by are subtracted at once. After 4 s, 10 becomes 6; after 30 s it stops at the
// end value 0 rather than going to -20.
TEST_F(ProcessLibraryTest, CountdownCatchesUpTheWallClockTimeOfAPause) {
  struct Case {
    int pausedSeconds;
    int currentAfterResume;
    bool terminated;
  };
  const Case cases[] = {
      {4, 6, false},
      {9, 1, false},
      {10, 0, true},
      {30, 0, true},
      {0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pausedSeconds);
    // The process reads this replaced clock, so the test can let seconds pass without waiting. The
    // 250 ms put the start of the pause off a whole second, while the difference between the two
    // readings remains whole.
    Engine::ScopedDeviceClock clock(DateTime(2024, 5, 6, 12, 0, 0, 250));
    ProcessManager m;
    Told told;
    int terminated = 0;
    auto p = LaunchCountdown<CountDownProcess>(m, 10, 0, told);
    p->AddTerminateCallback([&] { ++terminated; });
    // Leaves half a second in the tick timer before the pause, which the step after the resume
    // builds on.
    Pass(m, told, 0.5f);

    m.PauseProcesses(true);
    clock.Advance(TimeSpan::FromSeconds(c.pausedSeconds));
    m.PauseProcesses(false);
    // The jump tells no listener.
    EXPECT_EQ(told.values, (std::vector<int>{10}));
    EXPECT_EQ(p->Current(), c.currentAfterResume);
    EXPECT_EQ(p->State(), c.terminated ? ProcessState::TERMINATED : ProcessState::STARTED);

    // The timer kept its half second: the next half second ticks once more, unless it ended.
    Pass(m, told, 0.5f);
    if (c.terminated) {
      EXPECT_EQ(told.values, (std::vector<int>{10}));
      EXPECT_EQ(p->Current(), 0);
      // The notice is counted only after a further pass, and must have come exactly once by then.
      EXPECT_EQ(terminated, 1);
    } else {
      EXPECT_EQ(told.values, (std::vector<int>{10, c.currentAfterResume - 1}));
      // After a pause of 9 s the countdown stands at 1, so this tick tells 0 and ends it with one
      // notice. After 4 s it goes from 6 to 5 and runs on.
      EXPECT_EQ(terminated, c.currentAfterResume - 1 <= 0 ? 1 : 0);
    }
  }
}

// The timer holds 0.9 s when the pause begins, and the 30 s away use up all ten counts. The state
// is asserted before the last pass, which proves that the resume itself ended the countdown and
// not the step after it.
TEST_F(ProcessLibraryTest, CountdownEndedByAResumeTellsNothingPastItsEnd) {
  Engine::ScopedDeviceClock clock(DateTime(2024, 5, 6, 12, 0, 0));
  Told told;
  auto p = LaunchCountdown<CountDownProcess>(manager, 10, 0, told);
  Pass(manager, told, 0.9f);
  manager.PauseProcesses(true);
  clock.Advance(TimeSpan::FromSeconds(30));
  manager.PauseProcesses(false);
  ASSERT_EQ(p->State(), ProcessState::TERMINATED);
  // This step would complete the timer's second: an ended countdown must not tell -1.
  Pass(manager, told, 0.2f);
  EXPECT_EQ(told.values, (std::vector<int>{10}));
  EXPECT_EQ(p->Current(), 0);
}

// A resume may arrive with no pause before it. The 100 s on the clock must then not be subtracted,
// since there is no recorded moment to measure them from, and normal ticking goes on with 9.
TEST_F(ProcessLibraryTest, CountdownResumeWithoutRecordedPauseChangesNothing) {
  Engine::ScopedDeviceClock clock(DateTime(2024, 5, 6, 12, 0, 0));
  Told told;
  auto p = LaunchCountdown<CountDownProcess>(manager, 10, 0, told);
  clock.Advance(TimeSpan::FromSeconds(100));
  manager.PauseProcesses(false);
  EXPECT_EQ(p->Current(), 10);
  EXPECT_EQ(p->State(), ProcessState::STARTED);
  Pass(manager, told, 1.0f);
  EXPECT_EQ(told.values, (std::vector<int>{10, 9}));
}

// CountDownProcessPause differs from CountDownProcess in both directions: it does not consult the
// wall clock on resume, and outside iOS it goes on counting in passes that run while it is paused.
TEST_F(ProcessLibraryTest, CountdownPauseStandsStillOnlyOnIos) {
  struct Case {
    Engine::RuntimePlatform platform;
    int currentWhilePaused;  // after three 1-second passes while paused
  };
  const Case cases[] = {
      {Engine::RuntimePlatform::IPhonePlayer, 10},
      {Engine::RuntimePlatform::Android, 7},
      {Engine::RuntimePlatform::Desktop, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Engine::Application::PlatformName(c.platform));
    // Set before the countdown is created and launched, so the whole run sees the same platform.
    // TearDown restores Desktop.
    Engine::Application::platform(c.platform);
    Engine::ScopedDeviceClock clock(DateTime(2024, 5, 6, 12, 0, 0));
    ProcessManager m;
    Told told;
    auto p = LaunchCountdown<CountDownProcessPause>(m, 10, 0, told);
    Pass(m, told, 0.5f);
    m.PauseProcesses(true);
    // Off iOS, the first of these passes brings the timer from 0.5 to 1.5, ticks and drops the
    // excess. The other two tick as well, so 10 becomes 7 with an empty timer.
    for (int i = 0; i < 3; ++i) Pass(m, told, 1.0f);
    EXPECT_EQ(p->Current(), c.currentWhilePaused);

    // No wall-clock catch-up on resume; counting goes on from where it was.
    clock.Advance(TimeSpan::FromSeconds(60));
    m.PauseProcesses(false);
    EXPECT_EQ(p->Current(), c.currentWhilePaused);
    Pass(m, told, 0.5f);
    // On iOS the half second from before the pause was kept, and this one completes it: 10 becomes
    // 9. On the other platforms the timer was emptied by the last tick, so half a second is not
    // enough.
    EXPECT_EQ(p->Current(), c.currentWhilePaused - (c.platform == Engine::RuntimePlatform::IPhonePlayer ? 1 : 0));
  }
}

// ---------------------------------------------------------------- duration family

TEST_F(ProcessLibraryTest, Vector3InterpolationWaitsForItsDelayThenRunsAndCompletesOnce) {
  // The cases store a pointer to this curve, so it is declared outside them and lives for the
  // whole test. At a quarter of the time it gives 3 * 0.25^2 - 2 * 0.25^3 = 0.15625.
  const Engine::AnimationCurve easeInOut = Engine::AnimationCurve::EaseInOut();
  struct Case {
    const char* name;
    float delay;
    const Engine::AnimationCurve* curve;
    std::vector<float> xs;  // per pass of 0.25 s: the fraction of the way curVector3 has gone
  };
  // Pass by pass; -1 marks the pass that ends the process (nothing moves in it).
  const Case cases[] = {
      {"no delay", 0.0f, nullptr, {0.25f, 0.5f, 0.75f, -1}},
      {"delay 0.5", 0.5f, nullptr, {0, 0, 0.25f, 0.5f, 0.75f, -1}},
      {"delay 0.5, ease in-out", 0.5f, &easeInOut, {0, 0, 0.15625f, 0.5f, 0.84375f, -1}},
  };
  const Vec3 from{1, 2, 3};
  const Vec3 to{5, -2, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessManager m;
    auto p = std::make_shared<Vector3InterpolateProcess>();
    int completed = 0;
    p->SetInfo(from, to, 1.0f, c.delay, c.curve, [&] { ++completed; });
    EXPECT_EQ(p->IsDelaying(), c.delay > 0);
    m.LaunchProcess(p);
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      SCOPED_TRACE(i);
      m.UpdateProcesses(0.25f);
      // The ending pass has already run at this point; its results are checked below the loop,
      // where the process must be terminated and standing on its end value.
      if (c.xs[i] < 0) break;
      // While delaying nothing has been written yet: curVector3 is still the zero vector.
      const Vec3 expected = i < 2 && c.delay > 0 ? Vec3{} : from + (to - from) * c.xs[i];
      // The delay takes whole passes for itself: with 0.5 s, two passes write nothing and the
      // third starts the movement at a quarter. That gives {2, 1, 3}, on the way from {1, 2, 3} to
      // {5, -2, 3}.
      EXPECT_TRUE(Near(p->CurVector3(), expected)) << p->CurVector3().x << "," << p->CurVector3().y;
      EXPECT_EQ(completed, 0);
    }
    EXPECT_EQ(p->State(), ProcessState::TERMINATED);
    // Compared exactly: the last pass has to leave the end value itself, free of the rounding of
    // an interpolated one.
    EXPECT_EQ(p->CurVector3(), to);
    EXPECT_EQ(completed, 1);
    m.UpdateProcesses(0.25f);
    EXPECT_EQ(completed, 1);
  }
}

// One object can serve several runs if SetInfo and Reset are called, in this order here, before it
// is launched again.
TEST_F(ProcessLibraryTest, Vector3InterpolationIsRearmedForReuse) {
  auto p = std::make_shared<Vector3InterpolateProcess>();
  int firstDone = 0, secondDone = 0;
  p->SetInfo({0, 0, 0}, {1, 0, 0}, 0.5f, 0.25f, nullptr, [&] { ++firstDone; });
  p->Attach(std::make_shared<Vector3InterpolateProcess>());
  manager.LaunchProcess(p);
  // The first pass uses up the delay and the next two cover the 0.5 s, so the first run is over
  // before the fourth.
  for (int i = 0; i < 4; ++i) manager.UpdateProcesses(0.25f);
  ASSERT_EQ(firstDone, 1);
  EXPECT_FALSE(p->IsDelaying());

  // Re-armed: the follow-ups are dropped, the delay is armed again, the new values apply.
  p->SetInfo({0, 0, 0}, {0, 4, 0}, 1.0f, 0.25f, nullptr, [&] { ++secondDone; });
  p->Reset();
  EXPECT_TRUE(p->Attached().empty());
  EXPECT_TRUE(p->IsDelaying());
  manager.LaunchProcess(p);
  manager.UpdateProcesses(0.25f);  // ends the delay
  manager.UpdateProcesses(0.5f);
  // Half of the new duration gives half of the new path, so neither the values nor the elapsed
  // time of the first run remain.
  EXPECT_TRUE(Near(p->CurVector3(), {0, 2, 0}));
  manager.UpdateProcesses(0.5f);
  EXPECT_EQ(p->CurVector3(), (Vec3{0, 4, 0}));
  // The second run calls only the callback given with it; the count of the first one stays at 1.
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 1);
}

// With a duration of 0 there is no elapsed share to divide out, so a single pass of any length has
// to end the run on its exact end value. The vector process is also given neither a curve nor a
// completion callback, and both may be null.
TEST_F(ProcessLibraryTest, ZeroLengthRunsEndOnTheirExactEndValue) {
  auto v = std::make_shared<Vector3InterpolateProcess>();
  v->SetInfo({1, 1, 1}, {2, 3, 4}, 0.0f, 0.0f, nullptr, nullptr);
  auto i = std::make_shared<InterpolateProcess>(0.0f, 0.25f, 0.75f);
  manager.LaunchProcess(v);
  manager.LaunchProcess(i);
  manager.UpdateProcesses(1.0f / 60);
  EXPECT_EQ(v->State(), ProcessState::TERMINATED);
  EXPECT_EQ(v->CurVector3(), (Vec3{2, 3, 4}));
  EXPECT_EQ(i->State(), ProcessState::TERMINATED);
  EXPECT_EQ(i->CurrentValue(), 0.75f);
}

TEST_F(ProcessLibraryTest, CancelledBeforeItsLastPassAProcessStaysCancelled) {
  // Each process would end in its next pass; a cancellation must not be turned into an end.
  struct Case {
    const char* name;
    // Builds a process that is one pass away from its end. The counter is passed by reference for
    // processes with a completion callback; the others ignore it, and it stays 0 for them.
    std::function<std::shared_ptr<Process>(int& completed)> make;
    float dt;
  };
  const Case cases[] = {
      {"TimedProcess", [](int&) { return std::make_shared<TimedProcess>(0.5f); }, 1.0f},
      {"Vector3InterpolateProcess",
       [](int& completed) {
         auto p = std::make_shared<Vector3InterpolateProcess>();
         p->SetInfo({}, {1, 1, 1}, 0.5f, 0, nullptr, [&completed] { ++completed; });
         return p;
       },
       1.0f},
      {"LinearInterpolateProcess", [](int&) { return std::make_shared<LinearInterpolateProcess>(1.0f, 1.0f, 1.0f, 0.1f); },
       1.0f},
      {"CountDownProcess", [](int&) { return std::make_shared<CountDownProcess>(1, 0); }, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the cancellation, so it catches the log line whenever that is written, at
    // Cancel() or in the pass that follows.
    Engine::LogCapture log;
    ProcessManager m;
    int completed = 0, notices = 0, followUps = 0;
    auto p = c.make(completed);
    p->AddTerminateCallback([&] { ++notices; });
    auto follow = std::make_shared<TimedProcess>(10.0f);
    follow->AddTerminateCallback([&] { ++followUps; });
    p->Attach(follow);
    m.LaunchProcess(p);
    // Cancelled after the launch but before any update. The pass below is long enough to complete
    // the process, so it would show an end winning over the cancellation.
    p->Cancel();
    m.UpdateProcesses(c.dt);
    EXPECT_EQ(p->State(), ProcessState::CANCELLED);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(notices, 0);
    // Follow-ups belong to a normal end. A cancelled process does not launch them, so this one is
    // still in the state it was created in.
    EXPECT_EQ(follow->State(), ProcessState::CREATED);
    EXPECT_EQ(log.Count("count down Cancel"), 1);
  }
}

// ---------------------------------------------------------------- fades

TEST_F(ProcessLibraryTest, FadeConstructorsChooseStartAndEndAlpha) {
  auto* graphic = GameObject::Create("panel")->AddComponent<Engine::Graphic>(ColorRGBA{0.2f, 0.4f, 0.6f, 0.3f});
  using Make = std::function<std::shared_ptr<InterpolateProcess>()>;
  struct Case {
    const char* name;
    Make make;
    float start;
    float end;
  };
  const float d = 1.0f;
  const Case cases[] = {
      {"in (d, g)", [&] { return std::make_shared<FadeInProcess>(d, graphic); }, 1, 0},
      {"in (d, g, fromCurrent)", [&] { return std::make_shared<FadeInProcess>(d, graphic, true); }, 0.3f, 0},
      {"in (d, g, !fromCurrent)", [&] { return std::make_shared<FadeInProcess>(d, graphic, false); }, 1, 0},
      {"in (d, g, end)", [&] { return std::make_shared<FadeInProcess>(d, graphic, 0.5f); }, 1, 0.5f},
      {"in (d, g, start, end)", [&] { return std::make_shared<FadeInProcess>(d, graphic, 0.8f, 0.1f); }, 0.8f, 0.1f},
      {"in (d, g, end, fromCurrent)", [&] { return std::make_shared<FadeInProcess>(d, graphic, 0.1f, true); }, 0.3f, 0.1f},
      {"in (d, g, end, !fromCurrent)", [&] { return std::make_shared<FadeInProcess>(d, graphic, 0.1f, false); }, 1, 0.1f},
      {"out (d, g)", [&] { return std::make_shared<FadeOutProcess>(d, graphic); }, 0, 1},
      {"out (d, g, fromCurrent)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, true); }, 0.3f, 1},
      {"out (d, g, !fromCurrent)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, false); }, 0, 1},
      {"out (d, g, end)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, 0.5f); }, 0, 0.5f},
      {"out (d, g, start, end)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, 0.2f, 0.9f); }, 0.2f, 0.9f},
      {"out (d, g, end, fromCurrent)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, 0.9f, true); }, 0.3f, 0.9f},
      {"out (d, g, end, !fromCurrent)", [&] { return std::make_shared<FadeOutProcess>(d, graphic, 0.9f, false); }, 0, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the process is made: the previous case left its end alpha behind, and the
    // fromCurrent variants read the alpha in the constructor, as the check of startValue() before
    // the launch shows.
    graphic->color({0.2f, 0.4f, 0.6f, 0.3f});
    ProcessManager m;
    auto p = c.make();
    EXPECT_FLOAT_EQ(p->startValue(), c.start);
    // The difference is signed. Fading from 0.3 to 0 stores -0.3, and the value at any moment is
    // the start plus a share of it.
    EXPECT_FLOAT_EQ(p->difference(), c.end - c.start);
    m.LaunchProcess(p);
    m.UpdateProcesses(0.5f);
    // Half of the duration gives half of the difference: from 0.8 to 0.1 the alpha is now 0.45.
    EXPECT_FLOAT_EQ(graphic->color().a, c.start + (c.end - c.start) * 0.5f);
    m.UpdateProcesses(0.5f);
    EXPECT_EQ(p->State(), ProcessState::TERMINATED);
    EXPECT_FLOAT_EQ(graphic->color().a, c.end);
    // Only the alpha is faded.
    EXPECT_EQ(graphic->color().r, 0.2f);
    EXPECT_EQ(graphic->color().g, 0.4f);
    EXPECT_EQ(graphic->color().b, 0.6f);
  }
}

// ---------------------------------------------------------------- moves by speed

TEST_F(ProcessLibraryTest, LinearInterpolationTellsEveryStepAndSnapsToItsEnd) {
  std::vector<float> told;
  auto q = std::make_shared<LinearInterpolateProcess>(0.0f, 1.0f, 1.0f, 0.1f);
  q->AddTimeUpdateCallback([&](float v) { told.push_back(v); });
  manager.LaunchProcess(q);
  for (int i = 0; i < 5; ++i) manager.UpdateProcesses(0.25f);
  EXPECT_EQ(told, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
  EXPECT_EQ(q->State(), ProcessState::TERMINATED);
  EXPECT_EQ(q->Current(), 1.0f);
}

// Adds nothing to the fixture but a name that groups the tests on scene objects. They rely on its
// SetUp and TearDown to clear the objects they create.
class ProcessSceneTest : public ProcessLibraryTest {};

// The speed of 3 is given without a direction, and SetInfo derives it from start and end: at 0.1 s
// per pass, x changes by -0.3 from 5 to 1 and by +0.3 from 1 to 5.
TEST_F(ProcessSceneTest, MoveXHeadsForItsEndAndSnapsWithinPointTwo) {
  struct Case {
    float start;
    float end;
  };
  const Case cases[] = {{5, 1}, {1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Engine::Transform* node = GameObject::Create("mover")->transform();
    // The x of 7 lies outside both paths, so the first step shows that movement begins at the
    // start given to SetInfo and not where the node stands. The 2 and 3 must survive, as only x is
    // written.
    node->position({7, 2, 3});
    ProcessManager m;
    std::vector<float> told;
    auto p = std::make_shared<TransformMoveXProcess>(node, 0.0f, 0.0f, 3.0f);
    p->AddTimeUpdateCallback([&](float v) { told.push_back(v); });
    p->SetInfo(c.start, c.end);
    EXPECT_EQ(p->Current(), c.start);
    m.LaunchProcess(p);
    float previous = c.start;
    int moves = 0;
    // The limit of 100 moves keeps the test from hanging should the process miss its end.
    while (p->State() == ProcessState::STARTED && moves < 100) {
      m.UpdateProcesses(0.1f);
      // The pass that snaps to the end is not a regular step of 0.3, so it is left out of the
      // count and the distance check.
      if (p->State() != ProcessState::STARTED) break;
      ++moves;
      const float x = node->position().x;
      EXPECT_NEAR(x - previous, c.start > c.end ? -0.3f : 0.3f, 1e-4f);
      previous = x;
    }
    // 5 -> 1.1 in thirteen steps of 0.3; 1.1 is within 0.2 of 1, so the next pass ends it.
    EXPECT_EQ(moves, 13);
    EXPECT_NEAR(previous, c.start > c.end ? 1.1f : 4.9f, 1e-4f);
    EXPECT_EQ(node->position(), (Vec3{c.end, 2, 3}));
    // Unlike LinearInterpolateProcess, this one does not report its steps to time-update
    // listeners; a caller has to read the node or Current().
    EXPECT_TRUE(told.empty());
  }
}

// Only SetInfo turns the speed towards the end. With the constructor alone, a speed of 3 moves x
// up from 5 to 8 in one second, although the end is 1, so the process is still running. A caller
// who wants to go down this way passes a negative speed.
TEST_F(ProcessSceneTest, MoveXConstructorTakesTheSpeedAsGiven) {
  Engine::Transform* node = GameObject::Create("mover")->transform();
  auto p = std::make_shared<TransformMoveXProcess>(node, 5.0f, 1.0f, 3.0f);
  manager.LaunchProcess(p);
  for (int i = 0; i < 10; ++i) manager.UpdateProcesses(0.1f);
  EXPECT_NEAR(node->position().x, 8.0f, 1e-4f);
  EXPECT_EQ(p->State(), ProcessState::STARTED);
}

// Progress is distance travelled over path length. The path from the origin to {3, 4, 0} is 5
// long, so at speed 2 a pass of 0.5 s covers 1 of 5, which is {0.6, 0.8, 0}. With passes of 1 s
// the third would reach 6 of 5 and is held at the end.
TEST_F(ProcessSceneTest, TranformInterpolationMovesAtItsSpeedAndClampsToTheEnd) {
  struct Case {
    float dt;
    std::vector<Vec3> positions;  // after each pass; the last one ends the process
  };
  const Case cases[] = {
      {0.5f, {{0.6f, 0.8f, 0}, {1.2f, 1.6f, 0}, {1.8f, 2.4f, 0}, {2.4f, 3.2f, 0}, {3, 4, 0}}},
      {1.0f, {{1.2f, 1.6f, 0}, {2.4f, 3.2f, 0}, {3, 4, 0}}},  // 1.2 of the way: clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    Engine::Transform* node = GameObject::Create("mover")->transform();
    ProcessManager m;
    auto p = std::make_shared<TranformInterpolateProcess>();
    p->SetInfo(node, {0, 0, 0}, {3, 4, 0}, 2.0f);
    m.LaunchProcess(p);
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      SCOPED_TRACE(i);
      // Checked before each pass, so the process cannot have ended earlier than the last listed
      // position.
      EXPECT_EQ(p->State(), ProcessState::STARTED);
      m.UpdateProcesses(c.dt);
      EXPECT_TRUE(Near(node->position(), c.positions[i]));
    }
    EXPECT_EQ(p->State(), ProcessState::TERMINATED);
    EXPECT_EQ(p->CurrentPosition(), (Vec3{}));
  }
  // A path of length 0 is complete at once.
  Engine::Transform* node = GameObject::Create("still")->transform();
  auto p = std::make_shared<TranformInterpolateProcess>();
  p->SetInfo(node, {1, 1, 1}, {1, 1, 1}, 2.0f);
  manager.LaunchProcess(p);
  manager.UpdateProcesses(0.1f);
  EXPECT_EQ(p->State(), ProcessState::TERMINATED);
  EXPECT_EQ(node->position(), (Vec3{1, 1, 1}));
}

// ---------------------------------------------------------------- transforms by duration

TEST_F(ProcessSceneTest, TransformInterpolationWritesWorldOrLocalPosition) {
  for (bool world : {true, false}) {
    SCOPED_TRACE(world);
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->position({10, 0, 0});
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform(), false);
    ProcessManager m;
    auto p = std::make_shared<TransformInterpolateProcess>();
    int completed = 0;
    p->SetInfo(child->transform(), {0, 0, 0}, {2, 4, 0}, 1.0f, world, 0.0f, nullptr, [&] { ++completed; });
    m.LaunchProcess(p);
    m.UpdateProcesses(0.5f);
    const Vec3 written = world ? child->transform()->position() : child->transform()->localPosition();
    EXPECT_TRUE(Near(written, {1, 2, 0}));
    m.UpdateProcesses(0.5f);
    const Vec3 final = world ? child->transform()->position() : child->transform()->localPosition();
    EXPECT_TRUE(Near(final, {2, 4, 0}));
    EXPECT_EQ(completed, 1);
  }
}

// Every process bound to a scene object, made so that it runs for a second in passes of 0.25 s.
struct Targeted {
  // Used for the trace and also to pick entries out of the list, so it has to match the names that
  // the tests compare with.
  const char* name;
  std::function<std::shared_ptr<Process>(GameObject* target, int& completed)> make;
};

// The distances and speeds are chosen to give one second too: a path of 1 at speed 1. Components
// are added to the target itself, so destroying it takes them along. Only the entries that accept
// a completion callback count in completed.
std::vector<Targeted> TargetedProcesses() {
  return {
      {"TransformScaleProcess",
       [](GameObject* target, int& completed) {
         auto p = std::make_shared<TransformScaleProcess>();
         p->SetInfo(target->transform(), {1, 1, 1}, {2, 2, 2}, 1.0f, 0.0f, nullptr, [&completed] { ++completed; });
         return p;
       }},
      {"TransformInterpolateProcess",
       [](GameObject* target, int& completed) {
         auto p = std::make_shared<TransformInterpolateProcess>();
         p->SetInfo(target->transform(), {}, {1, 0, 0}, 1.0f, true, 0.0f, nullptr, [&completed] { ++completed; });
         return p;
       }},
      {"SpriteFadeProcess",
       [](GameObject* target, int& completed) {
         auto p = std::make_shared<SpriteFadeProcess>();
         p->SetInfo(target->AddComponent<Engine::SpriteRenderer>(), 0.0f, 1.0f, 0.0f, [&completed] { ++completed; });
         return p;
       }},
      {"FadeInProcess",
       [](GameObject* target, int&) {
         return std::make_shared<FadeInProcess>(1.0f, target->AddComponent<Engine::Graphic>());
       }},
      {"FadeOutProcess",
       [](GameObject* target, int&) {
         return std::make_shared<FadeOutProcess>(1.0f, target->AddComponent<Engine::Graphic>());
       }},
      {"TransformMoveXProcess",
       [](GameObject* target, int&) { return std::make_shared<TransformMoveXProcess>(target->transform(), 0.0f, 1.0f, 1.0f); }},
      {"TranformInterpolateProcess",
       [](GameObject* target, int&) {
         auto p = std::make_shared<TranformInterpolateProcess>();
         p->SetInfo(target->transform(), {}, {1, 0, 0}, 1.0f);
         return p;
       }},
  };
}

TEST_F(ProcessSceneTest, ProcessWhoseTargetIsDestroyedMidRunCancelsItself) {
  for (const Targeted& c : TargetedProcesses()) {
    SCOPED_TRACE(c.name);
    GameObject* target = GameObject::Create("target");
    ProcessManager m;
    int completed = 0, notices = 0;
    auto p = c.make(target, completed);
    p->AddTerminateCallback([&] { ++notices; });
    m.LaunchProcess(p);
    m.UpdateProcesses(0.25f);
    ASSERT_EQ(p->State(), ProcessState::STARTED);

    // Destroyed after one of four passes, while the process still holds its pointer to the
    // transform or component. The process has to notice this by itself, since nobody calls
    // Cancel().
    Engine::DestroyImmediate(target);
    Engine::LogCapture log;
    // Two seconds of passes go well beyond the planned end, so a late completion or a second
    // cancellation would show up in the counts.
    for (int i = 0; i < 8; ++i) m.UpdateProcesses(0.25f);
    EXPECT_EQ(p->State(), ProcessState::CANCELLED);
    EXPECT_EQ(log.Count("count down Cancel"), 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(p.use_count(), 1);
  }
}

TEST_F(ProcessSceneTest, TargetGoneJustBeforeTheEndCancelsWithoutCompleting) {
  // Scale and sprite fade meet their target gone in the pass that ends them.
  for (const Targeted& c : TargetedProcesses()) {
    // Compared as std::string, because == on two const char* would compare addresses and not text.
    if (std::string(c.name) != "TransformScaleProcess" && std::string(c.name) != "SpriteFadeProcess") continue;
    SCOPED_TRACE(c.name);
    GameObject* target = GameObject::Create("target");
    ProcessManager m;
    int completed = 0;
    auto p = c.make(target, completed);
    m.LaunchProcess(p);
    // Brings the run to 0.75 of 1 s, so the next pass is the one that would write the end value
    // and call the completion callback.
    for (int i = 0; i < 3; ++i) m.UpdateProcesses(0.25f);
    ASSERT_EQ(p->State(), ProcessState::STARTED);

    Engine::DestroyImmediate(target);
    Engine::LogCapture log;
    for (int i = 0; i < 6; ++i) m.UpdateProcesses(0.25f);
    EXPECT_EQ(p->State(), ProcessState::CANCELLED);
    EXPECT_EQ(completed, 0);
    // Cancelled once, then dropped: it does not end again and again.
    EXPECT_EQ(log.Count("count down Cancel"), 1);
    EXPECT_EQ(p.use_count(), 1);
  }
}

// SetInfo takes no start alpha; the fade begins at the sprite's own 0.8. It runs to 0 within 1 s,
// after a delay of 0.5 s.
TEST_F(ProcessSceneTest, SpriteFadeGoesFromTheSpritesAlphaInWhiteAfterItsDelay) {
  auto* sprite = GameObject::Create("sprite")->AddComponent<Engine::SpriteRenderer>();
  sprite->color({0.2f, 0.4f, 0.6f, 0.8f});
  auto p = std::make_shared<SpriteFadeProcess>();
  int completed = 0;
  p->SetInfo(sprite, 0.0f, 1.0f, 0.5f, [&] { ++completed; });
  p->Attach(std::make_shared<TimedProcess>(1.0f));
  // A second SetInfo prepares the process afresh: it drops the attached follow-up and replaces the
  // callback, which is why completed ends at 1 and not 2.
  p->SetInfo(sprite, 0.0f, 1.0f, 0.5f, [&] { ++completed; });
  EXPECT_TRUE(p->Attached().empty());
  manager.LaunchProcess(p);

  // Two passes go to the delay and leave 0.8 untouched. After that each pass takes a quarter of
  // 0.8, that is 0.2, and the sixth pass below reaches 0.
  const float alphas[] = {0.8f, 0.8f, 0.6f, 0.4f, 0.2f};  // after each pass of 0.25 s
  for (std::size_t i = 0; i < std::size(alphas); ++i) {
    SCOPED_TRACE(i);
    manager.UpdateProcesses(0.25f);
    EXPECT_NEAR(sprite->color().a, alphas[i], 1e-5f);
  }
  // The colour written is white with the faded alpha.
  EXPECT_EQ(sprite->color().r, 1.0f);
  EXPECT_EQ(sprite->color().g, 1.0f);
  EXPECT_EQ(sprite->color().b, 1.0f);
  manager.UpdateProcesses(0.25f);
  EXPECT_EQ(p->State(), ProcessState::TERMINATED);
  EXPECT_EQ(sprite->color(), (ColorRGBA{1, 1, 1, 0}));
  EXPECT_EQ(completed, 1);
}

}  // namespace
