// SPDX-License-Identifier: MIT
#include "core/pool/fp_universal_despawner.h"

#include <string>

#include "core/pool/fast_pool_manager.h"
#include "platform/log.h"

namespace Korvane::Core::Runtime::Pool {

// Returns its object to a pool by timer or by polling. Start looks up the audio source and
// particle system once, and both it and OnFastInstantiate launch the coroutines; OnFastDestroy
// stops them when the object goes back. CoCheckAlive does not return the object itself but starts
// CoDespawn, the one place that calls the pool. needCheck carries the decision to poll from Start
// to later lives.
FPUniversalDespawner::FPUniversalDespawner(const Settings& s)
    : targetPoolID(s.targetPoolID),
      despawnDelayed(s.despawnDelayed),
      delay(s.delay),
      despawnOnParticlesDead(s.despawnOnParticlesDead),
      resetParticleSystem(s.resetParticleSystem),
      despawnOnAudioSourceStop(s.despawnOnAudioSourceStop) {}

void FPUniversalDespawner::RemapRefs(const Engine::CloneContext& ctx) {
  ctx.Remap(aSource);
  ctx.Remap(pSystem);
}

void FPUniversalDespawner::Start() {
  if (despawnDelayed) StartCoroutine(CoDespawn(delay));
  if (despawnOnAudioSourceStop) {
    aSource = gameObject()->GetComponentInChildren<Engine::AudioSource>();
    needCheck = true;
  }
  if (despawnOnParticlesDead) {
    pSystem = gameObject()->GetComponentInChildren<Engine::ParticleSystem>();
    needCheck = true;
  }
  if (needCheck) StartCoroutine(CoCheckAlive());
}

void FPUniversalDespawner::OnFastInstantiate() {
  if (despawnDelayed) StartCoroutine(CoDespawn(delay));
  if (needCheck) StartCoroutine(CoCheckAlive());
  if (despawnOnParticlesDead && pSystem && resetParticleSystem) pSystem->Play(true);
}

void FPUniversalDespawner::OnFastDestroy() {
  // A delay still pending from this life would otherwise run on and could cut the next one short.
  StopAllCoroutines();
  if (despawnOnParticlesDead && pSystem && resetParticleSystem) pSystem->Clear(true);
}

bool FPUniversalDespawner::OnMessage(std::string_view name) {
  if (name == "OnFastInstantiate") {
    OnFastInstantiate();
    return true;
  }
  if (name == "OnFastDestroy") {
    OnFastDestroy();
    return true;
  }
  return false;
}

Engine::Routine FPUniversalDespawner::CoDespawn(float seconds) {
  co_await Engine::WaitForSeconds{seconds};
  StopAllCoroutines();
  Engine::GameObject* self = gameObject();
  // Testing Instance() first lets the error name the object, which the manager's own message does
  // not.
  if (FastPoolManager::Instance()) {
    // Nothing of this component is touched after FastDestroy: a full pool destroys the object.
    if (FastPool* pool = FastPoolManager::GetPool(targetPoolID, self, false)) pool->FastDestroy(self);
  } else {
    Engine::Log::Error(
        "FastPoolManager is not present in the scene or being disabled! AutoDespawn will not working on GameObject " +
        self->name());
  }
}

Engine::Routine FPUniversalDespawner::CoCheckAlive() {
  while (true) {
    co_await Engine::WaitForSeconds{1.0f};
    // An empty reference does not trigger a despawn. A sound ending 2.3 seconds in is noticed by
    // the third check, at about 3 seconds.
    if ((despawnOnAudioSourceStop && aSource && !aSource->isPlaying()) ||
        (despawnOnParticlesDead && pSystem && !pSystem->IsAlive(true))) {
      StartCoroutine(CoDespawn(0.0f));
      // Leaving the loop keeps later checks from starting further despawns.
      co_return;
    }
  }
}

}  // namespace Korvane::Core::Runtime::Pool
