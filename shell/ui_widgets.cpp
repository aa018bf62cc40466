// SPDX-License-Identifier: MIT
#include "shell/ui_widgets.h"

#include "platform/render.h"
#include "platform/words.h"
#include "puzzle/object_pooler.h"

namespace Widgets {

using Engine::GameObject;
using Engine::UIShape;

// Builds the screens' objects in code: Child makes a placed object, Image, Text and MakeButton
// each put one component on it, and the larger builders combine these into buttons, board figures
// and pop-ups. Two numbers run through them: `order` for what is drawn on top and `priority` for
// which button gets a tap; the larger builders hand their parts small offsets from the caller's
// values. Labels keep their English beside the shown text, which is what SayAgain translates from.
GameObject* Child(Engine::Transform* parent, const std::string& name, float x, float y) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->localPosition({x, y, 0});
  return go;
}

Engine::UIImage* Image(GameObject* go, UIShape shape, Engine::Vec2 size, Engine::ColorRGBA color, float corner, int order) {
  auto* img = go->AddComponent<Engine::UIImage>();
  img->shape = shape;
  img->size = size;
  img->color = color;
  img->cornerRadius = corner;
  // Added, not assigned, so the component keeps the base order it was created with.
  img->sortingOrder += order;
  return img;
}

Engine::UIImage* RimmedImage(GameObject* go, UIShape shape, Engine::Vec2 size, Engine::ColorRGBA color, float corner, int order,
                             float rim) {
  Engine::UIImage* img = Image(go, shape, size, color, corner, order);
  img->outlineWidth = rim;
  img->outlineColor = kBrassDark;
  return img;
}

Engine::TextFrame Frame(Engine::Vec2 size, int lines, bool ellipsize) {
  Engine::TextFrame f;
  f.size = size;
  f.maxLines = lines;
  f.ellipsize = ellipsize;
  return f;
}

Engine::UIText* Text(GameObject* go, const std::string& text, float height, Engine::ColorRGBA color, bool bold,
                     const Engine::TextFrame& frame, int order) {
  auto* t = go->AddComponent<Engine::UIText>();
  // A label made with an empty text gets no CatalogueWords, so SayAgain leaves it alone. Labels
  // whose words change need this, or a language change would put their first words back.
  if (!text.empty()) {
    t->text(Tr(text));
    go->AddComponent<CatalogueWords>()->english = text;
  }
  t->height = height;
  t->frame = frame;
  t->color = color;
  t->bold = bold;
  t->sortingOrder += order;
  return t;
}

// `size` is the area that takes taps and may differ from the picture: IconButton makes it larger
// than its plate.
Engine::Button* MakeButton(GameObject* go, Engine::Vec2 size, int priority) {
  auto* b = go->AddComponent<Engine::Button>();
  b->size = size;
  b->priority = priority;
  return b;
}

GameObject* IconButton(Engine::Transform* parent, const std::string& name, float x, float y, UIShape icon, float diameter, int order,
                       int priority) {
  GameObject* go = Child(parent, name, x, y);
  RimmedImage(go, UIShape::Circle, {diameter, diameter}, kPlate, 0, order + 1);
  // The left and right arrows sit a little off centre, towards their point.
  const float nudge = icon == UIShape::ArrowRight ? 0.04f : icon == UIShape::ArrowLeft ? -0.04f : 0.0f;
  // The nudge is given for a diameter of 0.8 and scales with it: at 1.6 an arrow moves 0.08
  // instead of 0.04.
  GameObject* glyph = Child(go->transform(), "Icon", nudge * diameter / 0.8f, 0);
  const bool arrow = icon == UIShape::ArrowLeft || icon == UIShape::ArrowRight;
  // At a diameter of 0.8 an arrow is 0.34 by 0.42 and any other icon 0.448 square.
  const Engine::Vec2 size = arrow ? Engine::Vec2{0.425f * diameter, 0.525f * diameter} : Engine::Vec2{0.56f * diameter, 0.56f * diameter};
  RimmedImage(glyph, icon, size, kBrass, 0, order + 2, 0.03f);
  // The tap area reaches past the plate: a 0.8 button takes taps in a 1.0 square.
  MakeButton(go, {diameter * 1.25f, diameter * 1.25f}, priority);
  return go;
}

GameObject* PillButton(Engine::Transform* parent, const std::string& name, float x, float y, const std::string& label,
                       Engine::Vec2 size, int order, int priority) {
  GameObject* go = Child(parent, name, x, y);
  // A corner radius of half the height turns the short sides into half circles.
  RimmedImage(go, UIShape::Rect, size, kBrass, size.y / 2, order, 0.06f);
  // One line, smaller if it must; two for a label of several words that a language makes long
  // ("Code einfügen").
  Engine::TextFrame frame = Frame({size.x - size.y * 0.7f, size.y * 0.8f}, 2);
  // A pill of 3 by 1 leaves its label 2.3 by 0.8, which keeps the words clear of the round ends.
  frame.oneLineFirst = true;
  Engine::UIText* t = Text(Child(go->transform(), "Label", 0, 0), label, size.y * 0.5f, kInk, true, frame, order);
  t->shadow = false;
  MakeButton(go, size, priority);
  return go;
}

namespace {
// Reduces an instantiated template to transforms and renderers, going down through all its
// children, and puts each object on layer 0.
void Strip(GameObject* go) {
  go->layer = 0;
  // Collected first, because destroying a component while walking the object's component list
  // would change the list under the loop.
  std::vector<Engine::Component*> drop;
  for (const auto& c : go->components())
    if (!dynamic_cast<Engine::Renderer*>(c.get()) && !dynamic_cast<Engine::Transform*>(c.get())) drop.push_back(c.get());
  for (Engine::Component* c : drop) Engine::DestroyImmediate(c);
  for (Engine::Transform* child : go->transform()->children()) Strip(child->gameObject());
}
}  // namespace

GameObject* Figure(Engine::Transform* parent, const std::string& name, float x, float y, float scale, const ObjectPooler* pieces,
                   TileType tile, GearType gear, int order) {
  GameObject* root = Child(parent, name, x, y);
  root->transform()->localScale({scale, scale, 1});
  if (pieces) {
    const auto ti = static_cast<std::size_t>(tile);
    const auto gi = static_cast<std::size_t>(gear);
    // The tile's value is the index into the list. A value outside the list or an empty slot adds
    // nothing, and the root is still returned.
    if (ti < pieces->tileList.size() && pieces->tileList[ti]) Strip(Engine::Instantiate(pieces->tileList[ti], root->transform()));
    // None is tested by itself, so an entry at its index in gearList would not be drawn.
    if (gear != GearType::None && gi < pieces->gearList.size() && pieces->gearList[gi])
      Strip(Engine::Instantiate(pieces->gearList[gi], root->transform()));
  }
  // Assigned rather than added as in Image, so the UI base order has to be part of the sum.
  root->AddComponent<Engine::UIFigure>()->sortingOffset = Engine::kUISortingOrder + order;
  return root;
}

Popup MakePopup(Engine::Transform* parent, const std::string& name, const std::string& title, Engine::Vec2 cardSize, float cardY,
                int order, int priority) {
  Popup p;
  p.panel = Child(parent, name, 0, 0);
  auto* element = p.panel->AddComponent<Engine::UIPanel>();
  element->visibleAtStart = false;
  Image(p.panel, UIShape::Rect, {80, 80}, kBackdrop, 0, order);
  p.backdrop = MakeButton(p.panel, {80, 80}, priority);

  GameObject* card = Child(p.panel->transform(), "Card", 0, cardY);
  RimmedImage(card, UIShape::Rect, cardSize, kCream, 0.35f, order + 1, 0.08f);
  // Has no onClick of its own; it outranks the backdrop so that a tap on the card does not count
  // as a tap outside.
  MakeButton(card, cardSize, priority + 1);
  p.card = card->transform();

  // Centred on the card's top edge, so half of it stands out: on a card 6 high it spans 2.5 to
  // 3.5.
  GameObject* ribbon = Child(p.card, "titleBg", 0, cardSize.y / 2);
  // Leaves 0.4 free on each side up to a width of 4.6: a card 5 wide gets 4.2, one 6 wide gets
  // 4.6.
  const float ribbonWidth = std::min(4.6f, cardSize.x - 0.8f);
  RimmedImage(ribbon, UIShape::Rect, {ribbonWidth, 1.0f}, kBrass, 0.3f, order + 2, 0.07f);
  // A child of the card, not of the ribbon, at the same position. A title too long for the one
  // line is cut with an ellipsis.
  p.title = Text(Child(p.card, "title", 0, cardSize.y / 2), title, 0.6f, {1, 1, 1, 1}, true,
                 Frame({ribbonWidth - 0.5f, 0.85f}, 1, true), order);
  return p;
}

void SayAgain() {
  // `true` takes in inactive objects; without it a closed panel would open again in the old
  // language.
  for (CatalogueWords* w : Engine::FindObjectsOfType<CatalogueWords>(true))
    if (auto* t = w->gameObject()->GetComponent<Engine::UIText>()) t->text(Tr(w->english));
}

}  // namespace Widgets
