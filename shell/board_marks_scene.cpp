// SPDX-License-Identifier: MIT
#include "shell/board_marks_scene.h"

#include "platform/scene.h"
#include "platform/shapes.h"
#include "shell/game_keys.h"
#include "shell/hint_controller.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;

Engine::SpriteRenderer* Sprite(GameObject* go, const char* shape, Engine::Vec2 size, Engine::ColorRGBA color, int order) {
  auto* s = go->AddComponent<Engine::SpriteRenderer>();
  s->shape = shape;
  s->size = size;
  s->color(color);
  s->sortingOrder = order;
  return s;
}

GameObject* Part(GameObject* parent, const char* name) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  return go;
}

}  // namespace

HintController* BuildHintMarks() {
  GameObject* go = GameObject::Create("HintController");
  auto* hint = go->AddComponent<HintController>();

  // Under the piece's wheels (they draw at 5), over its plate and tile.
  GameObject* glow = Part(go, "HintGlow");
  auto* g = glow->AddComponent<Engine::GlowRenderer>();
  g->radius = 0.8f;
  g->innerRadius = 0.3f;
  g->color({1.0f, 0.85f, 0.35f, 0.9f});
  g->sortingOrder = 4;
  glow->SetActive(false);

  // Over every gear: a brass shaft and head on a dark edge, along +y from the piece.
  GameObject* arrow = Part(go, "HintArrow");
  GameObject* shaft = Part(arrow, "Shaft");
  Sprite(Part(shaft, "Edge"), "rounded", {0.26f, 1.0f}, Widgets::kBrassDark, 30);
  Sprite(Part(shaft, "Fill"), "rounded", {0.15f, 1.0f}, Widgets::kBrass, 31);
  GameObject* head = Part(arrow, "Head");
  Sprite(Part(head, "Edge"), "triangle", {0.66f, 0.56f}, Widgets::kBrassDark, 30);
  GameObject* fill = Part(head, "Fill");
  fill->transform()->localPosition({0, -0.02f, 0});
  Sprite(fill, "triangle", {0.5f, 0.42f}, Widgets::kBrass, 31);
  arrow->SetActive(false);

  // The first-time caption: sized and fitted under the board when it shows (HintController).
  GameObject* caption = Part(go, "HintCaption");
  auto* text = caption->AddComponent<Engine::TextRenderer>();
  text->text = HintController::kFirstHintText;
  text->bold = true;
  text->color(Widgets::kCream);
  text->sortingOrder = 32;
  text->frame.maxLines = 2;
  caption->SetActive(false);

  hint->glow = glow;
  hint->arrow = arrow;
  hint->arrowHead = head->transform();
  hint->caption = caption;
  return hint;
}

GameKeys* BuildKeys(Engine::Transform* uiRoot) {
  GameObject* go = GameObject::Create("GameKeys");
  auto* keys = go->AddComponent<GameKeys>();

  // A brass frame a little larger than a tile, over every gear, on a dark edge.
  GameObject* cursor = Part(go, "KeyCursor");
  // The edge exceeds the ring by 0.03 on each side, and both stay below the hint arrow's orders.
  Sprite(Part(cursor, "Edge"), "frame", {1.12f, 1.12f}, Widgets::kBrassDark, 28);
  Sprite(Part(cursor, "Ring"), "frame", {1.06f, 1.06f}, {1.0f, 0.8f, 0.35f, 1.0f}, 29);
  cursor->SetActive(false);

  GameObject* focus = GameObject::Create("KeyFocus");
  // With a null root the ring is still made, but stays without a parent.
  if (uiRoot) focus->transform()->SetParent(uiRoot, false);
  auto* ring = focus->AddComponent<Engine::UIImage>();
  ring->shape = Engine::UIShape::Rect;
  // A fully transparent fill leaves only the outline, so the button beneath stays readable.
  ring->color = {0, 0, 0, 0};
  ring->outlineWidth = 0.09f;
  ring->outlineColor = {1.0f, 0.8f, 0.35f, 1.0f};
  ring->sortingOrder = Engine::kUISortingOrder + 900;
  focus->SetActive(false);

  keys->cursor = cursor;
  keys->buttonFocus = focus;
  return keys;
}
