// SPDX-License-Identifier: MIT
// The settings panel and the how-to-play panel.
#include "platform/shapes.h"
#include "platform/words.h"
#include "shell/piece_art.h"
#include "shell/screens_parts.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using namespace Widgets;

constexpr float kRowHeight = 0.92f;
constexpr float kSettingsWidth = 6.1f;
constexpr float kChoiceWidth = 2.7f;

// A switch: the track, the knob and the word "On" or "Off", its button named after its field.
SettingSwitch* MakeSwitch(Transform* parent, const SettingsPanel::Row& row, float x, float y, int order, int priority) {
  GameObject* go = Child(parent, row.field, x, y);
  Engine::UIImage* track = RimmedImage(go, UIShape::Rect, {1.1f, 0.56f}, kBrass, 0.28f, order, 0.05f);
  GameObject* knob = Child(go->transform(), "Knob", SettingSwitch::kKnobTravel, 0);
  RimmedImage(knob, UIShape::Circle, {0.44f, 0.44f}, kCream, 0, order + 1, 0.04f);
  // The word on the half of the track the knob leaves free.
  Engine::UIText* state = Text(Child(go->transform(), "State", 0, 0), "", 0.24f, kInk, true, Frame({0.46f, 0.4f}), order);
  state->shadow = false;
  MakeButton(go, {1.5f, 0.8f}, priority);
  auto* sw = go->AddComponent<SettingSwitch>();
  sw->isOn = row.isOn;
  sw->set = row.set;
  sw->track = track;
  sw->knob = knob->transform();
  sw->stateTxt = state;
  Bind(go, Engine::Ref<SettingSwitch>(sw), [](SettingSwitch& s) { s.Toggle(); });
  return sw;
}

// A choice: a brass pill with the value's words, its button named after its field.
SettingChoice* MakeChoice(Transform* parent, const SettingsPanel::Row& row, float x, float y, int order, int priority) {
  GameObject* go = Child(parent, row.field, x, y);
  RimmedImage(go, UIShape::Rect, {kChoiceWidth, 0.56f}, kBrass, 0.28f, order, 0.05f);
  Engine::UIText* value = Text(Child(go->transform(), "Value", 0, 0), "", 0.26f, kInk, true, Frame({kChoiceWidth - 0.3f, 0.42f}, 1, true), order);
  value->shadow = false;
  MakeButton(go, {kChoiceWidth + 0.2f, 0.8f}, priority);
  auto* choice = go->AddComponent<SettingChoice>();
  choice->value = row.value;
  choice->words = row.words;
  choice->next = row.next;
  choice->valueTxt = value;
  Bind(go, Engine::Ref<SettingChoice>(choice), [](SettingChoice& c) { c.Next(); });
  return choice;
}

Engine::UIText* Line(Transform* parent, const std::string& name, float x, float y, const std::string& text, float height, bool bold,
                     const Engine::TextFrame& frame, int order, Engine::ColorRGBA color = kInk) {
  Engine::UIText* t = Text(Child(parent, name, x, y), text, height, color, bold, frame, order);
  t->alignment = Engine::TextAlign::Left;
  t->shadow = false;
  return t;
}

}  // namespace

SettingsPanel* BuildSettingsPanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kSettings;
  const std::vector<SettingsPanel::Row> rows = SettingsPanel::Rows();
  const float rowsHeight = kRowHeight * static_cast<float>(rows.size());
  // The title ribbon, the rows, the how-to-play button below them.
  const float height = 1.0f + rowsHeight + 1.5f;
  Popup p = MakePopup(root, "settingsPanel", TrNoop("Settings"), {kSettingsWidth, height}, 0.2f, order, order);
  auto* panel = p.panel->AddComponent<SettingsPanel>();

  float y = height / 2 - 0.95f - kRowHeight / 2;
  std::vector<Engine::Ref<SettingSwitch>> switches;
  std::vector<Engine::Ref<SettingChoice>> choices;
  for (const SettingsPanel::Row& row : rows) {
    // The words from the card's left margin to the switch (or the choice's pill).
    const float right = row.next ? kChoiceWidth + 1.05f : 2.3f;
    Line(p.card, row.field + "Label", -kSettingsWidth / 2 + 0.45f, y, row.label, 0.4f, true, Frame({kSettingsWidth - right, 0.6f}),
         order + 3);
    if (row.next)
      // Its right edge under the switches' right edge.
      choices.emplace_back(MakeChoice(p.card, row, kSettingsWidth / 2 - 0.5f - kChoiceWidth / 2, y, order + 3, order + 3));
    else
      switches.emplace_back(MakeSwitch(p.card, row, kSettingsWidth / 2 - 1.05f, y, order + 3, order + 3));
    y -= kRowHeight;
  }
  GameObject* how = PillButton(p.card, "howToPlayButton", 0, -height / 2 + 0.8f, TrNoop("How to play"), {3.2f, 0.72f}, order + 3, order + 3);
  GameObject* close = IconButton(p.card, "closeSettingsButton", kSettingsWidth / 2 - 0.2f, height / 2 + 0.05f, UIShape::Cross, 0.7f,
                                 order + 3, order + 4);
  ScreensAccess::Set(*panel, std::move(switches), std::move(choices), close, how);

  const Engine::Ref<SettingsPanel> ref(panel);
  Bind(close, ref, [](SettingsPanel& s) { s.Close(); });
  Bind(how, ref, [](SettingsPanel& s) { s.OpenHowToPlay(); });
  Bind(p.panel, ref, [](SettingsPanel& s) { s.Close(); });
  return panel;
}

HowToPlayPanel* BuildHowToPlayPanel(Transform* root, const ScreensOptions& options) {
  const int order = PopupLayer::kHowToPlay;
  const float width = 6.8f;
  const float height = 11.8f;
  Popup p = MakePopup(root, "howToPlayPanel", TrNoop("How to play"), {width, height}, 0.0f, order, order);
  auto* panel = p.panel->AddComponent<HowToPlayPanel>();
  const float left = -width / 2;
  const float top = height / 2;

  Engine::UIText* goal = Text(Child(p.card, "goal", 0, top - 1.0f), TrNoop("Make every End gear turn."), 0.38f, kInk, true,
                              Frame({width - 0.8f, 0.5f}), order + 3);
  goal->shadow = false;

  // Each kind as the board draws it, on a tile, with the sides it links on marked, and what it
  // does.
  const float column = left + 0.95f;  // the pictures' middle
  const float textLeft = left + 1.85f;
  const Engine::TextFrame line = Frame({width / 2 - textLeft - 0.3f, 0.72f}, 2);
  float y = top - 1.85f;
  for (const PieceArt::Kind& k : PieceArt::Kinds()) {
    PieceArt::Build(p.card, k, column, y, options, order + 2);
    Line(p.card, std::string(k.name) + "Text", textLeft, y, k.line, 0.29f, false, line, order + 3);
    y -= 1.05f;
  }

  // How pieces move and jam, the cues that do not rest on colour, and the pad's buttons while one
  // is connected.
  const Engine::TextFrame wide = Frame({width - 0.7f, 0.66f}, 2);
  const char* notes[][2] = {
      {"moveNote", TrNoop("Drag a piece on a dark plate onto an empty tile: marked sides that meet link.")},
      {"jamNote", TrNoop("A gear driven both ways jams: it is ringed in red and the two drives light up.")},
      {"cueNote", TrNoop("A tick on the rim: turning. Stripes: jammed. A ring on a tile: a win if dropped there.")},
  };
  y += 0.15f;
  for (const auto& n : notes) {
    Engine::UIText* t = Text(Child(p.card, n[0], 0, y), n[1], 0.27f, kInkSoft, false, wide, order + 3);
    t->shadow = false;
    y -= 0.68f;
  }
  Engine::UIText* pad = Text(Child(p.card, "padNote", 0, y), HowToPlayPanel::kPadButtons, 0.27f, kInk, true, wide, order + 3);
  pad->shadow = false;
  pad->gameObject()->SetActive(false);

  GameObject* close =
      IconButton(p.card, "closeHowToPlayButton", width / 2 - 0.2f, height / 2 + 0.05f, UIShape::Cross, 0.7f, order + 3, order + 4);
  ScreensAccess::Set(*panel, close, pad->gameObject());
  const Engine::Ref<HowToPlayPanel> ref(panel);
  Bind(close, ref, [](HowToPlayPanel& h) { h.Close(); });
  Bind(p.panel, ref, [](HowToPlayPanel& h) { h.Close(); });
  return panel;
}
