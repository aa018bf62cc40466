#include "platform/render.h"

namespace Engine {

Renderer::Renderer(const Renderer& o) : Component(o), sortingOrder(o.sortingOrder), shared_(o.shared_) {
  if (o.own_) own_ = std::make_shared<Material>(*o.own_);
}

Material* Renderer::material() {
  if (!own_) own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>("Default", ColorRGBA::White());
  return own_.get();
}

void Renderer::material(MaterialPtr m) { own_ = std::move(m); }

void Renderer::sharedMaterial(MaterialPtr m) {
  shared_ = std::move(m);
  own_.reset();
}

ColorRGBA Renderer::color() const {
  if (own_) return own_->color;
  if (shared_) return shared_->color;
  return ColorRGBA::White();
}

}  // namespace Engine
