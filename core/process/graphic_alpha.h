// SPDX-License-Identifier: MIT
// What the two fade processes share: where a fade starts and how it writes a graphic's alpha.
#pragma once
#include "platform/object.h"
#include "platform/ui_graphic.h"

namespace Korvane::Core::Runtime::Process::detail {

// The graphic's alpha now when asked for, else `fallback`.
inline float StartAlpha(Engine::Graphic* graphic, bool fromCurrentAlpha, float fallback) {
  return fromCurrentAlpha ? Engine::Ref<Engine::Graphic>(graphic)->color().a : fallback;
}

// Sets the graphic's alpha, keeping its red, green and blue; false when the graphic is gone.
inline bool WriteAlpha(const Engine::Ref<Engine::Graphic>& graphic, float alpha) {
  Engine::Graphic* target = graphic.get();
  if (target == nullptr) return false;
  Engine::ColorRGBA c = target->color();
  c.a = alpha;
  target->color(c);
  return true;
}

}  // namespace Korvane::Core::Runtime::Process::detail
