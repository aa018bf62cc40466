// SPDX-License-Identifier: MIT
// Easing curves: a map from a tween's linear progress t in [0, 1] to the eased progress.
// Every curve starts at 0 and ends at 1; the Back and Elastic curves overshoot in between.
#pragma once
#include <cstdint>

namespace Engine {

enum class Ease : std::uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

namespace Easing {
// The eased progress at t; t outside [0, 1] is clamped first.
float Evaluate(Ease ease, float t);
const char* Name(Ease ease);
}  // namespace Easing

}  // namespace Engine
