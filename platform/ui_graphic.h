// SPDX-License-Identifier: MIT
// The base of UI elements (panels, images, labels): a component with a colour whose alpha fades
// it in and out. It draws nothing by itself; the UI elements built on it do.
#pragma once
#include "platform/math.h"
#include "platform/scene.h"

namespace Engine {

class Graphic : public Component {
  ENGINE_COMPONENT(Graphic)
 public:
  Graphic() = default;
  explicit Graphic(const ColorRGBA& c) : color_(c) {}

  ColorRGBA color() const { return color_; }
  void color(const ColorRGBA& c);

 private:
  ColorRGBA color_ = ColorRGBA::White();
};

}  // namespace Engine
