// SPDX-License-Identifier: MIT
#include "shell/music_box.h"

#include "platform/tween.h"
#include "shell/animator_parameter.h"

using Engine::ParticleSystemStopBehavior;

// Drives the two figures, their particles, the heart and the win timeline. Awake records where the
// stands are and subscribes to the director, so Reset, which puts the stands back there, must come
// after it. SetIdle undoes what SetStuck and the kiss changed. The copy takes the references and
// materials but not the recorded positions or the subscription, which each box gets in its own
// Awake.
MusicBox::MusicBox(const MusicBox& o)
    : MusicBoxBase(o),
      director(o.director),
      princeStand(o.princeStand),
      princeAnimator(o.princeAnimator),
      princeRenderer(o.princeRenderer),
      princessStand(o.princessStand),
      princessAnimator(o.princessAnimator),
      princessRenderer(o.princessRenderer),
      kissParticle(o.kissParticle),
      stuckParticle(o.stuckParticle),
      princeNormalMat(o.princeNormalMat),
      princeKissMat(o.princeKissMat),
      princessNormalMat(o.princessNormalMat),
      princessKissMat(o.princessKissMat),
      heart(o.heart),
      heartColor(o.heartColor) {}

void MusicBox::Awake() {
  princeStandOriginPos = princeStand->localPosition();
  princessStandOriginPos = princessStand->localPosition();
  // Kept apart from the public field, so that OnDestroy gives the token back to the director that
  // issued it even if `director` is changed meanwhile.
  subscribedDirector = director;
  stoppedToken = director->stopped.Add([this](Engine::PlayableDirector& d) { OnWinAnimFinished(d); });
}

void MusicBox::OnDestroy() {
  // The director may outlive the box; its handler must not call into a destroyed box.
  if (Engine::PlayableDirector* d = subscribedDirector.get()) d->stopped.Remove(stoppedToken);
  subscribedDirector = nullptr;
  stoppedToken = 0;
}

void MusicBox::OnWinAnimFinished(Engine::PlayableDirector&) {}

void MusicBox::Reset() {
  director->Stop();
  princeStand->localPosition(princeStandOriginPos);
  princeStand->localEulerAngles({0, 0, 0});
  princessStand->localPosition(princessStandOriginPos);
  princessStand->localEulerAngles({0, 0, 0});
  SetIdle();
  kissParticle->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
}

void MusicBox::SetStuck() {
  princeAnimator->SetTrigger(AnimatorParameter::Stuck);
  princessAnimator->SetTrigger(AnimatorParameter::Stuck);
  stuckParticle->Play(true);
}

void MusicBox::SetIdle() {
  princeAnimator->SetTrigger(AnimatorParameter::Idle);
  princessAnimator->SetTrigger(AnimatorParameter::Idle);
  princeRenderer->material(princeNormalMat);
  princessRenderer->material(princessNormalMat);
  // Sparks already in the air may live out their time, unlike the kiss, which Reset clears at
  // once.
  stuckParticle->Stop(true, ParticleSystemStopBehavior::StopEmitting);
  Engine::Material* heartMat = heart->material();
  // A kiss fade still waiting for its delay would otherwise colour the heart again later.
  Engine::Tweens::Kill(heartMat);
  heartMat->color = Engine::ColorRGBA::White();
}

void MusicBox::PlayWinAnim() { director->Play(); }

void MusicBox::PlayKissParticle() {
  kissParticle->Play(true);
  Engine::Tweens::Color(heart.get(), heartColor, 1.0f).SetDelay(1.0f);
}

bool MusicBox::OnMessage(std::string_view name) {
  if (name == "PlayKissParticle") {
    PlayKissParticle();
    return true;
  }
  return false;
}

// The materials are not remapped, so a clone keeps the pointers of its source. A new Ref field
// must be added both here and in the copy constructor: missed here it still points at the source's
// object, missed there it starts empty.
void MusicBox::RemapRefs(const Engine::CloneContext& ctx) {
  ctx.Remap(director);
  ctx.Remap(princeStand);
  ctx.Remap(princeAnimator);
  ctx.Remap(princeRenderer);
  ctx.Remap(princessStand);
  ctx.Remap(princessAnimator);
  ctx.Remap(princessRenderer);
  ctx.Remap(kissParticle);
  ctx.Remap(stuckParticle);
  ctx.Remap(heart);
}
