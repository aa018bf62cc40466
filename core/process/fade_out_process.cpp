/*
 * Drives a graphic's alpha from the value that InterpolateProcess computes. The constructors only
 * pick the two end values; after that each unfinished pass of the timed base reaches TimeUpdated,
 * which writes the current value into the graphic's colour. The base calls it once more when the
 * run ends, so the last write is the end alpha.
 */
#include "core/process/fade_out_process.h"

namespace Korvane::Core::Runtime::Process {

namespace {
constexpr float kStartAlpha = 0;
constexpr float kEndAlpha = 1;

// The graphic's alpha now when asked for, else the default start.
float StartAlpha(Engine::Graphic* graphic, bool fromCurrentAlpha) {
  return fromCurrentAlpha ? Engine::Ref<Engine::Graphic>(graphic)->color().a : kStartAlpha;
}
}  // namespace

FadeOutProcess::FadeOutProcess(float duration, Engine::Graphic* graphic)
    : InterpolateProcess(duration, kStartAlpha, kEndAlpha), graphic(graphic) {}

// The start alpha is sampled once, here: later changes to the graphic's alpha don't shift the fade
// and are overwritten by the next pass.
FadeOutProcess::FadeOutProcess(float duration, Engine::Graphic* graphic, bool fromCurrentAlpha)
    : InterpolateProcess(duration, StartAlpha(graphic, fromCurrentAlpha), kEndAlpha), graphic(graphic) {}

FadeOutProcess::FadeOutProcess(float duration, Engine::Graphic* graphic, float endAlpha)
    : InterpolateProcess(duration, kStartAlpha, endAlpha), graphic(graphic) {}

FadeOutProcess::FadeOutProcess(float duration, Engine::Graphic* graphic, float startAlpha, float endAlpha)
    : InterpolateProcess(duration, startAlpha, endAlpha), graphic(graphic) {}

FadeOutProcess::FadeOutProcess(float duration, Engine::Graphic* graphic, float endAlpha, bool fromCurrentAlpha)
    : InterpolateProcess(duration, StartAlpha(graphic, fromCurrentAlpha), endAlpha), graphic(graphic) {}

// The reference is looked up again on every call because the graphic can go away during the fade.
void FadeOutProcess::TimeUpdated() {
  Engine::Graphic* target = graphic.get();
  if (target == nullptr) {
    Cancel();
    return;
  }
  // The whole colour is read and written back so that a tint changed mid-fade survives.
  Engine::ColorRGBA c = target->color();
  c.a = CurrentValue();
  target->color(c);
}

}  // namespace Korvane::Core::Runtime::Process
