// SPDX-License-Identifier: MIT
#include "shell/level_editor.h"

#include <cmath>
#include <cstdio>

#include "platform/clipboard.h"
#include "platform/data_file.h"
#include "platform/time.h"
#include "platform/log.h"
#include "platform/words.h"
#include "platform/scene.h"
#include "puzzle/game_controller.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/level_code.h"
#include "shell/editor_panel.h"
#include "shell/game_manager.h"
#include "shell/input_controller.h"
#include "shell/play_layout.h"
#include "shell/rename_panel.h"
#include "shell/screens_scene.h"
#include "shell/sound_controller.h"
#include "shell/ui_main_manager.h"

namespace {

// A window judges off the frame; a headless run within it, so that a script reads the verdict
// on the same frame on any machine.
bool OnWorker() { return !Engine::Application::isHeadless(); }

// Gives one digit after the point, so 9 reads "9.0". snprintf is given the buffer's size, so a
// very long number is cut short instead of running past the 32 bytes.
std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

void PlayPlace() {
  if (SoundController* s = SoundController::Instance()) s->PlayOneShot(SoundType::Place, 1.0f);
}

}  // namespace

// Aspect times the half height is half the screen's width in UI units. The screen is wide once
// that covers the half width of play plus one side column. With a half height of 10 and a half
// width of 5, for example, that would be from an aspect of (5 + 3.7) / 10 = 0.87 on.
bool LevelEditor::Wide(float aspect) {
  // Room for the two columns and the board between them, in the screens' units.
  return aspect * GamePlayLayoutSettings().uiHalfHeight >= GamePlayLayoutSettings().uiHalfWidth + kWideSideRoom;
}

// Starts from the settings used in play and replaces what the editor needs different, so a value
// not set here follows the game's own layout. It is static and takes nothing but the aspect
// because ShowEditorScreen hands it to the play layout as a plain function.
PlayLayoutInput LevelEditor::Layout(float aspect) {
  PlayLayoutInput in = GamePlayLayoutSettings();
  in.noBox = true;
  in.topBar = kTopReach;
  const bool wide = Wide(aspect);
  in.bottomBar = wide ? kWideBottomReach : kBottomReach;
  in.sideRoom = wide ? kWideSideRoom : kSideRoom;
  in.endRoom = kSideRoom;
  // A small board's tiles grow further than in play: the board is what the editor is about.
  in.tileMax = 2.8f;
  return in;
}

// The level's file stays empty, which marks it as not saved yet. SaveIfChanged relies on that to
// drop a new level that was neither drawn on nor renamed.
void LevelEditor::OpenNew() {
  MyLevel level;
  level.name = MyLevels(MyLevels::Folder()).NextName();
  level.board = Rules::Board(BoardEdit::kNewWidth, BoardEdit::kNewHeight);
  OpenOn(std::move(level));
}

void LevelEditor::Open(const MyLevel& level) { OpenOn(level); }

// The file is left empty here, so the copy is not tied to the level it came from. A name that
// NameFault objects to is replaced by the folder's next free name instead of refusing to open.
void LevelEditor::OpenCopy(const Rules::Board& board, const std::string& name) {
  MyLevel level;
  level.name = MyLevels::NameFault(name).empty() ? name : MyLevels(MyLevels::Folder()).NextName();
  level.board = board;
  OpenOn(std::move(level));
}

void LevelEditor::OpenOn(MyLevel level) {
  // Has to come before level_ and edit_ are replaced below, because the save reads both of them.
  if (open_) SaveIfChanged();
  if (InputController* input = InputController::Instance()) input->CancelDrag();
  if (UIMainManager* ui = UIMainManager::Instance())
    while (ui->CloseTopPopup()) {
    }
  level_ = std::move(level);
  // Built from level_ and not from the parameter, which was moved from on the line above.
  edit_ = BoardEdit(level_.board);
  nameChanged_ = false;
  parPending_ = false;
  message_.clear();
  watch_.Reset();
  open_ = true;
  testing_ = false;
  Show(true);
  ShowEditorScreen(true);
}

// Undoes what OpenOn set up: the stroke is ended, the level saved, the mode and the screens given
// back, and the game restarted last, once the game manager has its own level again. Does nothing
// when the editor is already closed.
void LevelEditor::Close() {
  if (!open_) return;
  if (InputController* input = InputController::Instance()) input->CancelDrag();
  edit_.EndStroke();
  // Must run while open_ is still true: SaveIfChanged returns at once for a closed editor.
  SaveIfChanged();
  open_ = false;
  testing_ = false;
  watch_.Reset();
  if (GameController* gc = GameController::Instance()) gc->Editing(false);
  ShowEditorScreen(false);
  if (GameManager* gm = GameManager::Instance()) gm->SetLevel();
  if (UIMainManager* ui = UIMainManager::Instance())
    if (MainPanelUI* m = ui->mainUIPanel.get()) m->SetLevelInfo();
  if (GameController* gc = GameController::Instance()) gc->RestartGame();
}

// Puts the edited board on screen. With `rebuild` the game manager is given the level and the game
// restarts; without it the controller just takes the changed board, which is the path of an
// ordinary edit. Both paths start a new judging and move the revision.
void LevelEditor::Show(bool rebuild) {
  GameController* gc = GameController::Instance();
  GameManager* gm = GameManager::Instance();
  // Made once and then overwritten in place by later calls, so whoever shares this pointer sees
  // the new board without being handed another level.
  if (!current_) current_ = std::make_shared<LevelData>();
  *current_ = LevelData::FromBoard(edit_.board());
  if (gm && rebuild) gm->PlayOutside(current_, GameManager::Source::Edit, level_.name, "");
  if (gc) {
    gc->Editing(true);
    if (rebuild)
      gc->RestartGame();
    else
      gc->EditBoard(edit_.board());
  }
  watch_.Watch(edit_.board(), OnWorker());
  ++revision_;
}

// The one switch between the two screens: the game's main panel and the editor's panel are never
// both asked to show. Test and Close use it with false, opening and coming back from a test with
// true.
void LevelEditor::ShowEditorScreen(bool editor) {
  UIMainManager* ui = UIMainManager::Instance();
  if (ui && ui->mainUIPanel) {
    if (editor)
      ui->mainUIPanel->Hide();
    else
      ui->mainUIPanel->Show();
    ui->mainUIPanel->SetLevelInfo();
  }
  if (EditorPanel* p = panel.get()) {
    if (editor)
      p->Show();
    else
      p->Hide();
  }
  if (PlayLayout* l = layout.get()) l->SetEditing(editor, &LevelEditor::Layout);
  ++revision_;
}

// Choosing from the palette leaves the board as it is, so nothing is drawn or judged again; the
// revision alone tells the panel to refresh.
void LevelEditor::Select(int entry) {
  if (!Editing()) return;
  edit_.Select(entry);
  ++revision_;
}

// The Editing() check comes first, so the board cannot change during a test. When the edit changes
// nothing, the method returns before Show, which spares a new judging and the sound. The other
// edits below follow the same pattern.
bool LevelEditor::Paint(Rules::Cell cell) {
  if (!Editing() || !edit_.Paint(cell)) return false;
  Show(false);
  PlayPlace();
  return true;
}

bool LevelEditor::BeginStroke(Rules::Cell cell) {
  if (!Editing() || !edit_.BeginStroke(cell)) return false;
  Show(false);
  PlayPlace();
  return true;
}

bool LevelEditor::StrokeOver(Rules::Cell cell) {
  if (!Editing() || !edit_.StrokeOver(cell)) return false;
  Show(false);
  PlayPlace();
  return true;
}

// Not guarded by Editing(), unlike the edits, so a stroke can be ended in whatever state the
// editor is.
void LevelEditor::EndStroke() { edit_.EndStroke(); }

bool LevelEditor::Resize(Direction side, int delta) {
  if (!Editing() || !edit_.Resize(side, delta)) return false;
  Show(false);
  return true;
}

bool LevelEditor::Undo() {
  if (!Editing() || !edit_.Undo()) return false;
  Show(false);
  PlayPlace();
  return true;
}

bool LevelEditor::Redo() {
  if (!Editing() || !edit_.Redo()) return false;
  Show(false);
  PlayPlace();
  return true;
}

std::string LevelEditor::VerdictText(int width, int height, const Rules::LevelVerdict* v) {
  using Engine::Words::Fill;
  const std::string size = std::to_string(width) + " \u00d7 " + std::to_string(height);
  const std::string dot = " \u00b7 ";
  // TRANSLATORS: the editor's verdict line: the board's size, then what the solver found, each part after a dot.
  if (!v) return size + dot + Tr("checking\u2026");
  switch (v->verdict) {
    case Rules::Verdict::Solved: {
      // The plural forms are chosen by an unsigned count, and a negative count cast to unsigned
      // would become a huge number. Below zero it is taken as 0 here.
      const auto answers = static_cast<unsigned long>(v->answers < 0 ? 0 : v->answers);
      const auto jams = static_cast<unsigned long>(v->jamChances < 0 ? 0 : v->jamChances);
      std::string s = size + dot + Fill(Tr("par {par}"), {{"par", std::to_string(v->par)}}) + dot;
      s += Fill(v->answersAtLeast ? TrN("at least {n} answer", "at least {n} answers", answers) : TrN("{n} answer", "{n} answers", answers),
                {{"n", std::to_string(v->answers)}});
      s += dot + Fill(Tr("difficulty {d}"), {{"d", Fixed(v->difficulty)}});
      s += dot + Fill(TrN("{n} jam chance", "{n} jam chances", jams), {{"n", std::to_string(v->jamChances)}});
      return s;
    }
    case Rules::Verdict::WonAtStart: return size + dot + Tr("won at start");
    case Rules::Verdict::NoStart: return size + dot + Tr("no Start");
    case Rules::Verdict::Unsolvable: return size + dot + Tr("unsolvable");
    case Rules::Verdict::GaveUp: return size + dot + Tr("too large to check");
    case Rules::Verdict::Cancelled: return size + dot + Tr("checking\u2026");
  }
  // The switch has no default, so this takes a value outside the cases above: the size alone is
  // shown.
  return size;
}

// Holds to the same condition as CopyCode, but answers with an empty string where that one leaves
// a message.
std::string LevelEditor::ShareableCode() const {
  const Rules::LevelVerdict* v = Verdict();
  return v && v->verdict == Rules::Verdict::Solved ? Rules::LevelCode(edit_.board()) : std::string();
}

// Works on a copy of level_ and takes it over only after the write succeeded. On failure the
// level, its par and the marks of unsaved changes stay as they were, and `why` holds the reason.
// It leaves message_ alone; that is Save's part.
bool LevelEditor::Write(std::string& why) {
  MyLevel saved = level_;
  saved.board = edit_.board();
  const Rules::LevelVerdict* v = Verdict();
  // Set anew at each save, so the par of an earlier board does not outlive an edit. Without a
  // solved verdict it is cleared, and the level is written without a par.
  saved.par = v && v->verdict == Rules::Verdict::Solved ? std::optional<int>(v->par) : std::nullopt;
  if (!MyLevels(MyLevels::Folder()).Save(saved, why)) return false;
  level_ = std::move(saved);
  edit_.MarkSaved();
  nameChanged_ = false;
  // Saved before its verdict came: the par follows once it does.
  parPending_ = !v;
  return true;
}

bool LevelEditor::Save() {
  if (!open_) return false;
  std::string why;
  if (!Write(why)) {
    ++revision_;
    message_ = Engine::Words::Fill(Tr("Not saved: {why}"), {{"why", why}});
    Engine::Log::Warning("Level " + Engine::Excerpt(level_.name) + " could not be saved: " + why);
    return false;
  }
  // Still the verdict Write used, since writing does not change the board. The message therefore
  // agrees with the par that was stored.
  const Rules::LevelVerdict* v = Verdict();
  ++revision_;
  message_ = !v ? Tr("Saved")
           : v->verdict == Rules::Verdict::Solved
               ? Engine::Words::Fill(Tr("Saved: listed under My levels, par {par}"), {{"par", std::to_string(v->par)}})
               : Engine::Words::Fill(Tr("Saved as a draft: {why}"), {{"why", Tr(Rules::JudgeText(v->verdict))}});
  return true;
}

// Called wherever the editor could lose work, and cheap to call twice: after a successful save
// Changed() is false. A failed save leaves it true, so a later call tries again.
void LevelEditor::SaveIfChanged() {
  if (!open_ || !Changed()) return;
  // A new level nobody drew on is no level.
  if (level_.file.empty() && !edit_.CanUndo() && !nameChanged_) return;
  Save();
}

bool LevelEditor::CopyCode() {
  if (!open_) return false;
  const Rules::LevelVerdict* v = Verdict();
  // The verdict is missing while the judging runs, so this is a request to wait and not a refusal
  // of the level.
  if (!v) {
    ++revision_;
    message_ = Tr("Still checking the level: copy its code in a moment.");
    return false;
  }
  if (v->verdict != Rules::Verdict::Solved) {
    ++revision_;
    message_ = Engine::Words::Fill(Tr("No code yet: {why}"), {{"why", Tr(Rules::JudgeText(v->verdict))}});
    return false;
  }
  const std::string code = Rules::LevelCode(edit_.board());
  if (!Engine::Clipboard::SetText(code)) {
    ++revision_;
    message_ = Tr("The clipboard refused the code.");
    return false;
  }
  ++revision_;
  message_ = Engine::Words::Fill(Tr("Code copied: {code}"), {{"code", code}});
  return true;
}

bool LevelEditor::Rename(const std::string& name) {
  if (!open_) return false;
  if (const std::string fault = MyLevels::NameFault(name); !fault.empty()) {
    ++revision_;
    message_ = Engine::Words::Fill(Tr("Not renamed: {why}"), {{"why", fault}});
    return false;
  }
  // Counts as success, but writes nothing and leaves the last message standing.
  if (name == level_.name) return true;
  level_.name = name;
  nameChanged_ = true;
  // Hands the manager the level, source and best key it already has, with the new name. The game
  // is not restarted, so the board on screen stays.
  if (GameManager* gm = GameManager::Instance(); gm && gm->PlaysOutside()) gm->PlayOutside(gm->CurrentLevel, gm->CurrentSource(), name, gm->OutsideBestKey());
  // Save writes the whole level, so edits of the board that were not saved yet go to the file
  // together with the name.
  if (!level_.file.empty()) return Save();
  ++revision_;
  message_ = Tr("Renamed");
  return true;
}

void LevelEditor::AskName() {
  if (!Editing()) return;
  UIMainManager* ui = UIMainManager::Instance();
  // The callback looks the editor up again instead of holding `this`, so an answer that comes
  // after the editor is gone does nothing.
  if (RenamePanel* r = ui ? ui->renamePanel.get() : nullptr)
    r->Ask(Tr("Name the level"), level_.name, [](const std::string& name) {
      if (LevelEditor* e = LevelEditor::Instance()) e->Rename(name);
    });
}

// The edits stay in edit_ while a separate level is played, so moves made in the test cannot reach
// the board being made or its undo steps.
void LevelEditor::Test() {
  if (!Editing()) return;
  edit_.EndStroke();
  if (InputController* input = InputController::Instance()) input->CancelDrag();
  SaveIfChanged();
  auto level = std::make_shared<LevelData>(LevelData::FromBoard(edit_.board()));
  // The par is filled in when the verdict is already there; a board still being judged is played
  // without one.
  if (const Rules::LevelVerdict* v = Verdict(); v && v->verdict == Rules::Verdict::Solved) level->par = v->par;
  testing_ = true;
  GameController* gc = GameController::Instance();
  if (gc) gc->Editing(false);
  if (GameManager* gm = GameManager::Instance()) gm->PlayOutside(level, GameManager::Source::Test,
                                                       Engine::Words::Fill(Tr("Test: {name}"), {{"name", level_.name}}), "");
  ShowEditorScreen(false);
  if (gc) gc->RestartGame();
}

// Restores the editor from edit_, which the test left alone. The level has to be rebuilt in full,
// because the game was playing the test's own copy.
void LevelEditor::BackFromTest() {
  if (!Testing()) return;
  if (InputController* input = InputController::Instance()) input->CancelDrag();
  if (UIMainManager* ui = UIMainManager::Instance())
    while (ui->CloseTopPopup()) {
    }
  testing_ = false;
  if (UIMainManager* ui = UIMainManager::Instance())
    if (ui->gameoverPanel) ui->gameoverPanel->Cancel();
  Show(true);
  ShowEditorScreen(true);
}

void LevelEditor::Start() {
  // A board set in openAtStartBoard has no effect unless this flag is set too.
  if (!openAtStart) return;
  if (openAtStartBoard)
    OpenCopy(*openAtStartBoard, "");
  else
    OpenNew();
}

// Runs during a test as well, since it asks only for an open editor. A verdict that comes in while
// the level is tested can still complete its saved par.
void LevelEditor::Update() {
  if (!open_) return;
  if (watch_.Poll()) ++revision_;
  // The par of a level saved while it was being judged.
  if (parPending_ && !edit_.Changed()) {
    if (const Rules::LevelVerdict* v = Verdict()) {
      // Cleared before the write, so a write that fails is not tried again on every frame. Write
      // is used instead of Save so that the message on screen is not replaced.
      parPending_ = false;
      if (v->verdict == Rules::Verdict::Solved) {
        std::string why;
        Write(why);
      }
    }
  }
}

// Saves on the way into the pause; coming back from it needs nothing.
void LevelEditor::OnApplicationPause(bool pause) {
  if (pause) SaveIfChanged();
}

void LevelEditor::OnApplicationQuit() { SaveIfChanged(); }
