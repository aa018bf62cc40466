// SPDX-License-Identifier: MIT
// The level list, the message panel, the ending card and the chapters' cards.
#include "shell/game_commands.h"
#include "platform/words.h"
#include "shell/level_card_panel.h"
#include "shell/piece_art.h"
#include "shell/screens_parts.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using namespace Widgets;

// Builds five popup cards: the level list, one level's card, the message, the ending and a
// chapter's card. Each builder makes its popup at its own layer's order, adds the panel component
// to the popup's panel object, places labels and buttons around the card's centre, hands them to
// the component through ScreensAccess and binds the clicks to the component's methods. The click
// handlers reach the component through an Engine::Ref. Positions and sizes depend on one another,
// so moving one element means checking its neighbours.
Engine::UIText* Label(Transform* parent, const std::string& name, float x, float y, const std::string& text, float height, bool bold,
                      const Engine::TextFrame& frame, int order, Engine::ColorRGBA color = kInk) {
  Engine::UIText* t = Text(Child(parent, name, x, y), text, height, color, bold, frame, order);
  t->shadow = false;
  return t;
}

// A cross in the ribbon's corner that closes the card.
GameObject* CloseButton(Transform* card, const std::string& name, Engine::Vec2 cardSize, int order) {
  // Centred a little inside the card's right edge and just above its top edge: on the 6.6 by 11.5
  // level list that is (3.1, 5.8).
  return IconButton(card, name, cardSize.x / 2 - 0.2f, cardSize.y / 2 + 0.05f, UIShape::Cross, 0.7f, order + 3, order + 4);
}

}  // namespace

// Lays the list out from top to bottom: the page title between its arrows, the grid of level
// buttons, the line with the played level's code, and a row of three pills. The grid's buttons
// start with blank texts and are known by their slot, not by a level number.
LevelSelectPanel* BuildLevelSelectPanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kLevelSelect;
  const Engine::Vec2 size{6.6f, 11.5f};
  Popup p = MakePopup(root, "levelSelectPanel", TrNoop("Levels"), size, -0.1f, order, order);
  auto* panel = p.panel->AddComponent<LevelSelectPanel>();
  const float top = size.y / 2;

  // The chapter's name between the page arrows, on two lines if it must, its levels below.
  Engine::UIText* title = Label(p.card, "pageTitleTxt", 0, top - 1.2f, "", 0.42f, true, Frame({4.45f, 0.98f}, 2, true), order + 3);
  Engine::UIText* info = Label(p.card, "pageInfoTxt", 0, top - 1.88f, "", 0.28f, false, Frame({4.45f, 0.36f}), order + 3, kInkSoft);
  // The title's frame reaches 2.225 to either side and the arrows, 0.7 wide at 2.7, begin at 2.35,
  // so a long chapter name stays clear of them.
  GameObject* prev = IconButton(p.card, "previousPageButton", -2.7f, top - 1.4f, UIShape::ArrowLeft, 0.7f, order + 3, order + 3);
  GameObject* next = IconButton(p.card, "nextPageButton", 2.7f, top - 1.4f, UIShape::ArrowRight, 0.7f, order + 3, order + 3);

  std::vector<Engine::Ref<GameObject>> buttons;
  for (int r = 0; r < LevelSelectPanel::kRows; ++r)
    for (int c = 0; c < LevelSelectPanel::kColumns; ++c) {
      // Steps of 1.45 put four columns at -2.175, -0.725, 0.725 and 2.175, even about the card's
      // centre; another column count needs another start.
      const float x = -2.175f + 1.45f * static_cast<float>(c);
      // The first row is at 3.0 and a fifth would be at -2.68. A sixth, at -4.1, would lie on the
      // code line at -4.2.
      const float y = top - 2.75f - 1.42f * static_cast<float>(r);
      GameObject* b = Child(p.card, "levelButton", x, y);
      RimmedImage(b, UIShape::Rect, {1.22f, 1.22f}, kBrass, 0.24f, order + 3);
      // The number (or a level's name, on two lines) above the moves, the solved mark on the
      // corner above both.
      Label(b->transform(), "Number", 0, 0.1f, "", 0.46f, true, Frame({1.06f, 0.42f}), order + 4);
      Label(b->transform(), "Name", 0, 0.14f, "", 0.22f, true, Frame({1.06f, 0.56f}, 2, true), order + 4);
      Label(b->transform(), "Best", 0, -0.35f, "", 0.24f, true, Frame({1.06f, 0.3f}), order + 4, kInkSoft);
      GameObject* check = Child(b->transform(), "Check", 0.48f, 0.48f);
      Image(check, UIShape::Circle, {0.34f, 0.34f}, kGreen, 0, order + 4);
      RimmedImage(Child(check->transform(), "Mark", 0, 0), UIShape::Check, {0.25f, 0.25f}, kCream, 0, order + 5, 0.0f);
      // The button's area is a little larger than the tile but smaller than the step of 1.45 by
      // 1.42, so neighbours don't overlap.
      MakeButton(b, {1.3f, 1.3f}, order + 3);
      const Engine::Ref<LevelSelectPanel> ref(panel);
      // Slots count row by row from 0: with four columns, row 2, column 1 is slot 9.
      const int slot = r * LevelSelectPanel::kColumns + c;
      b->GetComponent<Engine::Button>()->onClick = [ref, slot] {
        // The reference is asked again at each click, and the click does nothing when the panel is
        // gone.
        if (LevelSelectPanel* l = ref.get()) l->PickSlot(slot);
      };
      // Appended in the same row-by-row order, so a button's index in the list equals its slot.
      buttons.emplace_back(b);
    }

  // The code of the level being played, with its edit and copy buttons; then the player's own
  // levels, a new one, a friend's code.
  const float codeY = -top + 1.55f;
  // Edit and Copy with the room their words take in other languages ("Bearbeiten").
  GameObject* codePlate = Child(p.card, "codeLine", -1.3f, codeY);
  RimmedImage(codePlate, UIShape::Rect, {3.4f, 0.5f}, {1, 1, 1, 1}, 0.12f, order + 3, 0.03f);
  Engine::UIText* code = Label(codePlate->transform(), "codeTxt", 0, 0, "", 0.22f, false, Frame({3.1f, 0.36f}, 1, true), order + 4, kInkSoft);
  // The line is packed tightly: the code plate ends at 0.4, Edit runs from 0.475 to 1.825 and Copy
  // from 1.95 to 3.25, just inside the card's half width of 3.3. Widening one means moving the
  // others.
  GameObject* edit = PillButton(p.card, "editLevelCopyButton", 1.15f, codeY, TrNoop("Edit"), {1.35f, 0.5f}, order + 3, order + 3);
  GameObject* copy = PillButton(p.card, "copyLevelCodeButton", 2.6f, codeY, TrNoop("Copy"), {1.3f, 0.5f}, order + 3, order + 3);
  const float rowY = -top + 0.72f;
  // The three pills leave 0.075 between them: this one ends at -1.175 and the middle one starts at
  // -1.1.
  GameObject* myLevels = PillButton(p.card, "myLevelsButton", -2.15f, rowY, TrNoop("My levels"), {1.95f, 0.66f}, order + 3, order + 3);
  GameObject* make = PillButton(p.card, "makeLevelButton", 0, rowY, TrNoop("Make a level"), {2.2f, 0.66f}, order + 3, order + 3);
  GameObject* paste = PillButton(p.card, "pasteCodeButton", 2.15f, rowY, TrNoop("Paste code"), {1.95f, 0.66f}, order + 3, order + 3);
  // Relies on PillButton giving its text a child named "Label".
  Engine::UIText* myLevelsLabel = myLevels->transform()->Find("Label")->gameObject()->GetComponent<Engine::UIText>();

  GameObject* close = CloseButton(p.card, "closeLevelSelectButton", size, order);
  // The list is moved into the call, so `buttons` must not be used after it.
  ScreensAccess::Set(*panel, title, info, prev, next, close, std::move(buttons));
  ScreensAccess::SetCodeLine(*panel, code, myLevelsLabel);

  const Engine::Ref<LevelSelectPanel> ref(panel);
  Bind(prev, ref, [](LevelSelectPanel& l) { l.PreviousPage(); });
  Bind(next, ref, [](LevelSelectPanel& l) { l.NextPage(); });
  Bind(close, ref, [](LevelSelectPanel& l) { l.Close(); });
  // The popup's panel object takes clicks of its own and closes the list just as the cross does.
  Bind(p.panel, ref, [](LevelSelectPanel& l) { l.Close(); });
  Bind(copy, ref, [](LevelSelectPanel& l) { l.CopyCurrentCode(); });
  Bind(edit, ref, [](LevelSelectPanel& l) { l.EditCurrentCopy(); });
  Bind(myLevels, ref, [](LevelSelectPanel& l) { l.ToggleMine(); });
  // Goes to the game's commands and leaves the panel argument unused; closing the list is not done
  // in this handler.
  Bind(make, ref, [](LevelSelectPanel&) { GameCommands::MakeLevel(); });
  Bind(paste, ref, [](LevelSelectPanel& l) { l.PasteCode(); });
  return panel;
}

// Builds all nine buttons at once from a table and shows the first six; the other three share
// their room, so showing them is a matter of switching objects on and off, not of building new
// ones.
LevelCardPanel* BuildLevelCardPanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kLevelCard;
  const Engine::Vec2 size{6.4f, 5.2f};
  Popup p = MakePopup(root, "levelCardPanel", "", size, 0.4f, order, order);
  auto* panel = p.panel->AddComponent<LevelCardPanel>();
  const Engine::TextFrame line = Frame({size.x - 0.6f, 0.42f}, 1, true);
  Engine::UIText* line1 = Label(p.card, "line1Txt", 0, 1.25f, "", 0.32f, true, line, order + 3);
  Engine::UIText* line2 = Label(p.card, "line2Txt", 0, 0.72f, "", 0.26f, false, line, order + 3, kInkSoft);
  // Two rows of three; what a level can do decides which show.
  struct B {
    LevelCardPanel::Button which;
    const char* label;
    float x, y;
  };
  // Places are reused: Save stands exactly where Copy code does, and the confirming Delete and
  // Keep, at height -0.8, overlap both rows. Whoever shows one of these has to hide the buttons
  // under it.
  const B layout[] = {
      {LevelCardPanel::PlayB, TrNoop("Play"), -2.0f, -0.3f},          {LevelCardPanel::EditB, TrNoop("Edit"), 0, -0.3f},
      {LevelCardPanel::CopyB, TrNoop("Copy code"), 2.0f, -0.3f},      {LevelCardPanel::RenameB, TrNoop("Rename"), -2.0f, -1.3f},
      {LevelCardPanel::DuplicateB, TrNoop("Duplicate"), 0, -1.3f},    {LevelCardPanel::DeleteB, TrNoop("Delete"), 2.0f, -1.3f},
      {LevelCardPanel::SaveB, TrNoop("Save"), 2.0f, -0.3f},           {LevelCardPanel::ConfirmB, TrNoop("Delete"), -1.3f, -0.8f},
      {LevelCardPanel::KeepB, TrNoop("Keep"), 1.3f, -0.8f},
  };
  // Sized up front and filled by enum value, so the table may be in any order; a button missing
  // from the table would leave an empty reference in its place.
  std::vector<Engine::Ref<GameObject>> buttons(LevelCardPanel::kButtons);
  const Engine::Ref<LevelCardPanel> ref(panel);
  for (const B& b : layout) {
    // The object's name comes from the enum value and not the label, as two of the buttons are
    // both labelled "Delete".
    GameObject* go = PillButton(p.card, LevelCardPanel::ButtonName(b.which), b.x, b.y, b.label, {1.85f, 0.7f}, order + 3, order + 3);
    // The buttons of a level of the player's show first; the others take their places in their turn.
    go->SetActive(b.which <= LevelCardPanel::DeleteB);
    buttons[b.which] = go;
    // Copied out because `b` refers into the local table, which is gone by the time a click comes.
    const LevelCardPanel::Button which = b.which;
    Bind(go, ref, [which](LevelCardPanel& c) {
      switch (which) {
        case LevelCardPanel::PlayB: c.Play(); break;
        case LevelCardPanel::EditB: c.EditLevel(); break;
        case LevelCardPanel::CopyB: c.CopyCode(); break;
        case LevelCardPanel::RenameB: c.AskRename(); break;
        case LevelCardPanel::DuplicateB: c.Duplicate(); break;
        case LevelCardPanel::DeleteB: c.Delete(); break;
        case LevelCardPanel::SaveB: c.SaveToMine(); break;
        case LevelCardPanel::ConfirmB: c.ConfirmDelete(); break;
        case LevelCardPanel::KeepB: c.Keep(); break;
        // The count, not a button; it is listed so that the switch names this enumerator too.
        case LevelCardPanel::kButtons: break;
      }
    });
  }
  GameObject* close = CloseButton(p.card, "closeLevelCardButton", size, order);
  ScreensAccess::Set(*panel, p.title, line1, line2, std::move(buttons));
  Bind(close, ref, [](LevelCardPanel& c) { c.Close(); });
  Bind(p.panel, ref, [](LevelCardPanel& c) { c.Close(); });
  return panel;
}

// One card serves for messages with choices and for plain ones: three lines of text over a single
// row that holds either Undo and Restart or OK.
MessagePanel* BuildMessagePanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kMessage;
  const Engine::Vec2 size{6.2f, 4.8f};
  Popup p = MakePopup(root, "messagePanel", "", size, 0.5f, order, order);
  auto* panel = p.panel->AddComponent<MessagePanel>();
  const Engine::TextFrame line = Frame({size.x - 0.6f, 0.42f});
  Engine::UIText* line1 = Label(p.card, "messageTxt1", 0, 1.05f, "", 0.32f, true, line, order + 3);
  Engine::UIText* line2 = Label(p.card, "messageTxt2", 0, 0.55f, "", 0.3f, false, line, order + 3, kInkSoft);
  Engine::UIText* line3 = Label(p.card, "messageTxt3", 0, 0.1f, "", 0.3f, false, line, order + 3, kInkSoft);
  GameObject* undo = PillButton(p.card, "messageUndoButton", -1.35f, -1.3f, TrNoop("Undo"), {2.3f, 0.72f}, order + 3, order + 3);
  GameObject* restart = PillButton(p.card, "messageRestartButton", 1.35f, -1.3f, TrNoop("Restart"), {2.3f, 0.72f}, order + 3, order + 3);
  // OK covers -1.15 to 1.15, while Undo ends at -0.2 and Restart begins at 0.2, so there is room
  // for OK or for the pair, not for all three.
  GameObject* ok = PillButton(p.card, "messageOkButton", 0, -1.3f, TrNoop("OK"), {2.3f, 0.72f}, order + 3, order + 3);
  GameObject* close = CloseButton(p.card, "closeMessageButton", size, order);
  ScreensAccess::Set(*panel, p.title, line1, line2, undo, restart, close);
  // OK and the third line go in by a second call; both calls are needed for the panel to have all
  // its parts.
  ScreensAccess::SetOk(*panel, ok, line3);
  Bind(ok, Engine::Ref<MessagePanel>(panel), [](MessagePanel& m) { m.Close(); });
  const Engine::Ref<MessagePanel> ref(panel);
  Bind(undo, ref, [](MessagePanel& m) { m.UndoAndClose(); });
  Bind(restart, ref, [](MessagePanel& m) { m.RestartAndClose(); });
  Bind(close, ref, [](MessagePanel& m) { m.Close(); });
  Bind(p.panel, ref, [](MessagePanel& m) { m.Close(); });
  return panel;
}

// Unlike the other cards here, this one gets no cross and no click on the panel object: "Play on"
// is the one control bound to close it.
EndingPanel* BuildEndingPanel(Transform* root, const ScreensOptions&) {
  const int order = PopupLayer::kEnding;
  const Engine::Vec2 size{6.4f, 6.2f};
  Popup p = MakePopup(root, "endingPanel", TrNoop("Well done!"), size, 0.3f, order, order);
  auto* panel = p.panel->AddComponent<EndingPanel>();
  for (int k = -1; k <= 1; ++k) {
    // The middle star is larger and 0.2 higher than the two beside it, which stand at -1.25 and
    // 1.25.
    const float s = k == 0 ? 1.05f : 0.78f;
    RimmedImage(Child(p.card, "Star", 1.25f * static_cast<float>(k), k == 0 ? 1.75f : 1.55f), UIShape::Star, {s, s}, kBrass, 0, order + 3,
                0.05f);
  }
  Engine::UIText* head = Label(p.card, "headTxt", 0, 0.55f, TrNoop("All levels complete"), 0.52f, true, Frame({size.x - 0.6f, 0.7f}), order + 3);
  const Engine::TextFrame line = Frame({size.x - 0.6f, 0.45f});
  Engine::UIText* summary = Label(p.card, "summaryTxt", 0, -0.15f, "", 0.32f, false, line, order + 3, kInkSoft);
  Engine::UIText* next = Label(p.card, "nextTxt", 0, -0.7f, "", 0.32f, true, line, order + 3);
  GameObject* playOn = PillButton(p.card, "playOnButton", 0, -1.95f, TrNoop("Play on"), {2.8f, 0.8f}, order + 3, order + 3);
  ScreensAccess::Set(*panel, summary, next, playOn);
  ScreensAccess::SetHead(*panel, head);
  const Engine::Ref<EndingPanel> ref(panel);
  Bind(playOn, ref, [](EndingPanel& e) { e.Close(); });
  return panel;
}

// Builds every picture once and keeps them all in the panel's list, so a card for another chapter
// needs no new objects. The screen options matter only here, where the pictures are drawn with
// them.
ChapterCardPanel* BuildChapterCardPanel(Transform* root, const ScreensOptions& options) {
  const int order = PopupLayer::kChapterCard;
  const Engine::Vec2 size{6.4f, 7.0f};
  Popup p = MakePopup(root, "chapterCardPanel", "", size, 0.2f, order, order);
  auto* panel = p.panel->AddComponent<ChapterCardPanel>();
  const float top = size.y / 2;
  // The name and the text wrapped to their lines and, past the smallest size, cut (a database's
  // text may be longer than its room; every shipped one shows whole).
  Engine::UIText* name = Label(p.card, "nameTxt", 0, top - 1.25f, "", 0.46f, true, Frame({size.x - 0.8f, 1.0f}, 2, true), order + 3);
  // Every picture How to play has, hidden until a card names it.
  std::vector<Engine::Ref<GameObject>> art;
  for (const PieceArt::Kind& k : PieceArt::Kinds()) {
    // All pictures are built at the same spot, the card's centre, so at most one should be active
    // at a time. They are given an order one below the texts.
    GameObject* go = PieceArt::Build(p.card, k, 0, 0, options, order + 2);
    go->SetActive(false);
    // Kept in the order of PieceArt::Kinds(), so an index in one list is the same picture in the
    // other.
    art.emplace_back(go);
  }
  Engine::UIText* card = Label(p.card, "cardTxt", 0, -0.85f, "", 0.34f, false, Frame({size.x - 0.8f, 1.45f}, 3, true), order + 3);
  GameObject* play = PillButton(p.card, "playCardButton", 0, -top + 0.85f, TrNoop("Play"), {2.8f, 0.8f}, order + 3, order + 3);
  // The popup's own title goes to the panel as well, since it was made empty above.
  ScreensAccess::Set(*panel, p.title, name, card, play, std::move(art));
  const Engine::Ref<ChapterCardPanel> ref(panel);
  Bind(play, ref, [](ChapterCardPanel& c) { c.Close(); });
  Bind(p.panel, ref, [](ChapterCardPanel& c) { c.Close(); });
  return panel;
}
