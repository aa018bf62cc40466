// SPDX-License-Identifier: MIT
// Renderers and materials. A renderer is a component that paints its object on the canvas
// (platform/canvas.h) in its own local space; the draw pass visits every active, enabled
// renderer ordered by sortingOrder, then by world z (farther first), then by creation order.
#pragma once
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/scene.h"

namespace Engine {

// A material is shared data (a designer's asset): its colour tints what the renderer paints.
class Material {
 public:
  Material() = default;
  Material(std::string name, ColorRGBA color) : name(std::move(name)), color(color) {}
  std::string name;
  ColorRGBA color{};
};
using MaterialPtr = std::shared_ptr<Material>;

class Renderer : public Component {
 public:
  Renderer() { searchTags(kDrawsTag); }
  // A copy gets its own copy of the source's own material (changing a clone's colour never
  // changes another object), and shares the shared material. The copy is made when the clone
  // first asks for its material (a board of clones whose colours never change shares one).
  Renderer(const Renderer& o);

  int sortingOrder = 0;

  // The renderer's own material: made from the shared one on first use, so that animating its
  // colour touches this renderer only. Never null. (Asking for it counts as a change: Changed.)
  Material* material();
  // Assigns a material as this renderer's own (swapping a figure's material, say).
  void material(MaterialPtr m);
  const MaterialPtr& sharedMaterial() const { return shared_; }
  void sharedMaterial(MaterialPtr m);
  // The colour to paint with now: the own material's, else the shared one's, else white.
  ColorRGBA color() const;

  // Tells the drawing pass that what this renderer draws changed (a queued redraw): the pass
  // measures only renderers that changed or moved. Every change Draw reads, other than its
  // transforms', must come with it: the setters here and those of the ready-made renderers
  // call it, so do their own animations; code that writes a public field of a renderer on show
  // calls it after. A debug build checks, every frame it draws, that no renderer it did not
  // measure draws otherwise.
  void Changed() {
    if (drawMark_ != DrawMarks::detail::epoch) DrawMarks::detail::Log(this, false);
  }

  virtual void Draw(Canvas& canvas) = 0;
  // Draw, by the draw pass, which hands over the world z turn (degrees) and scale it placed the
  // canvas at: a renderer whose drawing follows them (a shadow fixed in the world) takes them
  // from here instead of working them out again from its parents.
  virtual void DrawAt(Canvas& canvas, float worldDegrees, Vec2 worldScale) {
    (void)worldDegrees;
    (void)worldScale;
    Draw(canvas);
  }
  // A local rectangle (lower-left corner, size) that Draw stays inside, so that the draw pass
  // can skip the renderer when it is out of view; false when the renderer cannot tell (it is
  // then always drawn).
  virtual bool LocalBounds(Rect& out) const {
    (void)out;
    return false;
  }
  // LocalBounds for the world z turn (degrees) and scale the renderer stands at, which the draw
  // pass has at hand: one whose bounds follow them (a shadow fixed in the world) takes them from
  // here instead of working them out again from its parents.
  virtual bool LocalBoundsAt(Rect& out, float worldDegrees, Vec2 worldScale) const {
    (void)worldDegrees;
    (void)worldScale;
    return LocalBounds(out);
  }
  // True when Draw depends on the transforms only through the canvas it is handed and puts its
  // kept pictures down on its origin or at offsets fixed in the world (as a shadow's): then a
  // move or a turn that leaves every kept picture at its pose draws the same pixels, and the
  // drawing pass does not measure it again (a turn about the origin moves none of them; a
  // debug build measures it anyway and stops where that does not hold).
  virtual bool DrawsRigidly() const { return false; }
  Registry registry() const override { return Registry::Renderer; }

 private:
  MaterialPtr shared_;
  MaterialPtr own_;
  // own_ is shared with a copy (either way): the first material() makes a private copy, so that
  // neither the source nor a clone ever changes the other.
  mutable bool ownShared_ = false;
};

}  // namespace Engine
