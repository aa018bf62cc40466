// SPDX-License-Identifier: MIT
#include "core/process/fade_in_process.h"

#include "core/process/graphic_alpha.h"

namespace Korvane::Core::Runtime::Process {

namespace {
constexpr float kStartAlpha = 1;
constexpr float kEndAlpha = 0;

// Evaluated in the initializer of the base class, before the graphic member exists, so it works on
// the constructor argument. The graphic is read only when the flag is set.
float StartAlpha(Engine::Graphic* graphic, bool fromCurrentAlpha) {
  return detail::StartAlpha(graphic, fromCurrentAlpha, kStartAlpha);
}
}  // namespace

FadeInProcess::FadeInProcess(float duration, Engine::Graphic* graphic)
    : InterpolateProcess(duration, kStartAlpha, kEndAlpha), graphic(graphic) {}

// A graphic at alpha 0.6 with the flag set fades from 0.6 to 0 over the full duration, so more
// slowly than from 1.
FadeInProcess::FadeInProcess(float duration, Engine::Graphic* graphic, bool fromCurrentAlpha)
    : InterpolateProcess(duration, StartAlpha(graphic, fromCurrentAlpha), kEndAlpha), graphic(graphic) {}

// The third argument must be exactly a float here and a bool in the overload above; an int or
// double is ambiguous between them.
FadeInProcess::FadeInProcess(float duration, Engine::Graphic* graphic, float endAlpha)
    : InterpolateProcess(duration, kStartAlpha, endAlpha), graphic(graphic) {}

FadeInProcess::FadeInProcess(float duration, Engine::Graphic* graphic, float startAlpha, float endAlpha)
    : InterpolateProcess(duration, startAlpha, endAlpha), graphic(graphic) {}

FadeInProcess::FadeInProcess(float duration, Engine::Graphic* graphic, float endAlpha, bool fromCurrentAlpha)
    : InterpolateProcess(duration, StartAlpha(graphic, fromCurrentAlpha), endAlpha), graphic(graphic) {}

// Runs on each unfinished pass and once more from OnTerminate, where t equals the duration and the
// end alpha is written.
void FadeInProcess::TimeUpdated() {
  if (!detail::WriteAlpha(graphic, CurrentValue())) Cancel();
}

}  // namespace Korvane::Core::Runtime::Process
