// SPDX-License-Identifier: MIT
// Fades a sprite's alpha from its alpha at SetInfo to a target over a duration, after an
// optional delay, then runs an optional completion action (the pattern of
// Vector3InterpolateProcess: the pass that ends the delay or the run moves nothing, the end
// writes the exact target). The fraction is clamped to 0..1. The colour written is curColor,
// opaque white with the faded alpha, so the sprite's red, green and blue become white.
//
// A sprite renderer that is gone cancels the process (logged "count down Cancel"): nothing is
// written and no completion action runs, also when it is found gone at the very end.
//
// Built to be reused from a plain-object pool: SetInfo re-arms the object (and drops its
// follow-ups), Reset rewinds it.
#pragma once
#include <functional>

#include "core/pool/ipoolable.h"
#include "core/process/process.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/shapes.h"

namespace Korvane::Core::Runtime::Process {

class SpriteFadeProcess : public Process, public Korvane::Core::Runtime::Pool::IPoolable {
 public:
  using CompletedAction = std::function<void()>;

  SpriteFadeProcess() = default;

  // t becomes 0.
  void Reset() override;
  // Stores the arguments (an empty action for none), takes the start alpha from the sprite's
  // colour now, arms the delay when it is above 0 and empties the follow-up list.
  void SetInfo(Engine::SpriteRenderer* _spriteRenderer, float _toAlpha, float _duration, float _delay,
               CompletedAction _onCompletedAction);
  virtual void TimeUpdated();

  bool IsDelaying() const { return isDelaying; }

  void Update(float dt) override;
  void Pause(bool isPause) override;
  void OnBegin() override;
  void OnTerminate() override;

 protected:
  Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
  float fromAlpha = 0;
  float toAlpha = 0;
  float t = 0;
  float duration = 0;
  float delay = 0;
  bool isDelaying = false;
  CompletedAction onCompletedAction;
  Engine::ColorRGBA curColor = Engine::ColorRGBA::White();
};

}  // namespace Korvane::Core::Runtime::Process
