// SPDX-License-Identifier: MIT
#include "platform/ui_graphic.h"

namespace Engine {

void Graphic::color(const ColorRGBA& c) { color_ = c; }

}  // namespace Engine
