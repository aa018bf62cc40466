// SPDX-License-Identifier: MIT
// The level editor's screen and the name card.
#include "puzzle/rules/gear_traits.h"
#include "platform/words.h"
#include "shell/board_edit.h"
#include "shell/editor_panel.h"
#include "shell/level_editor.h"
#include "shell/rename_panel.h"
#include "shell/screens_parts.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using namespace Widgets;

// The editor's own order: over the board, under the pop-ups.
constexpr int kOrder = 60;
// One value serves the buttons of the editor panel, in the bars, the palette and the side controls
// alike; the rename card passes numbers based on its pop-up order instead.
constexpr int kPriority = 20;

// The editor is looked up at the moment of the tap, not when the button is bound, so the handler
// holds no pointer to it and a tap without an editor does nothing. The object must already carry
// an Engine::Button, so call this only after MakeButton, IconButton or PillButton has made it one.
template <class F>
void OnTap(GameObject* button, F fn) {
  button->GetComponent<Engine::Button>()->onClick = [fn] {
    if (LevelEditor* e = LevelEditor::Instance()) fn(*e);
  };
}

// The colour comes last here but before the bold flag in Text, so arguments cannot be copied from
// one call to the other in the same order.
Engine::UIText* Label(Transform* parent, const std::string& name, float x, float y, const std::string& text, float height, bool bold,
                      const Engine::TextFrame& frame, int order, Engine::ColorRGBA color) {
  Engine::UIText* t = Text(Child(parent, name, x, y), text, height, color, bold, frame, order);
  return t;
}

// A palette entry: its plate, the tile and piece as the board draws them, its key in a corner.
GameObject* PaletteEntry(Transform* parent, int entry, float x, float y, const ScreensOptions& options) {
  // The entry is an index into BoardEdit::Palette() and must be within it. The same index names
  // the button and is what a tap selects, so the three stay in step.
  const BoardEdit::Entry& e = BoardEdit::Palette()[static_cast<std::size_t>(entry)];
  GameObject* b = Child(parent, EditorPanel::PaletteButtonName(entry), x, y);
  // The layers rise from the plate at kOrder + 1 over the board's square at + 2 to the figure at +
  // 3; the key's disc waits at + 30, which leaves a figure of several layers room below it.
  RimmedImage(b, UIShape::Rect, {0.86f, 0.86f}, kPlate, 0.16f, kOrder + 1, 0.04f);
  // The board's colour under the figure, as the pieces stand on the board.
  Image(Child(b->transform(), "Board", 0, 0.02f), UIShape::Rect, {0.68f, 0.68f}, options.boardColor, 0.08f, kOrder + 2);
  // Each kind fills the half of the figure it lacks with a neutral value: a tile is drawn with no
  // gear, a piece on a normal tile. Erase has neither, so it gets a cross.
  switch (e.kind) {
    case BoardEdit::Entry::Kind::Erase:
      RimmedImage(Child(b->transform(), "Icon", 0, 0.02f), UIShape::Cross, {0.42f, 0.42f}, kBrass, 0, kOrder + 3, 0.03f);
      break;
    case BoardEdit::Entry::Kind::Tile: Figure(b->transform(), "Figure", 0, 0.02f, 0.6f, options.pieces, e.tile, GearType::None, kOrder + 3); break;
    case BoardEdit::Entry::Kind::Piece:
      Figure(b->transform(), "Figure", 0, 0.02f, 0.6f, options.pieces, TileType::Normal, e.piece, kOrder + 3);
      break;
  }
  // The key, on a small dark disc at the lower right corner, over the figure.
  GameObject* key = Child(b->transform(), "Key", 0.3f, -0.3f);
  RimmedImage(key, UIShape::Circle, {0.3f, 0.3f}, kPlate, 0, kOrder + 30, 0.03f);
  const std::string keyName = e.key == Engine::Key::Backspace ? "\u232b" : std::string(Engine::Keys::Name(e.key));
  Engine::UIText* k = Text(Child(key->transform(), "KeyTxt", 0, 0), keyName, 0.2f, kCream, true, Frame({0.24f, 0.24f}), kOrder + 31);
  k->shadow = false;
  // The tap area is a little larger than the 0.86 plate but smaller than the 0.96 step between
  // entries, so neighbours in a row stay 0.06 apart and never share a tap.
  MakeButton(b, {0.9f, 0.9f}, kPriority);
  b->GetComponent<Engine::Button>()->onClick = [entry] {
    if (LevelEditor* ed = LevelEditor::Instance()) ed->Select(entry);
  };
  return b;
}

// The minus and the plus of one side: across the side for the top and the bottom, along it
// beside the left and the right.
Transform* SideControls(Transform* parent, Direction side) {
  // Indexed by the numeric value of Direction, so the order here must follow that enum. The words
  // end up in the object names, such as addRowTopButton and removeColumnLeftButton.
  const char* names[] = {"", "Top", "Right", "Bottom", "Left"};
  const bool across = side == Direction::Up || side == Direction::Down;
  const std::string what = across ? "Row" : "Column";
  // The group starts at the panel's origin; its transform is returned so that BuildEditorPanel can
  // hand it to the panel with the other sides.
  GameObject* group = Child(parent, std::string("size") + names[static_cast<int>(side)], 0, 0);
  for (int delta : {-1, 1}) {
    const std::string name = std::string(delta > 0 ? "add" : "remove") + what + names[static_cast<int>(side)] + "Button";
    // The minus lies at -0.33 and the plus at +0.33: left and right of each other for the top and
    // bottom sides, below and above each other for the left and right ones.
    const float off = 0.33f * static_cast<float>(delta);
    GameObject* b = IconButton(group->transform(), name, across ? off : 0, across ? 0 : off, delta > 0 ? UIShape::Plus : UIShape::Minus, 0.5f,
                               kOrder, kPriority);
    // The two centres are 0.66 apart, so a size of 0.62 leaves a gap of 0.04 between the minus and
    // the plus.
    b->GetComponent<Engine::Button>()->size = {0.62f, 0.62f};
    b->GetComponent<Engine::Button>()->onClick = [side, delta] {
      if (LevelEditor* e = LevelEditor::Instance()) e->Resize(side, delta);
    };
  }
  return group->transform();
}

}  // namespace

// Works in three steps: it builds the objects under one hidden panel, passes the parts that change
// later to the EditorPanel through ScreensAccess, and last binds the taps. No LevelEditor needs to
// exist while this runs, as the handlers look it up when tapped.
EditorPanel* BuildEditorPanel(Transform* root, const ScreensOptions& options) {
  GameObject* go = Child(root, "editorPanel", 0, 0);
  auto* element = go->AddComponent<Engine::UIPanel>();
  element->visibleAtStart = false;
  auto* panel = go->AddComponent<EditorPanel>();
  // Each bar starts at the top or bottom of the reference height and carries a UIAnchor for that
  // edge. Children are placed relative to the edge, so y is negative in the top bar and positive
  // in the bottom one: the palette's lower row at 0.6 is above the bottom edge.
  const float top = options.referenceHalfHeight;
  auto anchored = [&](const std::string& name, Engine::UIAnchor::Edge edge) {
    GameObject* a = Child(go->transform(), name, 0, edge == Engine::UIAnchor::Edge::Top ? top : -top);
    a->AddComponent<Engine::UIAnchor>()->edge = edge;
    return a->transform();
  };
  Transform* topBar = anchored("EditorTop", Engine::UIAnchor::Edge::Top);
  Transform* bottomBar = anchored("EditorBottom", Engine::UIAnchor::Edge::Bottom);

  // The close button, the name on its plate (a tap renames), Save.
  GameObject* close = IconButton(topBar, "closeEditorButton", -3.05f, -0.6f, UIShape::Cross, 0.7f, kOrder, kPriority);
  // Save has room for the longer words of other languages ("Enregistrer").
  GameObject* name = Child(topBar, "editorNameButton", -0.4f, -0.6f);
  RimmedImage(name, UIShape::Rect, {3.8f, 0.72f}, kPlate, 0.36f, kOrder);
  // Shifted left to clear the pencil: a frame 3.0 wide centred at -0.2 ends at 1.3, and the
  // pencil, 0.4 wide at 1.55, begins at 1.35. The text starts empty, as the panel receives the
  // pointer and the name can change.
  Engine::UIText* nameTxt = Label(name->transform(), "nameTxt", -0.2f, 0, "", 0.36f, true, Frame({3.0f, 0.56f}, 1, true), kOrder + 1, kCream);
  RimmedImage(Child(name->transform(), "Icon", 1.55f, 0), UIShape::Pencil, {0.4f, 0.4f}, kBrass, 0, kOrder + 1, 0.03f);
  MakeButton(name, {3.8f, 0.8f}, kPriority);
  GameObject* save = PillButton(topBar, "saveLevelButton", 2.6f, -0.6f, TrNoop("Save"), {1.8f, 0.66f}, kOrder, kPriority);

  // The verdict on its plate with a mark of its colour (two lines for the longest), the
  // editor's last word below on a plate of its own, shown while there is one.
  GameObject* verdict = Child(topBar, "verdict", 0, -1.5f);
  RimmedImage(verdict, UIShape::Rect, {7.0f, 0.84f}, kPlate, 0.3f, kOrder);
  Engine::UIImage* mark = RimmedImage(Child(verdict->transform(), "Mark", -3.2f, 0), UIShape::Circle, {0.26f, 0.26f}, kBrass, 0, kOrder + 1, 0.03f);
  Engine::UIText* verdictTxt =
      Label(verdict->transform(), "verdictTxt", 0.15f, 0, "", 0.3f, true, Frame({6.2f, 0.72f}, 2), kOrder + 1, kCream);
  GameObject* message = Child(topBar, "message", 0, -2.26f);
  Image(message, UIShape::Rect, {7.0f, 0.5f}, {kPlate.r, kPlate.g, kPlate.b, 0.7f}, 0.25f, kOrder);
  Engine::UIText* messageTxt = Label(message->transform(), "messageTxt", 0, 0, "", 0.25f, false, Frame({6.6f, 0.38f}, 1, true), kOrder + 1, kCream);
  message->SetActive(false);

  // The board's sides: top, right, bottom, left.
  std::vector<Engine::Ref<Transform>> sides;
  // The side controls hang on the panel itself and not on a bar, so neither anchor carries them
  // along.
  for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left}) sides.emplace_back(SideControls(go->transform(), d));

  // The tools, then the palette in two rows.
  const float toolY = 2.6f;
  GameObject* undo = IconButton(bottomBar, "undoEditButton", -3.05f, toolY, UIShape::Undo, 0.72f, kOrder, kPriority);
  GameObject* redo = IconButton(bottomBar, "redoEditButton", -2.2f, toolY, UIShape::Redo, 0.72f, kOrder, kPriority);
  GameObject* test = PillButton(bottomBar, "testLevelButton", -0.35f, toolY, TrNoop("Test"), {1.9f, 0.7f}, kOrder, kPriority);
  GameObject* copy = PillButton(bottomBar, "copyCodeButton", 2.15f, toolY, TrNoop("Copy code"), {2.5f, 0.7f}, kOrder, kPriority);
  std::vector<Engine::Ref<GameObject>> entries;
  const int n = static_cast<int>(BoardEdit::Palette().size());
  // An odd count puts the extra entry in the first row: 13 entries give rows of 7 and 6.
  const int firstRow = (n + 1) / 2;
  for (int i = 0; i < n; ++i) {
    const int row = i < firstRow ? 0 : 1;
    const int col = row == 0 ? i : i - firstRow;
    const int inRow = row == 0 ? firstRow : n - firstRow;
    // Centres each row on its own count. Seven entries run from -2.88 to 2.88 and six from -2.4 to
    // 2.4; the halving must stay in floating point, or a row with an even count would sit off
    // centre.
    const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2) * 0.96f;
    entries.emplace_back(PaletteEntry(bottomBar, i, x, row == 0 ? 1.55f : 0.6f, options));
  }
  // The entries were added in palette order, so a position in this list is also the index given to
  // Select. Both lists are moved from here and must not be used afterwards.
  ScreensAccess::Set(*panel, nameTxt, verdictTxt, messageTxt, mark, undo, redo, copy, std::move(entries), std::move(sides));
  ScreensAccess::SetBottom(*panel, bottomBar, {undo->transform(), redo->transform(), test->transform(), copy->transform()});

  // Bound last, when each of these objects has its Button component, which OnTap reads without a
  // test.
  OnTap(close, [](LevelEditor& e) { e.Close(); });
  OnTap(name, [](LevelEditor& e) { e.AskName(); });
  OnTap(save, [](LevelEditor& e) { e.Save(); });
  OnTap(undo, [](LevelEditor& e) { e.Undo(); });
  OnTap(redo, [](LevelEditor& e) { e.Redo(); });
  OnTap(test, [](LevelEditor& e) { e.Test(); });
  OnTap(copy, [](LevelEditor& e) { e.CopyCode(); });
  return panel;
}

RenamePanel* BuildRenamePanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kRename;
  const Engine::Vec2 size{6.2f, 4.4f};
  // MakePopup supplies the panel, the card and the title. What is added to the card starts at
  // order + 3, and the typed text goes one higher so that it lies over its white field.
  Popup p = MakePopup(root, "renamePanel", TrNoop("Name"), size, 1.2f, order, order);
  auto* panel = p.panel->AddComponent<RenamePanel>();
  GameObject* field = Child(p.card, "field", 0, 0.65f);
  RimmedImage(field, UIShape::Rect, {5.4f, 0.8f}, {1, 1, 1, 1}, 0.16f, order + 3, 0.05f);
  Engine::UIText* fieldTxt = Text(Child(field->transform(), "fieldTxt", 0, 0), "", 0.4f, kInk, true, Frame({5.0f, 0.6f}, 1, true), order + 4);
  fieldTxt->shadow = false;
  Engine::UIText* faultTxt = Text(Child(p.card, "faultTxt", 0, -0.2f), "", 0.26f, {0.65f, 0.2f, 0.15f, 1}, false, Frame({5.4f, 0.4f}), order + 3);
  faultTxt->shadow = false;
  GameObject* ok = PillButton(p.card, "renameOkButton", -1.35f, -1.2f, TrNoop("OK"), {2.3f, 0.72f}, order + 3, order + 3);
  GameObject* cancel = PillButton(p.card, "renameCancelButton", 1.35f, -1.2f, TrNoop("Cancel"), {2.3f, 0.72f}, order + 3, order + 3);
  ScreensAccess::Set(*panel, p.title, fieldTxt, faultTxt);
  const Engine::Ref<RenamePanel> ref(panel);
  Bind(ok, ref, [](RenamePanel& r) { r.Confirm(); });
  Bind(cancel, ref, [](RenamePanel& r) { r.Cancel(); });
  // A tap on the panel itself, beside the card, counts as Cancel. Keys do not reach this one,
  // since PanelButtons in the key handling prefers the buttons inside the card.
  Bind(p.panel, ref, [](RenamePanel& r) { r.Cancel(); });
  return panel;
}
