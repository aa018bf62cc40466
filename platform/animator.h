// SPDX-License-Identifier: MIT
// Animation controllers driven by named triggers.
//
//   auto clip = std::make_shared<AnimationClip>();
//   clip->length = 0.5f;
//   clip->curves = {{"Arm", TransformProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {0.5f, {0, 0, 30}}}}};
//   auto ctrl = std::make_shared<AnimatorController>();
//   ctrl->states = {{"Idle", nullptr}, {"Stuck", clip}};
//   ctrl->transitions = {{"Stuck", "", "Stuck"}, {"Idle", "", "Idle"}};
//   animator->runtimeAnimatorController = ctrl;
//   animator->SetTrigger(Animator::StringToHash("Stuck"));
//
// Stepping (Animate phase, game time): the first step after enabling, or after the controller
// was replaced, enters the default state. Then every trigger set since the previous step is
// consumed in the order it was set: the first transition that names it and leaves from the
// current state (or from any state) switches state at once (no blending); a trigger that no
// transition takes is dropped, so nothing lingers to fire later. Last, the current state's clip
// advances and writes its curves into the objects they name, below the animator's object.
// A non-looping clip holds its last pose at its end, or enters the state's nextState.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "platform/step_list.h"
#include "platform/transform_curve.h"

namespace Engine {

struct AnimationClip {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  // Poses a second (0: one every frame): a slow loop posed in steps of 1/30 s looks the same,
  // and the frames between write the pose the transforms have, which moves nothing (and so
  // draws nothing).
  float steps = 0;
  // Paths are relative to the animator's object.
  std::vector<TransformCurve> curves;
};
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

struct AnimatorState {
  AnimatorState() = default;
  AnimatorState(std::string name, AnimationClipPtr clip, float speed = 1.0f, std::string nextState = {})
      : name(std::move(name)), clip(std::move(clip)), speed(speed), nextState(std::move(nextState)) {}

  std::string name;
  AnimationClipPtr clip;  // none: the state holds whatever pose it finds
  float speed = 1.0f;
  // Entered when a non-looping clip has played to its end; empty: hold the last pose.
  std::string nextState;
};

struct AnimatorTransition {
  AnimatorTransition() = default;
  AnimatorTransition(std::string trigger, std::string from, std::string to, bool canTransitionToSelf = false)
      : trigger(std::move(trigger)), from(std::move(from)), to(std::move(to)), canTransitionToSelf(canTransitionToSelf) {}

  std::string trigger;
  std::string from;  // empty: from any state
  std::string to;
  // Whether the trigger restarts the state it leads to when that state is current already.
  bool canTransitionToSelf = false;
};

// Shared data: several animators may run one controller.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  // Index of the named state, or -1.
  int FindState(std::string_view stateName) const;
};
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  Animator() = default;
  Animator(const Animator&) = default;
  ~Animator() override;

  // The 32-bit FNV-1a hash of the name's bytes, the same in every run and on every machine.
  static int StringToHash(std::string_view name);

  AnimatorControllerPtr runtimeAnimatorController;
  float speed = 1.0f;

  // Triggers are consumed by the next step (see the top of this file).
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool IsTriggerSet(int id) const;

  // Enters the named state at once (its pose is written by the next step). Unknown names are
  // ignored with a warning.
  void Play(std::string_view stateName);

  // Empty until the first step.
  std::string_view currentStateName() const;
  // Seconds the current state has played (scaled by the speeds).
  float currentStateTime() const { return stateTime_; }

  // Consumes triggers and advances the current clip by dt; the frame does this every frame.
  void Step(float dt);

  void OnEnable() override;
  void OnDisable() override;
  // A clone animates its own copies of the bound objects.
  void RemapRefs(const CloneContext& ctx) override { ctx.Remap(bindings_); }

 private:
  void Enter(int stateIndex);
  void ApplyPose();

  std::vector<int> pendingTriggers_;
  AnimatorControllerPtr bound_;  // the controller the current state belongs to
  int current_ = -1;
  float stateTime_ = 0;
  std::vector<Ref<Transform>> bindings_;  // one per curve of the current clip
  bool resetOnStep_ = true;
  detail::StepMembership membership_;
};

}  // namespace Engine
