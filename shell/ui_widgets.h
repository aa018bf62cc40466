// SPDX-License-Identifier: MIT
// The screens' building blocks, in the game's one style: dark plates with a brass rim for the
// in-game buttons and labels, cream cards with a brass title ribbon for pop-up panels, dark brown
// text on cream and cream text on the plates. Every screen builder (shell/*_scene.cpp) makes its
// objects with these, so a panel added later looks like the ones before it.
#pragma once
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"
#include "puzzle/rules/game_types.h"

class ObjectPooler;

namespace Widgets {

inline constexpr Engine::ColorRGBA kInk{0.27f, 0.18f, 0.12f, 1};  // dark brown text on the cream card
inline constexpr Engine::ColorRGBA kInkSoft{0.45f, 0.34f, 0.25f, 1};
inline constexpr Engine::ColorRGBA kCream{0.99f, 0.94f, 0.83f, 1};
inline constexpr Engine::ColorRGBA kBrass{0.93f, 0.66f, 0.24f, 1};
inline constexpr Engine::ColorRGBA kBrassDark{0.55f, 0.34f, 0.12f, 1};
inline constexpr Engine::ColorRGBA kPlate{0.29f, 0.23f, 0.35f, 0.94f};  // the plates behind the in-game buttons and label
inline constexpr Engine::ColorRGBA kPlateOff{0.62f, 0.57f, 0.6f, 1};   // a switch that is off
inline constexpr Engine::ColorRGBA kGreen{0.36f, 0.62f, 0.38f, 1};     // a solved mark
inline constexpr Engine::ColorRGBA kBackdrop{0.02f, 0.01f, 0.05f, 0.62f};

// A child object at a local position.
Engine::GameObject* Child(Engine::Transform* parent, const std::string& name, float x, float y);
// An image on the object; `order` is added to the UI sorting order.
Engine::UIImage* Image(Engine::GameObject* go, Engine::UIShape shape, Engine::Vec2 size, Engine::ColorRGBA color,
                       float corner = 0, int order = 0);
// The same with the brass rim of the game's plates and cards.
Engine::UIImage* RimmedImage(Engine::GameObject* go, Engine::UIShape shape, Engine::Vec2 size, Engine::ColorRGBA color,
                             float corner = 0, int order = 0, float rim = 0.05f);
// A label set at `height` (the largest it is set at) in `frame`, the room it has on its plate.
// `text` is English, a word of the catalogue (marked with TrNoop where it is written): the label
// shows it in the player's language, and again in a new one after SayAgain(). Words that change
// (numbers, names) are set later, through Tr, by the panel that shows them.
Engine::UIText* Text(Engine::GameObject* go, const std::string& text, float height, Engine::ColorRGBA color, bool bold,
                     const Engine::TextFrame& frame, int order = 0);
// The catalogue's words of a label made by Text: its English.
class CatalogueWords : public Engine::Component {
  ENGINE_COMPONENT(CatalogueWords)
 public:
  CatalogueWords() = default;
  CatalogueWords(const CatalogueWords&) = default;
  std::string english;
};
// Sets every label made by Text (shown or not) in the language now in use.
void SayAgain();
// A frame of one line that may be cut with an ellipsis (names), or of several lines.
Engine::TextFrame Frame(Engine::Vec2 size, int lines = 1, bool ellipsize = false);
Engine::Button* MakeButton(Engine::GameObject* go, Engine::Vec2 size, int priority);

// A round plate button with an icon (in brass), named `name`: the in-game buttons.
Engine::GameObject* IconButton(Engine::Transform* parent, const std::string& name, float x, float y, Engine::UIShape icon,
                               float diameter = 0.8f, int order = 0, int priority = 10);
// A brass pill button with a label, for a card: "How to play", "Undo".
Engine::GameObject* PillButton(Engine::Transform* parent, const std::string& name, float x, float y, const std::string& label,
                               Engine::Vec2 size, int order, int priority);

// A picture of a board cell in a panel, made of the board's own templates (the tile and the
// piece on it, `scale` of a tile, at (x, y)), with only their renderers left: nothing of it is a
// tile a finger could hit or a gear of the board. Without `pieces` it is an empty object.
Engine::GameObject* Figure(Engine::Transform* parent, const std::string& name, float x, float y, float scale, const ObjectPooler* pieces,
                           TileType tile, GearType gear, int order);

// A pop-up panel: a UIPanel (hidden at start) with a dimmed backdrop over the whole screen that
// takes every tap (so nothing under the panel reacts), a cream card of `cardSize` centred at
// (0, cardY) that swallows taps between its buttons, and a brass ribbon with `title` across the
// card's top. Images start at UI order `order`; the backdrop's button has `priority`, the card's
// priority + 1: buttons on the card need priority + 2 or more.
// A button's binding: a press calls `fn` on the component behind `ref`, when it still lives.
template <class T, class F>
void Bind(Engine::GameObject* button, Engine::Ref<T> ref, F fn) {
  button->GetComponent<Engine::Button>()->onClick = [ref, fn] {
    if (T* p = ref.get()) fn(*p);
  };
}

struct Popup {
  Engine::GameObject* panel = nullptr;  // the UIPanel's object, named after the panel's field
  Engine::Transform* card = nullptr;    // place the panel's contents here (0, 0 is the card's centre)
  Engine::UIText* title = nullptr;
  Engine::Button* backdrop = nullptr;   // its onClick is the panel's "tap outside"; none by default
};
Popup MakePopup(Engine::Transform* parent, const std::string& name, const std::string& title, Engine::Vec2 cardSize,
                float cardY, int order, int priority);

}  // namespace Widgets
