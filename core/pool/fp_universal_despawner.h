// SPDX-License-Identifier: MIT
// Sends its own object back to its pool: `delay` seconds after every take, and/or once the
// particle emitter or audio source found below it has finished (checked once a second).
//
// It re-arms on reuse only through OnFastInstantiate, so its pool must notify (a
// NotificationType other than None); in a pool that does not, it acts only for the first life of
// each instance.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/pool/ifast_pool_item.h"
#include "platform/audio.h"
#include "platform/object.h"
#include "platform/particles.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Pool {

class FPUniversalDespawner : public Engine::Component, public IFastPoolItem {
  ENGINE_COMPONENT_NAMED(FPUniversalDespawner, "Korvane.Core.Runtime.Pool.FPUniversalDespawner")
 public:
  // The options the editor sets.
  struct Settings {
    std::int32_t targetPoolID = 0;
    bool despawnDelayed = false;
    float delay = 0;
    bool despawnOnParticlesDead = false;
    bool resetParticleSystem = false;
    bool despawnOnAudioSourceStop = false;
  };

  FPUniversalDespawner() = default;
  explicit FPUniversalDespawner(const Settings& settings);
  FPUniversalDespawner(const FPUniversalDespawner&) = default;

  std::int32_t TargetPoolID() const { return targetPoolID; }
  void TargetPoolID(std::int32_t id) { targetPoolID = id; }
  bool DespawnDelayed() const { return despawnDelayed; }
  float Delay() const { return delay; }
  bool DespawnOnParticlesDead() const { return despawnOnParticlesDead; }
  bool ResetParticleSystem() const { return resetParticleSystem; }
  bool DespawnOnAudioSourceStop() const { return despawnOnAudioSourceStop; }

  void Start() override;
  void OnFastInstantiate() override;
  void OnFastDestroy() override;
  // The by-name forms of the two notifications (pools that notify by message).
  bool OnMessage(std::string_view name) override;
  void RemapRefs(const Engine::CloneContext& ctx) override;

 private:
  // Waits `seconds`, then gives the object to pool `targetPoolID` (made with this object as its
  // template if there is none).
  Engine::Routine CoDespawn(float seconds);
  // Once a second: has the sound stopped or have the particles died?
  Engine::Routine CoCheckAlive();

  std::int32_t targetPoolID = 0;
  bool despawnDelayed = false;
  float delay = 0;
  bool despawnOnParticlesDead = false;
  bool resetParticleSystem = false;
  bool despawnOnAudioSourceStop = false;

  bool needCheck = false;
  Engine::Ref<Engine::AudioSource> aSource;
  Engine::Ref<Engine::ParticleSystem> pSystem;
};

}  // namespace Korvane::Core::Runtime::Pool
