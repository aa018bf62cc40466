// SPDX-License-Identifier: MIT
// Fades a UI graphic's alpha over a duration, by default from transparent (alpha 0) to opaque (alpha 1);
// red, green and blue keep the graphic's current values. The constructors that take
// fromCurrentAlpha start from the graphic's alpha at construction when the flag is set.
// A graphic that is gone cancels the process (logged "count down Cancel") instead of being written.
#pragma once
#include "core/process/interpolate_process.h"
#include "platform/object.h"
#include "platform/ui_graphic.h"

namespace Korvane::Core::Runtime::Process {

class FadeOutProcess : public InterpolateProcess {
 public:
  FadeOutProcess(float duration, Engine::Graphic* graphic);
  FadeOutProcess(float duration, Engine::Graphic* graphic, bool fromCurrentAlpha);
  FadeOutProcess(float duration, Engine::Graphic* graphic, float endAlpha);
  FadeOutProcess(float duration, Engine::Graphic* graphic, float startAlpha, float endAlpha);
  FadeOutProcess(float duration, Engine::Graphic* graphic, float endAlpha, bool fromCurrentAlpha);

  // Writes alpha = CurrentValue to the graphic.
  void TimeUpdated() override;

 protected:
  Engine::Ref<Engine::Graphic> graphic;
};

}  // namespace Korvane::Core::Runtime::Process
