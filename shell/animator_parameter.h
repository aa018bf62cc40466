// SPDX-License-Identifier: MIT
// Identifiers of the figures' animation triggers, hashed once from their names.
#pragma once
#include "platform/animator.h"

struct AnimatorParameter {
  static inline const int Rotate = Engine::Animator::StringToHash("Rotate");
  static inline const int Stuck = Engine::Animator::StringToHash("Stuck");
  static inline const int Idle = Engine::Animator::StringToHash("Idle");
  static inline const int Kiss = Engine::Animator::StringToHash("Kiss");
};
