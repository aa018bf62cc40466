// SPDX-License-Identifier: MIT
#include "shell/effect.h"

#include "platform/template_loader.h"
#include "puzzle/object_pooler.h"
#include "shell/game_manager.h"

// Runs the life of a pooled effect. ReadTemplate fills the fields and has to come before Awake,
// which turns the delay into the wait object; each enabling then starts a countdown that ends by
// handing the object to the pooler under its effectType. Disabling stops the particles and clears
// the trail, so nothing of the trail shows at the next use.
void Effect::Awake() { waitToDestroy = Engine::WaitForSeconds{waitToDestroyTime}; }

void Effect::OnEnable() {
  // Without seftDestroy no countdown starts, and something else has to return the effect.
  if (!seftDestroy) return;
  if (Engine::TrailRenderer* t = trail.get()) t->Clear();
  StartCoroutine(WaitToDestroy());
}

void Effect::OnDisable() {
  if (Engine::ParticleSystem* ps = particleSystem.get())
    ps->Stop(true, clearParticle ? Engine::ParticleSystemStopBehavior::StopEmittingAndClear
                                 : Engine::ParticleSystemStopBehavior::StopEmitting);
  if (Engine::TrailRenderer* t = trail.get()) t->Clear();
}

void Effect::SetInfo(Engine::Vec3 upDir) { transform()->up(upDir); }

Engine::Routine Effect::WaitToDestroy() {
  co_await waitToDestroy;
  DestroyEffect();
}

void Effect::DestroyEffect() { GameManager::Instance()->Pooler->DestroyEffect(effectType, gameObject()); }

void Effect::ReadTemplate(Effect& e, const Engine::ComponentData& d) {
  e.particleSystem = d.RefOf<Engine::ParticleSystem>("particleSystem");
  e.trail = d.RefOf<Engine::TrailRenderer>("trail");
  e.clearParticle = d.Bool("clearParticle", false);
  e.seftDestroy = d.Bool("seftDestroy", false);
  e.waitToDestroyTime = d.Float("waitToDestroyTime", 0.0f);
  if (e.waitToDestroyTime < 0) d.Fail("waitToDestroyTime", "expected 0 or more seconds");
  if (d.Has("effectType")) {
    const Engine::Json& v = d.json()["effectType"];
    bool ok = false;
    if (v.is_string()) {
      // A new EffectType has to be added to this list and to the number branch below, or templates
      // naming it fail.
      for (EffectType t : {EffectType::GearWin})
        if (ToString(t) == v.get<std::string>()) {
          e.effectType = t;
          ok = true;
        }
    } else if (v.is_number_integer() && v.get<long long>() == static_cast<long long>(EffectType::GearWin)) {
      e.effectType = EffectType::GearWin;
      ok = true;
    }
    if (!ok) d.Fail("effectType", "unknown EffectType (expected \"GearWin\" or 0)");
  }
}
