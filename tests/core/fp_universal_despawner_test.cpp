// SPDX-License-Identifier: MIT
#include "core/pool/fp_universal_despawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pool/fast_pool_manager.h"
#include "platform/audio.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;
using namespace Korvane::Core::Runtime::Pool;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr std::int32_t kPoolID = 7;

class DespawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
  }
  void TearDown() override { Scene::Clear(); }

  void MakeManager() { GameObject::Create("PoolManager")->AddComponent<FastPoolManager>(); }

  // A template "Effect" with a despawner that returns to pool kPoolID.
  static GameObject* MakeTemplate(FPUniversalDespawner::Settings settings) {
    settings.targetPoolID = kPoolID;
    GameObject* t = GameObject::CreateTemplate("Effect");
    t->AddComponent<FPUniversalDespawner>(settings);
    return t;
  }

  static void Step() { Frame::Run(1.0f / 60); }
  // Steps until `go` is deactivated (at most `limit` frames); the game time of that frame, or -1.
  static double StepUntilInactive(GameObject* go, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      Step();
      if (!go->activeSelf()) return Time::timeAsDouble();
    }
    return -1;
  }
};

TEST_F(DespawnerTest, DelayedDespawnReturnsTwoSecondsAfterEveryTake) {
  MakeManager();
  GameObject* effect = MakeTemplate({.despawnDelayed = true, .delay = 2});
  FastPool* pool = FastPoolManager::CreatePool(kPoolID, effect, true, 1, 0);
  pool->NotificationType = PoolItemNotificationType::Interface;
  Step();

  GameObject* instance = nullptr;
  for (int take = 0; take < 3; ++take) {
    SCOPED_TRACE(take);
    for (int i = 0; i < 20 * take; ++i) Step();
    const double takenAt = Time::timeAsDouble();
    GameObject* go = pool->FastInstantiate();
    if (instance) {
      EXPECT_EQ(go, instance);
    }
    instance = go;
    const double returnedAt = StepUntilInactive(go);
    EXPECT_GE(returnedAt - takenAt, 2.0 - 1e-5);
    EXPECT_LT(returnedAt - takenAt, 2.0 + kFrame - 1e-5);
    EXPECT_EQ(pool->Cached(), 1);
    EXPECT_EQ(Routines::CountOwnedBy(go->GetComponent<FPUniversalDespawner>()), 0u);
  }
}

TEST_F(DespawnerTest, ReturningEarlyCancelsThePendingReturn) {
  MakeManager();
  GameObject* effect = MakeTemplate({.despawnDelayed = true, .delay = 2});
  FastPool* pool = FastPoolManager::CreatePool(kPoolID, effect, true, 1, 0);
  pool->NotificationType = PoolItemNotificationType::SendMessage;
  GameObject* go = pool->FastInstantiate();
  for (int i = 0; i < 60; ++i) Step();
  pool->FastDestroy(go);
  for (int i = 0; i < 30; ++i) Step();
  const double takenAt = Time::timeAsDouble();
  ASSERT_EQ(pool->FastInstantiate(), go);
  const double returnedAt = StepUntilInactive(go);
  EXPECT_GE(returnedAt - takenAt, 2.0 - 1e-5);
  EXPECT_LT(returnedAt - takenAt, 2.0 + kFrame - 1e-5);
}

TEST_F(DespawnerTest, InAPoolThatDoesNotNotifyOnlyTheFirstLifeIsTimed) {
  MakeManager();
  GameObject* effect = MakeTemplate({.despawnDelayed = true, .delay = 2});
  FastPool* pool = FastPoolManager::CreatePool(kPoolID, effect, true, 0, 0);
  Step();
  GameObject* go = pool->FastInstantiate();
  // A new clone starts its timer in Start, the frame after it was made.
  const double takenAt = Time::timeAsDouble();
  const double returnedAt = StepUntilInactive(go);
  EXPECT_GE(returnedAt - takenAt, 2.0 + kFrame - 1e-5);
  EXPECT_LT(returnedAt - takenAt, 2.0 + 2 * kFrame - 1e-5);

  ASSERT_EQ(pool->FastInstantiate(), go);
  EXPECT_EQ(StepUntilInactive(go, 300), -1);
}

TEST_F(DespawnerTest, ReturnsAtTheFirstCheckAfterTheSoundStopped) {
  MakeManager();
  GameObject* effect = MakeTemplate({.despawnOnAudioSourceStop = true});
  GameObject* voice = GameObject::CreateTemplate("Voice");
  voice->AddComponent<AudioSource>()->clip(std::make_shared<AudioClip>("pop", 2.5f));
  voice->transform()->SetParent(effect->transform(), false);
  FastPool* pool = FastPoolManager::CreatePool(kPoolID, effect, true, 0, 0);
  Step();

  GameObject* go = pool->FastInstantiate();
  go->GetComponentInChildren<AudioSource>()->Play();
  const double takenAt = Time::timeAsDouble();
  // Start runs a frame after the take; checks come 1, 2 and 3 s after it; the clip ends 2.5 s
  // after the take; the 0-second return routine gives the object back one frame after the
  // check that saw it.
  const double returnedAt = StepUntilInactive(go);
  EXPECT_GE(returnedAt - takenAt, 3.0 + 2 * kFrame - 1e-5);
  EXPECT_LT(returnedAt - takenAt, 3.0 + 3 * kFrame - 1e-5);
  EXPECT_EQ(pool->Cached(), 1);
}

// An effect whose child emitter bursts once at play; its particles live `lifetime` seconds.
GameObject* MakeParticleTemplate(float lifetime, bool playOnAwake, bool reset) {
  FPUniversalDespawner::Settings settings{.despawnOnParticlesDead = true, .resetParticleSystem = reset};
  settings.targetPoolID = kPoolID;
  GameObject* t = GameObject::CreateTemplate("Sparks");
  t->AddComponent<FPUniversalDespawner>(settings);
  GameObject* emitter = GameObject::CreateTemplate("Emitter");
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->duration = 0.2f;
  ps->bursts = {{0.0f, 5}};
  ps->startLifetime = lifetime;
  ps->playOnAwake = playOnAwake;
  emitter->transform()->SetParent(t->transform(), false);
  return t;
}

TEST_F(DespawnerTest, ReturnsAtTheFirstOneSecondCheckAfterTheParticlesDied) {
  struct Case {
    float lifetime;
    double check;  // seconds after the take of the check that finds the emitter dead
  };
  const Case cases[] = {{0.3f, 1}, {1.3f, 2}, {2.7f, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lifetime);
    Scene::Clear();
    Time::Reset();
    MakeManager();
    FastPool* pool = FastPoolManager::CreatePool(kPoolID, MakeParticleTemplate(k.lifetime, true, false), true, 0, 0);
    pool->NotificationType = PoolItemNotificationType::Interface;
    Step();

    // First life: a new clone, whose checks start in Start, a frame after the take.
    double takenAt = Time::timeAsDouble();
    GameObject* go = pool->FastInstantiate();
    double returnedAt = StepUntilInactive(go);
    EXPECT_GE(returnedAt - takenAt, k.check + 2 * kFrame - 1e-5);
    EXPECT_LT(returnedAt - takenAt, k.check + 3 * kFrame - 1e-5);

    // Reused: the emitter replays when the object is enabled, the checks start with the take,
    // and the 0-second return comes one frame after the check.
    for (int i = 0; i < 10; ++i) Step();
    takenAt = Time::timeAsDouble();
    ASSERT_EQ(pool->FastInstantiate(), go);
    returnedAt = StepUntilInactive(go);
    EXPECT_GE(returnedAt - takenAt, k.check + kFrame - 1e-5);
    EXPECT_LT(returnedAt - takenAt, k.check + 2 * kFrame - 1e-5);
  }
}

TEST_F(DespawnerTest, ResetParticleSystemReplaysOnTakeAndClearsOnReturn) {
  MakeManager();
  FastPool* pool = FastPoolManager::CreatePool(kPoolID, MakeParticleTemplate(3.0f, false, true), true, 1, 0);
  pool->NotificationType = PoolItemNotificationType::Interface;
  Step();
  // The emitter is found in Start, so the first take cannot replay it: it never plays, and the
  // first check finds it dead.
  GameObject* go = pool->FastInstantiate();
  auto* ps = go->GetComponentInChildren<ParticleSystem>();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_GT(StepUntilInactive(go), 0);

  ASSERT_EQ(pool->FastInstantiate(), go);
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(ps->particleCount(), 5);
  pool->FastDestroy(go);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(DespawnerTest, WithoutAManagerTheObjectStaysAndTheErrorNamesIt) {
  GameObject* go = GameObject::Create("Spark");
  go->AddComponent<FPUniversalDespawner>(FPUniversalDespawner::Settings{.despawnDelayed = true, .delay = 0.5f});
  LogCapture log;
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"FastPoolManager is not present in the scene or being disabled! AutoDespawn will "
                                      "not working on GameObject Spark"}));
  EXPECT_TRUE(go->activeSelf());
}

TEST_F(DespawnerTest, WithoutAPoolOneIsMadeWithTheObjectAsItsTemplate) {
  MakeManager();
  GameObject* go = GameObject::Create("Spark");
  auto* despawner =
      go->AddComponent<FPUniversalDespawner>(FPUniversalDespawner::Settings{.despawnDelayed = true, .delay = 0.5f});
  despawner->TargetPoolID(12);
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_FALSE(go->activeSelf());
  ASSERT_EQ(FastPoolManager::Instance()->Pools().count(12), 1u);
  EXPECT_EQ(FastPoolManager::Instance()->Pools().at(12).Cached(), 1);
}

}  // namespace
