// SPDX-License-Identifier: MIT
// A pooled one-off visual effect: particles, optionally a trail, that can give itself back to
// its pool a set time after each time it is taken.
#pragma once
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/trail.h"
#include "puzzle/rules/game_types.h"

namespace Engine {
class ComponentData;
}

class Effect : public Engine::Component {
  ENGINE_COMPONENT(Effect)
 public:
  Effect() = default;
  Effect(const Effect&) = default;

  void Awake() override;
  // Starts the self-return when seftDestroy.
  void OnEnable() override;
  // Stops the particles (clearing them when clearParticle) and clears the trail.
  void OnDisable() override;
  // Turns the effect so that its up direction is upDir.
  virtual void SetInfo(Engine::Vec3 upDir);
  virtual Engine::Routine WaitToDestroy();

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(particleSystem);
    ctx.Remap(trail);
  }

  // Fills the editor-set fields from an object template.
  static void ReadTemplate(Effect& e, const Engine::ComponentData& d);

 protected:
  // Gives the effect back to the pool of its effectType.
  void DestroyEffect();

  Engine::Ref<Engine::ParticleSystem> particleSystem;
  bool clearParticle = false;
  EffectType effectType = EffectType::GearWin;
  bool seftDestroy = false;
  float waitToDestroyTime = 0.0f;
  // Made once at creation from waitToDestroyTime.
  Engine::WaitForSeconds waitToDestroy{};

 private:
  Engine::Ref<Engine::TrailRenderer> trail;
};
