// SPDX-License-Identifier: MIT
// Fades a UI graphic's alpha over a duration, by default from opaque (alpha 1) to transparent (alpha 0);
// red, green and blue keep the graphic's current values. The constructors that take
// fromCurrentAlpha start from the graphic's alpha at construction when the flag is set.
// A graphic that is gone cancels the process (logged "count down Cancel") instead of being written.
#pragma once
#include "core/process/interpolate_process.h"
#include "platform/object.h"
#include "platform/ui_graphic.h"

namespace Korvane::Core::Runtime::Process {

class FadeInProcess : public InterpolateProcess {
 public:
  FadeInProcess(float duration, Engine::Graphic* graphic);
  FadeInProcess(float duration, Engine::Graphic* graphic, bool fromCurrentAlpha);
  FadeInProcess(float duration, Engine::Graphic* graphic, float endAlpha);
  FadeInProcess(float duration, Engine::Graphic* graphic, float startAlpha, float endAlpha);
  FadeInProcess(float duration, Engine::Graphic* graphic, float endAlpha, bool fromCurrentAlpha);

  // Writes alpha = CurrentValue to the graphic.
  void TimeUpdated() override;

 protected:
  Engine::Ref<Engine::Graphic> graphic;
};

}  // namespace Korvane::Core::Runtime::Process
