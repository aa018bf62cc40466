// SPDX-License-Identifier: MIT
#include "core/process/sprite_fade_process.h"

#include <algorithm>

#include "core/process/process_ended.h"

namespace Korvane::Core::Runtime::Process {

void SpriteFadeProcess::Reset() { t = 0; }

// Call before launching: it neither rewinds t nor changes the state, which launching does.
void SpriteFadeProcess::SetInfo(Engine::SpriteRenderer* _spriteRenderer, float _toAlpha, float _duration, float _delay,
                                CompletedAction _onCompletedAction) {
  spriteRenderer = _spriteRenderer;
  toAlpha = _toAlpha;
  duration = _duration;
  delay = _delay;
  onCompletedAction = std::move(_onCompletedAction);
  // Must follow the assignment of spriteRenderer, since it reads the new sprite's alpha, and that
  // sprite has to exist.
  fromAlpha = spriteRenderer->color().a;
  isDelaying = delay > 0;
  ClearAttached();
}

void SpriteFadeProcess::TimeUpdated() {
  Engine::SpriteRenderer* sprite = spriteRenderer.get();
  if (sprite == nullptr) {
    Cancel();
    return;
  }
  // From alpha 1 to 0.2 over 2 seconds, t = 0.5 gives 1 - 0.8 * 0.25 = 0.8.
  const float alpha = fromAlpha + (toAlpha - fromAlpha) * std::clamp(Portion(t, duration), 0.0f, 1.0f);
  curColor.a = alpha;
  sprite->color(curColor);
}

void SpriteFadeProcess::Update(float dt) {
  if (HasEnded(*this)) return;
  // With a delay of 0.5 and steps of 0.3, the second pass reaches 0.6 and restarts t at 0; the
  // fade first shows in the third.
  if (StepDelayedRun(*this, t, dt, isDelaying, delay, duration)) TimeUpdated();
}

void SpriteFadeProcess::Pause(bool) {}

// The delay is not armed again here; only SetInfo does that.
void SpriteFadeProcess::OnBegin() { t = 0; }

void SpriteFadeProcess::OnTerminate() {
  t = duration;
  TimeUpdated();
  // A sprite found gone in TimeUpdated cancelled the process: no completion then.
  if (State() == ProcessState::CANCELLED) return;
  if (onCompletedAction) onCompletedAction();
}

}  // namespace Korvane::Core::Runtime::Process
