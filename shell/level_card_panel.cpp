// SPDX-License-Identifier: MIT
#include "shell/level_card_panel.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/words.h"
#include "puzzle/rules/level_code.h"
#include "shell/game_commands.h"
#include "shell/game_manager.h"
#include "shell/level_editor.h"
#include "shell/ui_main_manager.h"

namespace {

// Shows one level as a card, either one of the player's own or one that came as a code, and acts
// on it through its buttons. OpenMine and OpenCode set the mode and the level, then Refresh
// derives the text and the buttons from that state. A code's board is judged by the watch while
// Update polls for the verdict, which unlocks Play or closes the card with a message. Actions that
// change a saved level update the card after the folder has accepted the change, and then reload
// the level list.
std::string Size(const Rules::Board& b) { return std::to_string(b.width()) + " \u00d7 " + std::to_string(b.height()); }

// The key is built from the level code just as in Play, so the record shown is the one that
// playing this board sets.
std::optional<int> Best(const std::string& code) {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->PlayerProfile() ? gm->PlayerProfile()->BestMoves(PlayerProfile::OutsideBestKey(code)) : std::nullopt;
}

}  // namespace

// The button value indexes the array directly, so the names must stay in the order of the Button
// values.
const char* LevelCardPanel::ButtonName(Button b) {
  static constexpr const char* kNames[kButtons] = {"cardPlayButton",      "cardEditButton",   "cardCopyButton",
                                                   "cardRenameButton",    "cardDuplicateButton", "cardDeleteButton",
                                                   "cardSaveButton",      "cardConfirmDeleteButton", "cardKeepButton"};
  return kNames[b];
}

void LevelCardPanel::OpenMine(const MyLevel& level) {
  mode_ = Mode::Mine;
  level_ = level;
  asking_ = false;
  // Drops the watch on a code shown earlier. `judged_` can stay as it was, since Update leaves
  // this mode alone.
  watch_.Reset();
  Refresh();
  Show();
}

void LevelCardPanel::OpenCode(const Rules::Board& board) {
  mode_ = Mode::Code;
  level_ = MyLevel{};
  level_.name = Tr("A shared level");
  level_.board = board;
  asking_ = false;
  // Lets Update act on the coming verdict once; without it a second code would stay unhandled
  // after the first was judged.
  judged_ = false;
  watch_.Reset();
  watch_.Watch(board, !Engine::Application::isHeadless());
  Refresh();
  Show();
}

std::string LevelCardPanel::Title() const { return titleTxt ? titleTxt->text() : std::string(); }

std::string LevelCardPanel::Line(int i) const {
  const Engine::UIText* t = i == 1 ? line1Txt.get() : i == 2 ? line2Txt.get() : nullptr;
  return t ? t->text() : std::string();
}

// A pending delete question comes before everything else, then the mode decides. A playable level
// with par 7 and a best of 9 reads "par 7 · best 9" after its size; without a record the last part
// is left out.
void LevelCardPanel::Refresh() {
  using Engine::Words::Fill;
  const std::string dot = " \u00b7 ";
  if (titleTxt) titleTxt->text(level_.name);
  std::string one, two;
  const std::string code = Rules::LevelCode(level_.board);
  if (asking_) {
    one = Tr("Delete this level? It cannot be undone.");
    two = level_.name;
  } else if (mode_ == Mode::Mine) {
    if (level_.Playable()) {
      const std::optional<int> best = Best(code);
      one = Size(level_.board) + dot + Fill(Tr("par {par}"), {{"par", std::to_string(*level_.par)}}) +
            (best ? dot + Fill(Tr("best {best}"), {{"best", std::to_string(*best)}}) : "");
      two = code;
    } else {
      one = Size(level_.board) + dot + Tr("a draft: it cannot be played yet");
      two = Tr("Edit it until the solver finds it solvable.");
    }
  } else if (const Rules::LevelVerdict* v = Verdict()) {
    // The clamp keeps a negative count from turning into a huge unsigned number when the plural
    // form is chosen.
    one = Size(level_.board) + dot + Fill(Tr("par {par}"), {{"par", std::to_string(v->par)}}) + dot +
          Fill(TrN("{n} answer", "{n} answers", static_cast<unsigned long>(std::max(0, v->answers))), {{"n", std::to_string(v->answers)}});
    two = code;
  } else {
    one = Size(level_.board) + dot + Tr("checking\u2026");
    two = code;
  }
  if (line1Txt) line1Txt->text(one);
  if (line2Txt) line2Txt->text(two);
  ShowButtons();
}

void LevelCardPanel::ShowButtons() {
  const bool mine = mode_ == Mode::Mine;
  // An own level needs to be playable, a shared one needs a verdict; until then Play is visible
  // but cannot be pressed.
  const bool playable = mine ? level_.Playable() : Verdict() != nullptr;
  bool on[kButtons] = {};
  if (asking_) {
    on[ConfirmB] = on[KeepB] = true;
  } else if (mine) {
    on[PlayB] = on[EditB] = on[RenameB] = on[DuplicateB] = on[DeleteB] = true;
    on[CopyB] = playable;
  } else {
    on[PlayB] = on[EditB] = on[SaveB] = true;
  }
  for (std::size_t i = 0; i < buttons.size() && i < kButtons; ++i)
    if (Engine::GameObject* b = buttons[i].get()) {
      b->SetActive(on[i]);
      if (auto* button = b->GetComponent<Engine::Button>()) button->interactable = i != PlayB || playable;
    }
}

void LevelCardPanel::Update() {
  if (mode_ != Mode::Code || judged_ || !IsVisible()) return;
  watch_.Poll();
  const Rules::LevelVerdict* v = watch_.VerdictOf(level_.board);
  if (!v) return;
  // Set before the verdict is acted on, so later frames neither refresh again nor repeat the
  // message.
  judged_ = true;
  if (v->verdict != Rules::Verdict::Solved) {
    // Not a level to play from a code: the card goes and the message says why.
    const std::string why(Rules::JudgeText(v->verdict));
    Engine::Log::Warning("Level code refused: " + why);
    Close();
    if (UIMainManager* ui = UIMainManager::Instance())
      if (MessagePanel* m = ui->messagePanel.get()) m->ShowMessage(Tr("Paste code"), {Tr(why)}, false);
    return;
  }
  // Replaces the "checking" line with par and answers, and enables Play.
  Refresh();
}

void LevelCardPanel::Play() {
  const std::string code = Rules::LevelCode(level_.board);
  if (mode_ == Mode::Mine) {
    if (!level_.Playable()) return;
    GameCommands::PlayOutside(level_.board, level_.par, GameManager::Source::Mine, level_.name, PlayerProfile::OutsideBestKey(code));
  } else if (const Rules::LevelVerdict* v = Verdict(); v && v->verdict == Rules::Verdict::Solved) {
    GameCommands::PlayOutside(level_.board, v->par, GameManager::Source::Code, Tr("Shared level"), PlayerProfile::OutsideBestKey(code));
  }
}

void LevelCardPanel::EditLevel() {
  LevelEditor* editor = LevelEditor::Instance();
  if (!editor) return;
  if (mode_ == Mode::Mine)
    editor->Open(level_);
  else
    editor->OpenCopy(level_.board, "");
}

void LevelCardPanel::CopyCode() {
  if (mode_ != Mode::Mine || !level_.Playable()) return;
  const std::string code = Rules::LevelCode(level_.board);
  // The clipboard is written first, so the line claims a copy only when that succeeded.
  if (Engine::Clipboard::SetText(code) && line2Txt) line2Txt->text(Engine::Words::Fill(Tr("Copied: {code}"), {{"code", code}}));
}

void LevelCardPanel::AskRename() {
  UIMainManager* ui = UIMainManager::Instance();
  RenamePanel* r = ui ? ui->renamePanel.get() : nullptr;
  if (!r || mode_ != Mode::Mine) return;
  // The callback runs when the rename panel answers, so it holds a reference it can test instead
  // of a bare pointer to the card.
  const Engine::Ref<LevelCardPanel> self(this);
  r->Ask(Tr("Rename the level"), level_.name, [self](const std::string& name) {
    LevelCardPanel* card = self.get();
    if (!card) return;
    // The new name goes into a copy; if saving fails, the card still holds the old level.
    MyLevel renamed = card->level_;
    renamed.name = name;
    std::string why;
    if (!MyLevels(MyLevels::Folder()).Save(renamed, why)) {
      Engine::Log::Warning("Level " + card->level_.file + " could not be renamed: " + why);
      if (card->line2Txt) card->line2Txt->text(Engine::Words::Fill(Tr("Not renamed: {why}"), {{"why", why}}));
      return;
    }
    card->level_ = renamed;
    card->Refresh();
    RefreshList();
  });
}

void LevelCardPanel::Duplicate() {
  if (mode_ != Mode::Mine) return;
  std::string why;
  if (std::optional<MyLevel> copy = MyLevels(MyLevels::Folder()).Duplicate(level_, why)) {
    // The card moves on to the copy, so a rename or delete that follows applies to the copy and
    // not to the level it came from.
    level_ = *copy;
    Refresh();
    RefreshList();
  } else if (line2Txt) {
    line2Txt->text(Engine::Words::Fill(Tr("Not duplicated: {why}"), {{"why", why}}));
  }
}

void LevelCardPanel::Delete() {
  if (mode_ != Mode::Mine) return;
  // Nothing is removed yet: this only swaps the buttons for confirm and keep, and ConfirmDelete
  // refuses to run unless the question is open.
  asking_ = true;
  Refresh();
}

void LevelCardPanel::Keep() {
  asking_ = false;
  Refresh();
}

void LevelCardPanel::ConfirmDelete() {
  if (!asking_) return;
  std::string why;
  if (!MyLevels(MyLevels::Folder()).Remove(level_.file, why)) {
    asking_ = false;
    Refresh();
    // Written after Refresh, which would otherwise overwrite the reason with the card's usual
    // second line.
    if (line2Txt) line2Txt->text(Engine::Words::Fill(Tr("Not deleted: {why}"), {{"why", why}}));
    return;
  }
  asking_ = false;
  Close();
  RefreshList();
}

void LevelCardPanel::SaveToMine() {
  if (mode_ != Mode::Code) return;
  const Rules::LevelVerdict* v = Verdict();
  MyLevel mine;
  const MyLevels folder(MyLevels::Folder());
  mine.name = folder.NextName();
  mine.board = level_.board;
  // Saving does not wait for the solver: par is filled in only when a solved verdict has already
  // arrived.
  if (v && v->verdict == Rules::Verdict::Solved) mine.par = v->par;
  std::string why;
  if (!folder.Save(mine, why)) {
    if (line2Txt) line2Txt->text(Engine::Words::Fill(Tr("Not saved: {why}"), {{"why", why}}));
    return;
  }
  // Turns the card into one of the player's own levels, so a second press of Save does nothing.
  OpenMine(mine);
  RefreshList();
}

void LevelCardPanel::RefreshList() {
  if (UIMainManager* ui = UIMainManager::Instance())
    if (LevelSelectPanel* list = ui->levelSelectPanel.get(); list && list->IsVisible()) list->Reload();
}
