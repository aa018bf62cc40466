// SPDX-License-Identifier: MIT
// The music box above the board: a prince and a princess on their stands that show how the
// board is doing (idle, stuck) and play the win timeline, with a kiss burst and a heart.
#pragma once
#include <string_view>

#include "platform/animator.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timeline.h"
#include "puzzle/puzzle_services.h"

class MusicBox : public MusicBoxBase {
  ENGINE_COMPONENT(MusicBox)
 public:
  MusicBox() = default;
  MusicBox(const MusicBox& o);

  Engine::Ref<Engine::PlayableDirector> director;
  Engine::Ref<Engine::Transform> princeStand;
  Engine::Ref<Engine::Animator> princeAnimator;
  Engine::Ref<Engine::Renderer> princeRenderer;
  Engine::Ref<Engine::Transform> princessStand;
  Engine::Ref<Engine::Animator> princessAnimator;
  Engine::Ref<Engine::Renderer> princessRenderer;
  Engine::Ref<Engine::ParticleSystem> kissParticle;
  Engine::Ref<Engine::ParticleSystem> stuckParticle;
  Engine::MaterialPtr princeNormalMat;
  Engine::MaterialPtr princeKissMat;
  Engine::MaterialPtr princessNormalMat;
  Engine::MaterialPtr princessKissMat;
  Engine::Ref<Engine::Renderer> heart;
  Engine::ColorRGBA heartColor{1.0f, 0.3f, 0.45f, 1.0f};

  // Back to the start of a level: timeline stopped, stands home, figures idle, no kiss.
  void Reset() override;
  void SetStuck() override;
  void SetIdle() override;
  void PlayWinAnim() override;
  // Kiss burst, and the heart fading to heartColor over 1 s after a 1 s delay. Called by the
  // win timeline (a marker sends the message "PlayKissParticle").
  void PlayKissParticle();

  void Awake() override;
  void OnDestroy() override;
  bool OnMessage(std::string_view name) override;
  void RemapRefs(const Engine::CloneContext& ctx) override;

  Engine::Vec3 princeStandOrigin() const { return princeStandOriginPos; }
  Engine::Vec3 princessStandOrigin() const { return princessStandOriginPos; }

 private:
  void OnWinAnimFinished(Engine::PlayableDirector& director);

  Engine::Vec3 princeStandOriginPos{};
  Engine::Vec3 princessStandOriginPos{};
  // The director this box subscribed to, and its subscription, dropped when the box goes.
  Engine::Ref<Engine::PlayableDirector> subscribedDirector;
  int stoppedToken = 0;
};
