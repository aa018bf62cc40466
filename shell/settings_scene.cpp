// The settings panel and the how-to-play panel.
#include "platform/shapes.h"
#include "puzzle/object_pooler.h"
#include "puzzle/rules/game_types.h"
#include "shell/screens_parts.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using namespace Widgets;

constexpr float kRowHeight = 0.92f;
constexpr float kSettingsWidth = 6.1f;

// A switch: the track, the knob and the word "On" or "Off", its button named after its field.
SettingSwitch* MakeSwitch(Transform* parent, const SettingsPanel::Row& row, float x, float y, int order, int priority) {
  // SettingsPanel::Switch and the script's tap look the switch up by this object name, so it must
  // stay the row's field.
  GameObject* go = Child(parent, row.field, x, y);
  Engine::UIImage* track = RimmedImage(go, UIShape::Rect, {1.1f, 0.56f}, kBrass, 0.28f, order, 0.05f);
  // The parts are built in the on position; SettingSwitch::Start syncs them to the value the
  // getter reads.
  GameObject* knob = Child(go->transform(), "Knob", SettingSwitch::kKnobTravel, 0);
  RimmedImage(knob, UIShape::Circle, {0.44f, 0.44f}, kCream, 0, order + 1, 0.04f);
  Engine::UIText* state = Text(Child(go->transform(), "State", 0, 0), "On", 0.24f, kInk, true, order);
  state->shadow = false;
  MakeButton(go, {1.5f, 0.8f}, priority);
  auto* sw = go->AddComponent<SettingSwitch>();
  // The row's functions are copied into the component, so the switch keeps working after the
  // caller's row table is gone.
  sw->isOn = row.isOn;
  sw->set = row.set;
  sw->track = track;
  sw->knob = knob->transform();
  sw->stateTxt = state;
  Bind(go, Engine::Ref<SettingSwitch>(sw), [](SettingSwitch& s) { s.Toggle(); });
  return sw;
}

// A picture of a board cell made of the game's own templates (a tile and the piece on it), with
// only their renderers left: nothing of it is a tile a finger could hit or a gear of the board.
void Strip(GameObject* go) {
  // Walks the whole subtree, putting each object on layer 0 and removing the components that are
  // neither renderers nor transforms.
  go->layer = 0;
  // Gathered first and destroyed afterwards, so the component list does not change while the loop
  // walks it.
  std::vector<Engine::Component*> drop;
  for (const auto& c : go->components())
    if (!dynamic_cast<Engine::Renderer*>(c.get()) && !dynamic_cast<Engine::Transform*>(c.get())) drop.push_back(c.get());
  for (Engine::Component* c : drop) Engine::DestroyImmediate(c);
  for (Transform* child : go->transform()->children()) Strip(child->gameObject());
}

// Builds one picture under a root that carries position and scale, so the templates' own sizes
// stay untouched. Without pieces, or where a template is missing, the root stays without that part
// instead of failing.
void Figure(Transform* parent, const std::string& name, float x, float y, float scale, const ObjectPooler* pieces, TileType tile,
            GearType gear, int order) {
  GameObject* root = Child(parent, name, x, y);
  root->transform()->localScale({scale, scale, 1});
  if (pieces) {
    // The enum values index the template lists directly, so the lists must keep the enums' order;
    // an index past the end draws nothing.
    const auto ti = static_cast<std::size_t>(tile);
    const auto gi = static_cast<std::size_t>(gear);
    if (ti < pieces->tileList.size() && pieces->tileList[ti]) Strip(Engine::Instantiate(pieces->tileList[ti], root->transform()));
    if (gear != GearType::None && gi < pieces->gearList.size() && pieces->gearList[gi])
      Strip(Engine::Instantiate(pieces->gearList[gi], root->transform()));
  }
  root->AddComponent<Engine::UIFigure>()->sortingOffset = Engine::kUISortingOrder + order;
}

// With left alignment x is where the text begins, not its centre. The text is returned so that a
// caller can limit its width.
Engine::UIText* Line(Transform* parent, const std::string& name, float x, float y, const std::string& text, float height, bool bold,
                     int order, Engine::ColorRGBA color = kInk) {
  Engine::UIText* t = Text(Child(parent, name, x, y), text, height, color, bold, order);
  t->alignment = Engine::TextAlign::Left;
  t->shadow = false;
  return t;
}

}  // namespace

// The card's height follows the row count. With five rows it is 1.0 + 5 * 0.92 + 1.5 = 7.1, so the
// first row sits at y = 2.14, the last at -1.54 and the how-to-play button at -2.75.
SettingsPanel* BuildSettingsPanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kSettings;
  const std::vector<SettingsPanel::Row> rows = SettingsPanel::Rows();
  const float rowsHeight = kRowHeight * static_cast<float>(rows.size());
  // The title ribbon, the rows, the how-to-play button below them.
  const float height = 1.0f + rowsHeight + 1.5f;
  Popup p = MakePopup(root, "settingsPanel", "Settings", {kSettingsWidth, height}, 0.2f, order, order);
  auto* panel = p.panel->AddComponent<SettingsPanel>();

  // Centre of the first row: 0.95 below the card's top edge for the title, then half a row.
  float y = height / 2 - 0.95f - kRowHeight / 2;
  std::vector<Engine::Ref<SettingSwitch>> switches;
  for (const SettingsPanel::Row& row : rows) {
    Line(p.card, row.field + "Label", -kSettingsWidth / 2 + 0.45f, y, row.label, 0.4f, true, order + 3);
    // The vector keeps the table's order, which Switches() promises to its callers.
    switches.emplace_back(MakeSwitch(p.card, row, kSettingsWidth / 2 - 1.05f, y, order + 3, order + 3));
    y -= kRowHeight;
  }
  GameObject* how = PillButton(p.card, "howToPlayButton", 0, -height / 2 + 0.8f, "How to play", {3.2f, 0.72f}, order + 3, order + 3);
  GameObject* close = IconButton(p.card, "closeSettingsButton", kSettingsWidth / 2 - 0.2f, height / 2 + 0.05f, UIShape::Cross, 0.7f,
                                 order + 3, order + 4);
  ScreensAccess::Set(*panel, std::move(switches), close, how);

  const Engine::Ref<SettingsPanel> ref(panel);
  Bind(close, ref, [](SettingsPanel& s) { s.Close(); });
  Bind(how, ref, [](SettingsPanel& s) { s.OpenHowToPlay(); });
  Bind(p.panel, ref, [](SettingsPanel& s) { s.Close(); });
  return panel;
}

// Lays the panel out at a fixed size, from the top down: goal, five pictured entries, closing
// hints. Without options.pieces only the texts remain.
HowToPlayPanel* BuildHowToPlayPanel(Transform* root, const ScreensOptions& options) {
  const int order = PopupLayer::kHowToPlay;
  const float width = 6.8f;
  const float height = 10.6f;
  Popup p = MakePopup(root, "howToPlayPanel", "How to play", {width, height}, 0.0f, order, order);
  auto* panel = p.panel->AddComponent<HowToPlayPanel>();
  const float left = -width / 2;

  Engine::UIText* goal = Text(Child(p.card, "goal", 0, height / 2 - 1.05f), "Make every End gear turn.", 0.38f, kInk, true, order + 3);
  goal->shadow = false;

  // One row: the picture's object name, the tile and gear to draw, and two lines of text. The name
  // also prefixes the text objects' names, so each row needs its own.
  struct Entry {
    const char* name;
    TileType tile;
    GearType gear;
    const char* first;
    const char* second;
  };
  const Entry entries[] = {
      {"startFigure", TileType::Normal, GearType::Start, "Start: always turns clockwise", "and drives the gears it meets."},
      {"endFigure", TileType::Normal, GearType::End, "End: it must turn", "for the level to be won."},
      {"pieceFigure", TileType::Normal, GearType::FourDir, "Drag a piece on a dark plate", "onto an empty tile."},
      {"blockFigure", TileType::Normal, GearType::Block, "Block: it can be moved,", "but it turns nothing."},
      {"lockedFigure", TileType::Locked, GearType::None, "Locked tile: a piece dropped", "here stays for good."},
  };
  // The entries sit at y = 3.15 down to -2.13 in steps of 1.32, and the loop leaves y at -3.45.
  // The hints below are placed from that value, the last at -4.6, with the card's edge at -5.3; a
  // sixth entry would push it to -5.92, past the edge.
  float y = height / 2 - 2.15f;
  for (const Entry& e : entries) {
    Figure(p.card, e.name, left + 0.95f, y, 0.95f, options.pieces, e.tile, e.gear, order + 3);
    // The lines stop short of the card's right edge.
    Line(p.card, std::string(e.name) + "Text1", left + 1.75f, y + 0.2f, e.first, 0.3f, true, order + 3)->maxWidth = width - 2.05f;
    // Starting at x = -1.65, a width of 4.75 ends at 3.1, 0.3 inside the card's edge at 3.4.
    Line(p.card, std::string(e.name) + "Text2", left + 1.75f, y - 0.2f, e.second, 0.3f, false, order + 3, kInkSoft)->maxWidth =
        width - 2.05f;
    y -= 1.32f;
  }
  Engine::UIText* jam = Text(Child(p.card, "jam", 0, y + 0.25f), "Gears driven both ways jam and shake.", 0.3f, kInk, true, order + 3);
  jam->shadow = false;
  jam->maxWidth = width - 0.6f;
  Engine::UIText* undo = Text(Child(p.card, "undo", 0, y - 0.2f), "Undo, Restart and Hint are always there.", 0.3f, kInkSoft, false,
                              order + 3);
  undo->shadow = false;
  undo->maxWidth = width - 0.6f;
  // The cues that do not rest on colour, and the preview under a held piece.
  Engine::UIText* cues = Text(Child(p.card, "cues", 0, y - 0.75f), "A tick on the rim: turning. Stripes: jammed.", 0.28f,
                              kInkSoft, false, order + 3);
  cues->shadow = false;
  Engine::UIText* preview = Text(Child(p.card, "preview", 0, y - 1.15f), "A held piece rings the tiles where it wins.", 0.28f,
                                 kInkSoft, false, order + 3);
  preview->shadow = false;

  GameObject* close =
      IconButton(p.card, "closeHowToPlayButton", width / 2 - 0.2f, height / 2 + 0.05f, UIShape::Cross, 0.7f, order + 3, order + 4);
  ScreensAccess::Set(*panel, close);
  const Engine::Ref<HowToPlayPanel> ref(panel);
  Bind(close, ref, [](HowToPlayPanel& h) { h.Close(); });
  Bind(p.panel, ref, [](HowToPlayPanel& h) { h.Close(); });
  return panel;
}
