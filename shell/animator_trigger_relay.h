// SPDX-License-Identifier: MIT
// Lets editor data set an animation trigger by name: a message sent to the object (by a timeline
// marker, say) becomes a trigger of the object's animator.
#pragma once
#include <string_view>

#include "platform/animator.h"
#include "platform/scene.h"

class AnimatorTriggerRelay : public Engine::Component {
  ENGINE_COMPONENT(AnimatorTriggerRelay)
 public:
  bool OnMessage(std::string_view name) override {
    Engine::Animator* animator = GetComponent<Engine::Animator>();
    if (!animator) return false;
    // A trigger no transition takes is dropped by the animator's next step.
    animator->SetTrigger(name);
    return true;
  }
};
