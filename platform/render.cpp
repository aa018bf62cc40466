// SPDX-License-Identifier: MIT
#include "platform/render.h"

namespace Engine {

// Copying a renderer copies only the pointer to its own material; material() clones it on either
// side before handing it out for changes.
Renderer::Renderer(const Renderer& o)
    : Component(o), sortingOrder(o.sortingOrder), shared_(o.shared_), own_(o.own_), ownShared_(o.own_ != nullptr) {
  // The source is marked too, or its next edit would recolour the clone.
  o.ownShared_ = ownShared_;
}

Material* Renderer::material() {
  Changed();  // whoever asks may change its colour
  if (ownShared_) {
    own_ = std::make_shared<Material>(*own_);
    ownShared_ = false;
  }
  if (!own_) own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>("Default", ColorRGBA::White());
  return own_.get();
}

void Renderer::material(MaterialPtr m) {
  Changed();
  own_ = std::move(m);
  ownShared_ = false;
}

void Renderer::sharedMaterial(MaterialPtr m) {
  Changed();
  shared_ = std::move(m);
  // Without this the old own material would still win in color().
  own_.reset();
  ownShared_ = false;
}

ColorRGBA Renderer::color() const {
  if (own_) return own_->color;
  if (shared_) return shared_->color;
  return ColorRGBA::White();
}

}  // namespace Engine
