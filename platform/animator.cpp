// SPDX-License-Identifier: MIT
#include "platform/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/log.h"

namespace Engine {

namespace {
// Runs trigger-driven state machines whose clips pose transforms. A frame hook steps the listed
// animators; enabling lists one, disabling or destroying it unlists it. Each step settles the
// state from the controller and pending triggers, then advances the clock, then writes the pose.
// Entering a state resolves its curve paths once, and later poses reuse those bindings. The list
// is never freed, so an animator destroyed during static destruction can still remove itself.
detail::StepList<Animator>& Animators() {
  static auto& list = *new detail::StepList<Animator>;
  return list;
}

void StepAll(float dt) {
  Animators().ForEach([dt](Animator* a) { a->Step(dt); });
}
}  // namespace

int AnimatorController::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int Animator::StringToHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // change the hash between platforms.
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);  // two's complement wrap (well defined since C++20)
}

Animator::~Animator() {
  if (membership_.listed) Animators().Remove(this);
}

void Animator::OnEnable() {
  resetOnStep_ = true;
  Animators().EnsureHook(&StepAll, detail::kAnimatorHookOrder);
  if (!membership_.listed) {
    Animators().Add(this);
    membership_.listed = true;
  }
}

// Pending triggers survive disabling; the first step after re-enabling applies them from the
// default state.
void Animator::OnDisable() {
  if (membership_.listed) {
    Animators().Remove(this);
    membership_.listed = false;
  }
}

void Animator::SetTrigger(int id) {
  if (std::find(pendingTriggers_.begin(), pendingTriggers_.end(), id) == pendingTriggers_.end())
    pendingTriggers_.push_back(id);
}

void Animator::ResetTrigger(int id) {
  pendingTriggers_.erase(std::remove(pendingTriggers_.begin(), pendingTriggers_.end(), id), pendingTriggers_.end());
}

bool Animator::IsTriggerSet(int id) const {
  return std::find(pendingTriggers_.begin(), pendingTriggers_.end(), id) != pendingTriggers_.end();
}

std::string_view Animator::currentStateName() const {
  if (!bound_ || current_ < 0) return {};
  return bound_->states[static_cast<std::size_t>(current_)].name;
}

void Animator::Play(std::string_view stateName) {
  const AnimatorControllerPtr& ctrl = runtimeAnimatorController;
  const int index = ctrl ? ctrl->FindState(stateName) : -1;
  if (index < 0) {
    Log::Warning("Animator: no state named '" + std::string(stateName) + "'");
    return;
  }
  bound_ = ctrl;
  // Without this and the binding above, the next step would replace the played state with the
  // default one.
  resetOnStep_ = false;
  Enter(index);
}

void Animator::Enter(int stateIndex) {
  current_ = stateIndex;
  stateTime_ = 0;
  bindings_.clear();
  const AnimatorState& st = bound_->states[static_cast<std::size_t>(stateIndex)];
  if (!st.clip || !gameObject()) return;
  bindings_.reserve(st.clip->curves.size());
  // A path that resolves to nothing still takes a slot, so binding i belongs to curve i.
  for (const TransformCurve& c : st.clip->curves) bindings_.emplace_back(ResolvePath(transform(), c.path));
}

void Animator::ApplyPose() {
  if (!bound_ || current_ < 0) return;
  const AnimatorState& st = bound_->states[static_cast<std::size_t>(current_)];
  if (!st.clip) return;
  const AnimationClip& clip = *st.clip;
  float t = stateTime_;
  if (clip.loop && clip.length > 0) t = std::fmod(t, clip.length);
  if (!clip.loop) t = std::min(t, clip.length);
  // With 30 steps, t = 0.05 gives floor(1.5) / 30, the pose at about 0.033 s.
  if (clip.steps > 0) t = std::floor(t * clip.steps) / clip.steps;
  for (std::size_t i = 0; i < clip.curves.size() && i < bindings_.size(); ++i)
    if (Transform* target = bindings_[i].get()) clip.curves[i].Apply(*target, t);
}

void Animator::Step(float dt) {
  const AnimatorControllerPtr& ctrl = runtimeAnimatorController;
  if (!ctrl) {
    pendingTriggers_.clear();
    bound_.reset();
    current_ = -1;
    return;
  }
  bool entered = false;
  if (resetOnStep_ || bound_ != ctrl) {
    resetOnStep_ = false;
    bound_ = ctrl;
    current_ = -1;
    if (!ctrl->states.empty()) {
      const int def = ctrl->defaultState.empty() ? 0 : ctrl->FindState(ctrl->defaultState);
      Enter(def < 0 ? 0 : def);
      entered = true;
    }
  }
  if (current_ < 0) {
    pendingTriggers_.clear();
    return;
  }

  for (int id : pendingTriggers_) {
    // Looked up again for each trigger, so a second trigger leaves from the state the first one
    // entered.
    const std::string& here = ctrl->states[static_cast<std::size_t>(current_)].name;
    for (const AnimatorTransition& tr : ctrl->transitions) {
      if (StringToHash(tr.trigger) != id || (!tr.from.empty() && tr.from != here)) continue;
      const int to = ctrl->FindState(tr.to);
      if (to < 0) continue;
      if (to != current_ || tr.canTransitionToSelf) {
        Enter(to);
        entered = true;
      }
      // A matching transition into the current state uses up the trigger even when it may not
      // restart it; only an unknown target lets the search go on.
      break;
    }
  }
  pendingTriggers_.clear();

  // A state entered above shows its pose at time 0 before dt counts.
  if (!entered) {
    const AnimatorState& st = ctrl->states[static_cast<std::size_t>(current_)];
    stateTime_ += dt * speed * st.speed;
    // Overshoot is dropped: a 0.5 s clip reaching 0.51 starts the next state at 0, not 0.01.
    if (st.clip && !st.clip->loop && stateTime_ >= st.clip->length && !st.nextState.empty()) {
      const int next = ctrl->FindState(st.nextState);
      if (next >= 0) Enter(next);
    }
  }
  ApplyPose();
}

}  // namespace Engine
