// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "effects_test_canvas.h"
#include "platform/frame.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (g++ ships no header for it): calls the
// hooks on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
// Turns on the hooks and the body of the allocation test at the end; in builds without
// AddressSanitizer that test is skipped.
#define EFFECTS_COUNT_ALLOCATIONS 1
#endif

using namespace Engine;

namespace {
// The cases set up particle systems, drive them by hand in frames of this fixed length and then
// read counts, positions, velocities and paints. Results thus depend on the number of frames run
// and the random seed, not on the machine's speed. The fixtures share a scene, a clock and a
// random generator with the engine, so these are reset around each case, and loops over tables
// clear the scene again between rows. Expected numbers come from simple arithmetic on lifetimes,
// rates and speeds, with tolerances for the frame steps.
constexpr float kDt = 1.0f / 60;

void RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame::Run(kDt);
}
// Times become whole frames: 0.45 s is 27 of them. Rounding keeps a product that lands a hair
// under a whole number from losing a frame.
void RunSeconds(float s) { RunFrames(static_cast<int>(std::lround(s * 60))); }

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    // A fixed seed makes the random directions, lifetimes and speeds the same in each run of a
    // case.
    Random::InitState(1234);
  }
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }

  // A stopped system that does not play on enabling, with particles that outlive the test
  // unless a test says otherwise.
  static ParticleSystem* MakeSystem(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Playing on awake is the default, so adding the component to an active object may already
    // have started it. Clearing the flag alone would not undo that, hence the stop that follows.
    ps->playOnAwake = false;
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->startLifetime = 10.0f;
    return ps;
  }
};

float Distance(const Vec3& a, const Vec3& b) { return (a - b).Length(); }
}  // namespace

// ---------------------------------------------------------------- emission

struct EmissionCase {
  const char* name;
  // Each burst is a time within the cycle, in seconds, and a number of particles.
  std::vector<ParticleBurst> bursts;
  float rate;
  float duration;
  bool loop;
  int maxParticles;
  float seconds;
  // Particles alive at the end. MakeSystem's lifetime of 10 s is longer than any row runs, so this
  // is also the number emitted so far.
  int expected;
  // Nonzero only for the plain rate, where a particle due right at the end may fall on either side
  // of it.
  int tolerance;
};

// Two rows worked out: a burst of 4 on a cycle of 0.5 s run for 1.1 s fires at 0, 0.5 and 1.0,
// which makes 12; a rate of 30 per second with a duration of 1 s gives about 30, although the run
// lasts 2 s.
TEST_F(ParticlesTest, EmitsBurstsAndRateOnItsClock) {
  const std::vector<EmissionCase> cases = {
      {"burst at 0 in the first frame", {{0, 10}}, 0, 1, false, 200, kDt, 10, 0},
      {"second burst not reached yet", {{0, 5}, {0.5f, 7}}, 0, 1, false, 200, 0.25f, 5, 0},
      {"both bursts passed", {{0, 5}, {0.5f, 7}}, 0, 1, false, 200, 0.6f, 12, 0},
      {"burst at the very end of a run", {{1.0f, 3}}, 0, 1, false, 200, 2.0f, 3, 0},
      {"rate stops with the duration", {}, 30, 1, false, 200, 2.0f, 30, 1},
      {"looping burst fires every cycle", {{0, 4}}, 0, 0.5f, true, 200, 1.1f, 12, 0},
      {"max particles caps a burst", {{0, 100}}, 0, 1, false, 30, 0.1f, 30, 0},
      {"max particles caps a rate", {}, 600, 1, true, 25, 1.0f, 25, 0},
  };
  for (const EmissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene::Clear();
    ParticleSystem* ps = MakeSystem("ps");
    ps->bursts = c.bursts;
    ps->rateOverTime = c.rate;
    ps->duration = c.duration;
    ps->loop = c.loop;
    ps->maxParticles = c.maxParticles;
    ps->Play();
    RunSeconds(c.seconds);
    EXPECT_NEAR(ps->particleCount(), c.expected, c.tolerance);
  }
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = MakeSystem("ps");
  ps->bursts = {{0, 10}};
  ps->duration = 0.2f;
  ps->startLifetime = 0.5f;
  ps->Play();
  // Past the duration of 0.2 s but short of the lifetime of 0.5 s: nothing new is born and nothing
  // has died. The system still counts as playing until its last particle is gone, at 0.55 s in the
  // next check.
  RunSeconds(0.45f);
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());  // its duration is over
  RunSeconds(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->isPlaying());

  // Random lifetimes stay inside their range.
  ps->startLifetime = {0.2f, 0.4f};
  ps->Play();
  // 0.15 s is below the shortest lifetime, so all ten must live; the 0.3 s after it bring the age
  // to 0.45 s, above the longest.
  RunSeconds(0.15f);
  EXPECT_EQ(ps->particleCount(), 10);
  RunSeconds(0.3f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, ShapesPlaceAndAimParticles) {
  struct ShapeCase {
    const char* name;
    ParticleShape shape;
    float radius;
    float angle;
  };
  const ShapeCase cases[] = {
      {"point", ParticleShape::Point, 3.0f, 0},
      {"circle", ParticleShape::Circle, 1.0f, 0},
      {"cone", ParticleShape::Cone, 0.5f, 30.0f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene::Clear();
    ParticleSystem* ps = MakeSystem("ps");
    ps->shape = c.shape;
    ps->shapeRadius = c.radius;
    ps->shapeAngle = c.angle;
    ps->startSpeed = 2.0f;
    // Emit works without Play, and no frame runs before the checks, so positions and velocities
    // are those given at birth.
    ps->Emit(200);
    ASSERT_EQ(ps->particleCount(), 200);
    bool sawLeft = false, sawRight = false, sawDown = false;
    for (const Particle& p : ps->particles()) {
      EXPECT_NEAR(p.velocity.Length(), 2.0f, 1e-4f);
      EXPECT_EQ(p.position.z, 0.0f);
      switch (c.shape) {
        case ParticleShape::Point:
          EXPECT_EQ(p.position, (Vec3{}));
          break;
        case ParticleShape::Circle:
          EXPECT_LE(p.position.Length(), 1.0f + 1e-5f);
          EXPECT_GE(Vec3::Dot(p.position, p.velocity), -1e-5f);  // outward
          break;
        case ParticleShape::Cone: {
          EXPECT_LE(std::fabs(p.position.x), 0.5f);
          EXPECT_EQ(p.position.y, 0.0f);
          // The cone opens along +y, so the y part divided by the speed of 2 is the cosine of the
          // angle to its axis.
          const float degrees = std::acos(p.velocity.y / 2.0f) * 180.0f / 3.14159265f;
          EXPECT_LE(degrees, 30.0f + 1e-3f);
          break;
        }
      }
      // In the cone the sideways speed reaches 2 sin 30° = 1, so 0.5 is well within reach of 200
      // particles on both sides. Its y speed stays above 2 cos 30° = 1.73, so none goes down,
      // while the other two shapes aim all round.
      sawLeft = sawLeft || p.velocity.x < -0.5f;
      sawRight = sawRight || p.velocity.x > 0.5f;
      sawDown = sawDown || p.velocity.y < -0.5f;
    }
    EXPECT_TRUE(sawLeft && sawRight);
    EXPECT_EQ(sawDown, c.shape != ParticleShape::Cone);
  }
}

TEST_F(ParticlesTest, GravityAndDragShapeTheFlight) {
  ParticleSystem* falling = MakeSystem("falling");
  falling->startSpeed = 0.0f;
  falling->gravity = {0, -10, 0};
  falling->Emit(1);
  ParticleSystem* braked = MakeSystem("braked");
  braked->startSpeed = 4.0f;
  braked->shapeAngle = 0;
  braked->drag = 2.0f;
  braked->Emit(1);
  RunSeconds(1.0f);
  // The exact fall is 10 / 2 = 5 units. Sixty steps miss it by about 0.08, depending on whether
  // speed or position moves first, and the tolerance leaves room for either.
  EXPECT_NEAR(falling->particles()[0].position.y, -5.0f, 0.15f);
  EXPECT_NEAR(falling->particles()[0].velocity.y, -10.0f, 0.01f);
  // Drag is exponential decay: after 1 s at drag 2 the speed is 4e^-2, about 0.54. The path is
  // speed over drag times what has decayed, 4 / 2 * (1 - e^-2), about 1.73.
  EXPECT_NEAR(braked->particles()[0].velocity.y, 4.0f * std::exp(-2.0f), 0.02f);
  EXPECT_NEAR(braked->particles()[0].position.y, 2.0f * (1 - std::exp(-2.0f)), 0.05f);
}

TEST_F(ParticlesTest, SimulationSpaceDecidesWhetherParticlesFollowTheObject) {
  const struct {
    ParticleSimulationSpace space;
    float expectedX;
  } cases[] = {{ParticleSimulationSpace::World, 0.0f}, {ParticleSimulationSpace::Local, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space == ParticleSimulationSpace::World ? "world" : "local");
    Scene::Clear();
    ParticleSystem* ps = MakeSystem("ps");
    ps->simulationSpace = c.space;
    // With no speed of its own, the particle can only change its x through the object's move.
    ps->startSpeed = 0.0f;
    ps->Emit(1);
    RunFrames(1);
    ps->transform()->position({3, 0, 0});
    RunFrames(1);
    EXPECT_NEAR(ps->ParticleWorldPosition(0).x, c.expectedX, 1e-5f);
  }
}

// ---------------------------------------------------------------- stopping

class ParticlesStopTest : public ParticlesTest {
 protected:
  // Leaves about 30 particles (60 per second for 0.5 s) with ages spread from 0 to 0.5 s. None has
  // reached the lifetime of 1 s yet, which the stop tests below rely on.
  ParticleSystem* MakeRunningEmitter() {
    ParticleSystem* ps = MakeSystem("ps");
    ps->loop = true;
    ps->rateOverTime = 60;
    ps->startLifetime = 1.0f;
    ps->Play();
    RunSeconds(0.5f);
    return ps;
  }
};

TEST_F(ParticlesStopTest, StopEmittingLetsLiveParticlesFinish) {
  ParticleSystem* ps = MakeRunningEmitter();
  const int before = ps->particleCount();
  ASSERT_GE(before, 25);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmitting);
  EXPECT_EQ(ps->particleCount(), before);
  // Unlike a duration that runs out, an explicit stop ends playing at once, even with particles
  // still alive.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->IsAlive());
  int last = before;
  for (int i = 0; i < 40; ++i) {  // 0.5 s .. 1.17 s: the oldest die, none are born
    RunFrames(1);
    EXPECT_LE(ps->particleCount(), last);
    last = ps->particleCount();
  }
  // After these 40 frames the oldest would be about 1.17 s old and are gone, while the youngest
  // are about 0.67 s old and remain. The next 0.5 s takes those past 1 s too.
  EXPECT_GT(last, 0);
  EXPECT_LT(last, before);
  EXPECT_TRUE(ps->IsAlive());
  RunSeconds(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesStopTest, StopEmittingAndClearRemovesParticlesAtOnce) {
  ParticleSystem* ps = MakeRunningEmitter();
  ASSERT_GT(ps->particleCount(), 0);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  // Running on shows that emission has ended as well; a mere clear would fill the system again.
  RunSeconds(0.2f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesStopTest, ClearKeepsEmittingAndPlayRestartsAStoppedSystem) {
  ParticleSystem* ps = MakeRunningEmitter();
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  // No particle is left, but a system that still emits counts as alive.
  EXPECT_TRUE(ps->IsAlive());
  RunSeconds(0.1f);
  EXPECT_GT(ps->particleCount(), 0);

  // The default stop leaves the living particles, which the count taken next depends on.
  ps->Stop();
  const int left = ps->particleCount();
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->time(), 0.0f);
  EXPECT_EQ(ps->particleCount(), left);  // playing again keeps what is alive
  RunSeconds(0.1f);
  EXPECT_GT(ps->particleCount(), left);
}

// ---------------------------------------------------------------- child emitters

class ParticlesFamilyTest : public ParticlesTest {
 protected:
  void SetUp() override {
    ParticlesTest::SetUp();
    root = MakeSystem("root");
    child = MakeSystem("child", root->transform());
    grandchild = MakeSystem("grandchild", child->transform());
    // All three get the same single burst, so a count of 5 means started once and 0 means not
    // started or cleared. The burst is over after 0.1 s, but its particles last 1 s.
    for (ParticleSystem* ps : {root, child, grandchild}) {
      ps->bursts = {{0, 5}};
      ps->duration = 0.1f;
      ps->startLifetime = 1.0f;
    }
  }
  std::vector<int> Counts() const { return {root->particleCount(), child->particleCount(), grandchild->particleCount()}; }

  ParticleSystem* root = nullptr;
  ParticleSystem* child = nullptr;
  ParticleSystem* grandchild = nullptr;
};

TEST_F(ParticlesFamilyTest, PlayReachesChildrenOnlyWhenAsked) {
  root->Play(false);
  RunFrames(1);
  EXPECT_EQ(Counts(), (std::vector<int>{5, 0, 0}));
  root->Play(true);  // root is emitting already: only the children start
  RunFrames(1);
  // Had the second Play restarted the root, its burst would have fired again and it would show 10.
  EXPECT_EQ(Counts(), (std::vector<int>{5, 5, 5}));
}

TEST_F(ParticlesFamilyTest, IsAliveCountsChildrenOnlyWhenAsked) {
  root->Play();
  RunSeconds(0.2f);  // every duration is over; the particles live on
  root->Clear(false);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 5, 5}));
  EXPECT_FALSE(root->IsAlive(false));
  EXPECT_TRUE(root->IsAlive(true));
  child->Clear(false);
  EXPECT_TRUE(root->IsAlive(true));  // the grandchild still has particles
  // Brings the particles to about 1.2 s, past their lifetime, in the child and grandchild alike.
  RunSeconds(1.0f);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(root->IsAlive(true));
}

TEST_F(ParticlesFamilyTest, StopAndClearReachInactiveChildren) {
  // Looping repeats the burst every 0.1 s, so a system that goes on emitting after a clear soon
  // has particles again.
  for (ParticleSystem* ps : {root, child, grandchild}) ps->loop = true;
  root->Play();
  RunSeconds(0.2f);
  // This takes the grandchild out of the active hierarchy too, so the clear has to reach two
  // levels of inactive objects.
  child->gameObject()->SetActive(false);  // an effect stops its children while being disabled
  root->Clear(true);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
  RunSeconds(0.2f);
  // Clearing does not stop the root, which fills up again on its next cycles.
  EXPECT_GT(root->particleCount(), 0);
  EXPECT_EQ(child->particleCount(), 0);  // inactive: emits nothing

  child->gameObject()->SetActive(true);
  root->Play();
  RunSeconds(0.2f);
  child->gameObject()->SetActive(false);
  root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(root->IsAlive(true));
}

TEST_F(ParticlesTest, SubEmitterBurstsWhereAParticleDies) {
  ParticleSystem* rocket = MakeSystem("rocket");
  rocket->simulationSpace = ParticleSimulationSpace::World;
  rocket->bursts = {{0, 1}};
  rocket->duration = 0.1f;
  rocket->startLifetime = 0.5f;
  rocket->startSpeed = 6.0f;
  rocket->shapeAngle = 0;
  rocket->startColor = ColorRGBA{1, 0.2f, 0.2f, 1};
  ParticleSystem* sparks = MakeSystem("sparks", rocket->transform());
  sparks->simulationSpace = ParticleSimulationSpace::World;
  sparks->shape = ParticleShape::Point;
  sparks->startSpeed = 2.0f;
  sparks->startLifetime = 0.5f;
  rocket->subEmitterOnDeath = sparks;
  rocket->subEmitterCount = 12;
  rocket->subEmitterInheritColor = true;

  // Without the children: the sparks must come only from the rocket's death, not from an emission
  // of their own.
  rocket->Play(false);
  RunSeconds(0.45f);
  ASSERT_EQ(rocket->particleCount(), 1);
  EXPECT_EQ(sparks->particleCount(), 0);
  Vec3 last{};
  // The position has to be read before each frame, because the particle is gone after the one in
  // which it dies. The limit of ten frames ends the loop if it never does.
  for (int i = 0; i < 10 && rocket->particleCount() > 0; ++i) {
    last = rocket->ParticleWorldPosition(0);
    RunFrames(1);
  }
  ASSERT_EQ(rocket->particleCount(), 0);
  ASSERT_EQ(sparks->particleCount(), 12);
  // At 6 units per second for nearly 0.5 s the rocket has climbed to about 3.
  EXPECT_GT(last.y, 2.0f);
  for (int i = 0; i < sparks->particleCount(); ++i) {
    // Between the last reading and the burst the rocket moves at most one frame, 0.1 units, and a
    // spark about 0.03 more, so 0.5 is ample yet still far from the emitter at the origin.
    EXPECT_LT(Distance(sparks->ParticleWorldPosition(i), last), 0.5f);
    EXPECT_EQ(sparks->particles()[static_cast<std::size_t>(i)].color, (ColorRGBA{1, 0.2f, 0.2f, 1}));
  }
  EXPECT_FALSE(rocket->IsAlive(false));
  // The rocket's own system is finished, but sparks is its child and still has particles.
  EXPECT_TRUE(rocket->IsAlive(true));
  RunSeconds(0.6f);
  EXPECT_FALSE(rocket->IsAlive(true));
}

TEST_F(ParticlesTest, SubEmitterOfAClonePointsAtTheClonesChild) {
  ParticleSystem* rocket = MakeSystem("rocket");
  ParticleSystem* sparks = MakeSystem("sparks", rocket->transform());
  rocket->subEmitterOnDeath = sparks;
  // Cloning must turn a reference into the copied hierarchy to the matching copy. If it kept the
  // old target, the clone's dying particles would burst in the original's sparks, which the last
  // check rules out.
  GameObject* copy = Instantiate(rocket->gameObject());
  auto* copyRocket = copy->GetComponent<ParticleSystem>();
  auto* copySparks = copy->transform()->Find("sparks")->gameObject()->GetComponent<ParticleSystem>();
  EXPECT_EQ(copyRocket->subEmitterOnDeath.get(), copySparks);

  copyRocket->startLifetime = 0.05f;
  copyRocket->subEmitterCount = 4;
  copyRocket->Emit(1);
  RunSeconds(0.1f);
  EXPECT_EQ(copySparks->particleCount(), 4);
  EXPECT_EQ(sparks->particleCount(), 0);
}

// ---------------------------------------------------------------- lifecycle

TEST_F(ParticlesTest, PlayOnAwakeReplaysEachTimeTheObjectIsEnabled) {
  GameObject* go = GameObject::Create("effect");
  // Made inactive before the component is added, so that the burst and lifetimes are set before
  // the first automatic play.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->bursts = {{0, 3}};
  ps->duration = 0.1f;
  ps->startLifetime = 0.5f;
  EXPECT_FALSE(ps->isPlaying());
  go->SetActive(true);  // taken from a pool
  RunFrames(1);
  EXPECT_EQ(ps->particleCount(), 3);

  go->SetActive(false);  // returned without clearing: the particles die on schedule, unseen
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive());
  // Particles go on ageing while the object is inactive; otherwise the old three would still be
  // there when it is enabled again, and the last count would be 6.
  RunSeconds(0.6f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  go->SetActive(true);  // taken again
  // Playing starts with the enabling itself, before any frame has run.
  EXPECT_TRUE(ps->isPlaying());
  RunFrames(1);
  EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticlesTest, SameSeedGivesTheSameParticles) {
  // Scene, clock and generator are all reset, so the seed is the only thing that differs between
  // runs.
  auto run = [](std::uint32_t seed) {
    Scene::Clear();
    Time::Reset();
    Random::InitState(seed);
    ParticleSystem* ps = MakeSystem("ps");
    ps->loop = true;
    ps->rateOverTime = 40;
    ps->bursts = {{0, 10}};
    ps->shapeRadius = 0.5f;
    ps->shapeAngle = 30;
    ps->startSpeed = {1.0f, 3.0f};
    ps->startLifetime = {0.3f, 0.6f};
    ps->startColor = {ColorRGBA{1, 0, 0, 1}, ColorRGBA{0, 0, 1, 1}};
    ps->Play();
    RunSeconds(0.5f);
    std::vector<float> state;
    for (const Particle& p : ps->particles()) {
      // Four numbers per particle: two for the path, one for the birth time and one for the random
      // colour.
      state.insert(state.end(), {p.position.x, p.position.y, p.age, p.color.r});
    }
    return state;
  };
  const std::vector<float> a = run(7);
  // More than ten particles, so the comparisons below do not pass on empty or nearly empty lists.
  ASSERT_GT(a.size(), 40u);
  EXPECT_EQ(run(7), a);
  EXPECT_NE(run(8), a);
}

// ---------------------------------------------------------------- drawing

TEST_F(ParticlesTest, DrawsFadingShrinkingGlowingDotsInLocalSpace) {
  ParticleSystem* ps = MakeSystem("ps");
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->startSpeed = 0.0f;
  ps->startSize = 0.4f;
  ps->startLifetime = 1.0f;
  ps->startColor = ColorRGBA{1, 0.5f, 0, 1};
  ps->colorOverLifetimeEnd = {1, 1, 1, 0};
  ps->sizeOverLifetimeEnd = 0.5f;
  ps->material()->color = {1, 1, 1, 0.5f};
  ps->Emit(1);

  EffectsTest::RecordingCanvas fresh;
  ps->Draw(fresh);
  // The order counts: the halo is painted first so that the dot lies on top of it.
  ASSERT_EQ(fresh.paints.size(), 2u);
  const EffectsTest::Paint& halo = fresh.paints[0];
  const EffectsTest::Paint& dot = fresh.paints[1];
  EXPECT_EQ(halo.kind, EffectsTest::Paint::Radial);
  // Sizes are diameters: a start size of 0.4 is a radius of 0.2, which haloSize then multiplies.
  EXPECT_NEAR(halo.r1, 0.2f * ps->haloSize, 1e-5f);
  EXPECT_NEAR(halo.color.a, 0.5f * ps->haloAlpha, 1e-5f);
  EXPECT_EQ(halo.outer.a, 0.0f);
  EXPECT_EQ(dot.kind, EffectsTest::Paint::Solid);
  ASSERT_EQ(dot.circles.size(), 1u);
  EXPECT_NEAR(dot.circles[0].r, 0.2f, 1e-5f);
  EXPECT_EQ(dot.color, (ColorRGBA{1, 0.5f, 0, 0.5f}));  // start colour tinted by the material

  ps->transform()->position({1, 0, 0});  // world particles stay behind the moving emitter
  // Half of the lifetime of 1 s: the size factor is midway between 1 and 0.5, so the radius is 0.2
  // * 0.75 = 0.15, and the opacity is 0.5 from the material times 0.5 from the fade, 0.25.
  RunSeconds(0.5f);
  EffectsTest::RecordingCanvas half;
  ps->Draw(half);
  const auto solids = half.Solids();
  ASSERT_EQ(solids.size(), 1u);
  // Drawing is in the object's own space: a particle at world x 0, seen from an emitter now at 1,
  // lies at -1.
  EXPECT_NEAR(solids[0].circles[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(solids[0].circles[0].r, 0.15f, 0.01f);
  EXPECT_NEAR(solids[0].color.a, 0.25f, 0.01f);
}

#if defined(EFFECTS_COUNT_ALLOCATIONS)
namespace {
// The hooks see allocations of the whole process, on whatever thread, so this flag limits the
// count to the measured loop and both variables are atomic.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// Must not allocate: it runs inside the allocator and would call itself.
void OnMalloc(const volatile void*, std::size_t) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
}  // namespace
#endif

TEST_F(ParticlesTest, PlayingEmitterAllocatesNothingPerFrame) {
#if !defined(EFFECTS_COUNT_ALLOCATIONS)
  GTEST_SKIP() << "allocations are counted through the AddressSanitizer allocator";
#else
  // Static, so that repeating the test in one process does not install the hooks again and count
  // each allocation twice.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
  ASSERT_TRUE(installed);
  ParticleSystem* ps = MakeSystem("fireworks");
  ps->simulationSpace = ParticleSimulationSpace::World;
  ps->loop = true;
  ps->duration = 0.5f;
  ps->rateOverTime = 120;
  ps->bursts = {{0, 20}, {0.25f, 20}};
  ps->startLifetime = {0.3f, 0.8f};
  ps->startSpeed = {1, 4};
  ps->gravity = {0, -3, 0};
  ps->drag = 0.5f;
  ps->maxParticles = 150;
  ParticleSystem* sparks = MakeSystem("sparks", ps->transform());
  sparks->startLifetime = 0.3f;
  sparks->maxParticles = 300;
  ps->subEmitterOnDeath = sparks;
  ps->subEmitterCount = 3;
  ps->Play();
  RunSeconds(1.0f);  // up to a steady state: full buffers, deaths every frame
  ASSERT_GT(ps->particleCount(), 50);

  EffectsTest::NullCanvas canvas;
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 120; ++i) {
    // The systems are stepped directly rather than through Frame::Run, which keeps the rest of the
    // engine's frame out of the count.
    ps->Step(kDt);
    sparks->Step(kDt);
    ps->Draw(canvas);
    sparks->Draw(canvas);
  }
  // Off before the checks, since the test library may allocate while it reports.
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // A loop that drew nothing would also allocate nothing, so this shows that the drawing code
  // really ran.
  EXPECT_GT(canvas.calls, 0);
#endif
}
