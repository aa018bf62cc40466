// SPDX-License-Identifier: MIT
#include "app/state_dump.h"

#include "platform/clipboard.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/output_file.h"
#include "platform/pads.h"
#include "platform/particles.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "puzzle/gear.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/tile.h"
#include "shell/coin_bar.h"
#include "shell/game_keys.h"
#include "shell/game_manager.h"
#include "shell/hint_controller.h"
#include "shell/level_editor.h"
#include "shell/screens_scene.h"
#include "shell/ui_main_manager.h"

namespace App {

namespace {
// Turns the running game into one JSON text and writes it to a file on request. WriteStateDump
// asks DumpStateText for the text, which looks up the game's singletons and hands the board, the
// open editor and the screens to a helper each; the helpers add their keys to the same object, in
// the order they run. Sections whose source does not exist are left out, so a reader must expect
// missing keys as well as null values. The helpers take the game's objects as const and only read
// them.
Engine::OrderedJson Senses(const DirectionDict<RotateDirection>& d) {
  Engine::OrderedJson j = Engine::OrderedJson::object();
  for (const auto& [side, sense] : d) j[std::string(ToString(side))] = std::string(ToString(sense));
  return j;
}

// A cell as the pair [x, y], the short form used in the jam's lists; tiles and gears carry named x
// and y keys instead.
Engine::OrderedJson CellJson(Rules::Cell c) { return Engine::OrderedJson::array({c.x, c.y}); }

// The held gear's drop preview while it is shown, and the jam of the last check.
void DumpRuleViews(Engine::OrderedJson& j, const GameController& gc) {
  // The key is missing while no preview is shown, which differs from an empty array: that is a
  // preview without marks.
  if (gc.DropPreviewShown()) {
    Engine::OrderedJson preview = Engine::OrderedJson::array();
    for (const Rules::DropMark& m : gc.DropPreview())
      preview.push_back({{"x", m.cell.x}, {"y", m.cell.y}, {"result", std::string(Rules::ToString(m.result))}});
    j["preview"] = std::move(preview);
  }
  // LastJam gives null when there is no jam to tell of, and then the "jam" key is missing. The two
  // arrays run in parallel: senses[k] belongs to chains[k].
  if (const GameController::Jam* jam = gc.LastJam()) {
    Engine::OrderedJson chains = Engine::OrderedJson::array();
    Engine::OrderedJson senses = Engine::OrderedJson::array();
    for (int k = 0; k < 2; ++k) {
      Engine::OrderedJson chain = Engine::OrderedJson::array();
      for (const Rules::Cell& c : jam->chains[k]) chain.push_back(CellJson(c));
      chains.push_back(std::move(chain));
      senses.push_back(std::string(ToString(jam->senses[k])));
    }
    // The highlight is an optional object of the scene. Without it both flags are false, while the
    // jam itself is still written.
    j["jam"] = {{"gear", CellJson(jam->gear)},
                {"socket", std::string(ToString(jam->socket))},
                {"firstSocket", std::string(ToString(jam->firstSocket))},
                {"chains", std::move(chains)},
                {"senses", std::move(senses)},
                {"highlightShown", gc.jamHighlight && gc.jamHighlight->Shown()},
                {"stuckRinged", gc.jamHighlight && gc.jamHighlight->RingShown()}};
  }
}

// Writes the state of play, then the tiles, the gears and the views of the rules. References to
// objects that are gone are skipped, so a dump taken while the board is being built or cleared
// holds just what exists.
void DumpBoard(Engine::OrderedJson& j, const GameController& gc) {
  j["battleState"] = std::string(ToString(gc.battleState));
  j["moves"] = gc.Moves();
  j["history"] = gc.HistoryDepth();
  // A win's fireworks, while they are in the sky.
  int sparks = 0;
  // Adds up the live particles of all the effects. The key appears only above zero, so its
  // presence alone says that something is in the sky.
  for (const auto& ref : gc.fireworkEffs)
    if (const Engine::ParticleSystem* f = ref.get()) sparks += f->particleCount();
  if (sparks > 0) j["fireworks"] = sparks;
  const Engine::Vec2i size = gc.gridSize();
  j["gridSize"] = {{"x", size.x}, {"y", size.y}};
  Engine::OrderedJson tiles = Engine::OrderedJson::array();
  // Column by column: on a board two tiles high the order is (0,0), (0,1), (1,0), (1,1). The fixed
  // order lets two dumps be compared as text.
  for (int x = 0; x < size.x; ++x)
    for (int y = 0; y < size.y; ++y) {
      const Tile* t = gc.Grid(x, y).get();
      // A cell without a tile gives no entry, so the array can be shorter than width times height.
      // Find a tile by its x and y, not by its index.
      if (!t) continue;
      tiles.push_back({{"x", x}, {"y", y}, {"tileType", std::string(ToString(t->tileType))}, {"hasGear", static_cast<bool>(t->curGear)}});
    }
  j["tiles"] = std::move(tiles);
  Engine::OrderedJson gears = Engine::OrderedJson::array();
  for (const auto& ref : gc.gearList) {
    const Gear* g = ref.get();
    if (!g) continue;
    Engine::OrderedJson e = Engine::OrderedJson::object();
    // A gear that sits on no tile is still listed, at (-1, -1), which no cell of the grid can
    // have.
    const Engine::Vec2i at = g->CurTile ? g->CurTile->GridCoord() : Engine::Vec2i{-1, -1};
    e["x"] = at.x;
    e["y"] = at.y;
    e["gearType"] = std::string(ToString(g->gearType));
    e["IsConnectedToSource"] = g->IsConnectedToSource();
    e["gearState"] = std::string(ToString(g->gearState()));
    // rotateDir and nearbyRotateDir both go through Senses, so each becomes an object with the
    // side as key and the sense as value; a gear without entries gives {}.
    e["rotateDir"] = Senses(g->rotateDir);
    e["nearbyRotateDir"] = Senses(g->nearbyRotateDir);
    Engine::OrderedJson connected = Engine::OrderedJson::array();
    // The dictionary may hold a side whose gear is null. Only sides with a gear count as
    // connected.
    for (const auto& [side, other] : g->connectedGearDict)
      if (other) connected.push_back(std::string(ToString(side)));
    e["connected"] = std::move(connected);
    Engine::OrderedJson wheels = Engine::OrderedJson::array();
    // The wheel's angle about the z axis, from its local Euler angles. Missing wheels are skipped,
    // so an index here matches gearTrans only when none is missing.
    for (const auto& w : g->gearTrans)
      if (w) wheels.push_back(w->localEulerAngles().z);
    e["wheelZ"] = std::move(wheels);
    gears.push_back(std::move(e));
  }
  j["gears"] = std::move(gears);
  DumpRuleViews(j, gc);
}

// The level editor while it is open: the level, the board being made (rows of DrawBoard's
// letters), the palette's entry, the edits, the solver's verdict and the editor's last word.
void DumpEditor(Engine::OrderedJson& j, const LevelEditor& e) {
  const Rules::Board& b = e.Edit().board();
  Engine::OrderedJson rows = Engine::OrderedJson::array(), locked = Engine::OrderedJson::array();
  // One string per row, starting with y = 0. `locked` has the same shape, with x for a locked tile
  // and a dot for any other, so the piece and the lock of a tile are found at the same row and
  // column.
  for (int y = 0; y < b.height(); ++y) {
    std::string row, lock;
    for (int x = 0; x < b.width(); ++x) {
      row += std::string(Traits(b.Piece({x, y})).glyph);
      lock += b.Tile({x, y}) == TileType::Locked ? 'x' : '.';
    }
    rows.push_back(row);
    locked.push_back(lock);
  }
  // Stays null until there is a verdict. Of the verdicts only Solved adds the par, the answers and
  // the other figures, so read "verdict" before looking for them.
  Engine::OrderedJson verdict = nullptr;
  if (const Rules::LevelVerdict* v = e.Verdict()) {
    verdict = {{"verdict", std::string(Rules::ToString(v->verdict))}};
    if (v->verdict == Rules::Verdict::Solved) {
      verdict["par"] = v->par;
      verdict["answers"] = v->answers;
      verdict["answersAtLeast"] = v->answersAtLeast;
      verdict["greedy"] = v->greedy;
      verdict["jamChances"] = v->jamChances;
      verdict["difficulty"] = v->difficulty;
    }
  }
  // "judging" is true exactly when no verdict exists, the same case in which "verdict" is null. A
  // level without a file gives null for "file" instead of an empty string.
  j["editor"] = {{"testing", e.Testing()},
                 {"name", e.Level().name},
                 {"file", e.Level().file.empty() ? Engine::OrderedJson(nullptr) : Engine::OrderedJson(e.Level().file)},
                 {"size", {{"x", b.width()}, {"y", b.height()}}},
                 {"rows", std::move(rows)},
                 {"locked", std::move(locked)},
                 {"selected", e.Edit().SelectedEntry().name},
                 {"undo", e.Edit().UndoDepth()},
                 {"redo", e.Edit().RedoDepth()},
                 {"changed", e.Changed()},
                 {"judging", e.Verdict() == nullptr},
                 {"verdict", std::move(verdict)},
                 {"verdictTxt", e.VerdictText()},
                 {"messageTxt", e.Message()},
                 {"code", e.ShareableCode()}};
}

// A missing label and an empty one both give "", so this text alone does not prove that the label
// exists.
std::string LabelText(const Engine::UIText* t) { return t ? t->text() : std::string(); }
// Asks for activeInHierarchy, so an object that is itself active under an inactive parent counts
// as not shown. Null counts as not shown too.
bool Shown(const Engine::GameObject* go) { return go && go->activeInHierarchy(); }

// What the screens show: each panel's visible flag and its labels, and whether the parts of
// the in-game interface are active.
void DumpScreens(Engine::OrderedJson& j, const UIMainManager& ui) {
  // A panel that was not built has no key, while a hidden one is written with "visible" false and
  // its current texts. Label texts therefore say nothing about what is on screen unless "visible"
  // is read with them.
  Engine::OrderedJson screens = Engine::OrderedJson::object();
  if (const MainPanelUI* m = ui.mainUIPanel.get()) {
    const Engine::UIText* label = ScreensAccess::levelTxt(*m);
    screens["mainUIPanel"] = {{"visible", m->IsVisible()},
                              {"levelTxt", LabelText(label)},
                              {"levelTxtShown", Shown(label ? label->gameObject() : nullptr)},
                              {"settingButGoShown", Shown(ScreensAccess::settingButGo(*m))},
                              {"movesTxt", LabelText(ScreensAccess::movesTxt(*m))}};
  }
  if (const GameOverPanel* g = ui.gameoverPanel.get()) {
    const Engine::UIEffect* eff = ScreensAccess::titleBgEff(*g);
    // An absent effect is written as "None", as is any mode other than Grayscale.
    const bool grey = eff && eff->effectMode() == Engine::EffectMode::Grayscale;
    screens["gameoverPanel"] = {{"visible", g->IsVisible()},
                                {"titleTxt1", LabelText(ScreensAccess::titleTxt1(*g))},
                                {"titleTxt2", LabelText(ScreensAccess::titleTxt2(*g))},
                                {"continueTxt", LabelText(ScreensAccess::continueTxt(*g))},
                                {"rewardTxt", LabelText(ScreensAccess::rewardTxt(*g))},
                                {"titleBgEff", grey ? "Grayscale" : "None"}};
  }
  screens["coinBarPanelGoShown"] = Shown(ui.coinBarPanelGo.get());
  // The text needs the bar, its CoinBar component and the label: without either of the first two
  // the key is missing, without the label it is "".
  if (const Engine::GameObject* bar = ui.coinBarPanelGo.get())
    if (const CoinBar* c = bar->GetComponent<CoinBar>()) screens["coinBarTxt"] = LabelText(c->goldTxt.get());
  if (const LevelSelectPanel* p = ui.levelSelectPanel.get()) {
    Engine::OrderedJson levels = Engine::OrderedJson::array();
    // There may be no current page. Then "page" is null, both flags below are false, and the
    // entries are written without name and file.
    const LevelSelectPanel::Page* page = p->CurrentPage();
    const bool mine = page && page->kind == LevelSelectPanel::Page::Kind::Mine;
    const bool daily = page && page->kind == LevelSelectPanel::Page::Kind::Daily;
    for (const LevelSelectPanel::Entry& e : p->Entries()) {
      Engine::OrderedJson entry = {{"level", e.level}, {"solved", e.solved}, {"best", e.best}, {"par", e.par}, {"current", e.current}};
      // Only entries of the Mine and Daily pages carry a name and a file; on other pages the level
      // number has to identify them.
      if (mine || daily) {
        entry["name"] = e.name;
        entry["file"] = e.file;
      }
      levels.push_back(std::move(entry));
    }
    screens["levelSelectPanel"] = {{"visible", p->IsVisible()},
                                   {"pageTitleTxt", LabelText(ScreensAccess::pageTitleTxt(*p))},
                                   {"page", page ? Engine::OrderedJson(p->PageIndex()) : Engine::OrderedJson(nullptr)},
                                   {"mine", mine},
                                   {"daily", daily},
                                   {"levels", std::move(levels)},
                                   {"codeTxt", p->CodeLine()}};
  }
  if (const LevelCardPanel* c = ui.levelCardPanel.get()) {
    // Two names for the mode: Mine is "mine" and anything else is "code". A further mode would
    // need its own name here, or it would be written as "code".
    screens["levelCardPanel"] = {{"visible", c->IsVisible()},
                                 {"mode", c->CurrentMode() == LevelCardPanel::Mode::Mine ? "mine" : "code"},
                                 {"titleTxt", c->Title()},
                                 {"line1Txt", c->Line(1)},
                                 {"line2Txt", c->Line(2)},
                                 {"file", c->Level().file},
                                 {"asksToDelete", c->AsksToDelete()}};
  }
  if (const MessagePanel* p = ui.messagePanel.get())
    screens["messagePanel"] = {{"visible", p->IsVisible()},
                               {"titleTxt", p->Title()},
                               {"messageTxt1", p->Line(1)},
                               {"messageTxt2", p->Line(2)},
                               {"messageTxt3", p->Line(3)},
                               {"offersWayOut", p->OffersWayOut()}};
  if (const EndingPanel* p = ui.endingPanel.get())
    screens["endingPanel"] = {{"visible", p->IsVisible()},
                              {"headTxt", LabelText(ScreensAccess::headTxt(*p))},
                              {"summaryTxt", LabelText(ScreensAccess::summaryTxt(*p))},
                              {"nextTxt", LabelText(ScreensAccess::nextTxt(*p))}};
  if (const ChapterCardPanel* p = ui.chapterCardPanel.get())
    screens["chapterCardPanel"] = {{"visible", p->IsVisible()},
                                   {"titleTxt", LabelText(ScreensAccess::titleTxt(*p))},
                                   {"nameTxt", LabelText(ScreensAccess::nameTxt(*p))},
                                   {"cardTxt", LabelText(ScreensAccess::cardTxt(*p))},
                                   {"art", p->Art()}};
  if (const SettingsPanel* p = ui.settingsPanel.get()) {
    Engine::OrderedJson settings = {{"visible", p->IsVisible()}};
    // The keys are the names of the switches' objects in the scene, so renaming such an object
    // changes the dump's format. The names must differ from each other and from "visible", or one
    // value overwrites another.
    for (const auto& ref : p->Switches())
      if (const SettingSwitch* sw = ref.get()) settings[sw->gameObject()->name()] = sw->IsOn();
    // A choice's value as the store keeps it (the language: "" follows the environment).
    for (const auto& ref : p->Choices())
      if (const SettingChoice* c = ref.get()) settings[c->gameObject()->name()] = GameSettings::Language();
    screens["settingsPanel"] = std::move(settings);
  }
  if (const EditorPanel* p = ui.editorPanel.get())
    screens["editorPanel"] = {{"visible", p->IsVisible()},
                              {"nameTxt", LabelText(ScreensAccess::nameTxt(*p))},
                              {"verdictTxt", LabelText(ScreensAccess::verdictTxt(*p))},
                              {"messageTxt", LabelText(ScreensAccess::messageTxt(*p))}};
  if (const RenamePanel* p = ui.renamePanel.get())
    screens["renamePanel"] = {{"visible", p->IsVisible()},
                              {"titleTxt", LabelText(ScreensAccess::titleTxt(*p))},
                              {"typed", p->Typed()},
                              {"faultTxt", LabelText(ScreensAccess::faultTxt(*p))}};
  if (const HowToPlayPanel* p = ui.howToPlayPanel.get())
    screens["howToPlayPanel"] = {{"visible", p->IsVisible()}, {"padButtonsShown", p->PadButtonsShown()}};
  j["screens"] = std::move(screens);
}
}  // namespace

// Can be called at any time: each singleton is tested before use, and one that does not exist
// leaves its part out. Before a scene is loaded the text may hold little more than the clipboard.
std::string DumpStateText() {
  Engine::OrderedJson j = Engine::OrderedJson::object();
  if (GameManager* gm = GameManager::Instance()) {
    if (PlayerProfile* p = gm->PlayerProfile()) {
      j["GameLevel"] = p->GameLevel;
      j["Gold"] = p->Gold();
    }
    // Both are needed: the index is looked up in the database, and the fields below are read from
    // the current level.
    if (gm->levelDatabase && gm->CurrentLevel) {
      j["CurrentLevel"] = {{"index", gm->levelDatabase->IndexOf(gm->CurrentLevel.get())}};
      // A level from outside the database: where it comes from and what the label calls it.
      if (gm->PlaysOutside()) {
        // Indexed by the numeric value of CurrentSource, so the names must stand in the order of
        // its enumerators. A new source needs its name added here, or the lookup reads past the
        // end of the array.
        static constexpr const char* kSources[] = {"database", "mine", "code", "daily", "test", "edit"};
        j["CurrentLevel"]["source"] = kSources[static_cast<int>(gm->CurrentSource())];
        j["CurrentLevel"]["title"] = gm->OutsideTitle();
      }
      // A generated board after the last level: its number among them.
      if (gm->CurrentLevel->endless) j["CurrentLevel"]["endless"] = gm->CurrentLevel->endless;
    }
  }
  if (GameController* gc = GameController::Instance()) DumpBoard(j, *gc);
  if (const HintController* h = HintController::Instance()) {
    Engine::OrderedJson hint = {{"searching", h->Searching()}, {"firstHint", h->ShowsFirstHint()}};
    // "shown" is always written, as null when no hint is on the board. Each cell is a list of two
    // numbers, which the JSON library turns into an array and not an object, because its first
    // element is no string.
    if (const auto& m = h->Shown())
      hint["shown"] = {{"from", {m->from.x, m->from.y}}, {"to", {m->to.x, m->to.y}}};
    else
      hint["shown"] = nullptr;
    j["hint"] = std::move(hint);
  }
  if (const GameKeys* k = GameKeys::Instance()) {
    // Null when no button has the focus, and written as null. Otherwise the button is named by its
    // object in the scene.
    const Engine::Button* focus = k->FocusedButton();
    j["keyboard"] = {{"cursorShown", k->CursorShown()},
                     {"cursor", {k->CursorCell().x, k->CursorCell().y}},
                     {"focus", focus ? Engine::OrderedJson(focus->gameObject()->name()) : Engine::OrderedJson(nullptr)},
                     {"padsConnected", Engine::Pads::Connected()}};
  }
  // IsOpen is tested as well as the instance, because the editor's object exists in the scene
  // while the editor is closed. A missing "editor" key therefore means a closed editor too.
  if (const LevelEditor* e = LevelEditor::Instance(); e && e->IsOpen()) DumpEditor(j, *e);
  j["clipboard"] = Engine::Clipboard::Text();
  if (UIMainManager* ui = UIMainManager::Instance()) DumpScreens(j, *ui);
  // Text that is not UTF-8 would make the dump throw: such bytes are written as U+FFFD.
  return j.dump(2, ' ', false, Engine::OrderedJson::error_handler_t::replace);
}

bool WriteStateDump(const std::string& path) {
  std::string why;
  // The text gets a final newline, which j.dump does not write. On failure the reason goes to the
  // log here and the caller gets just false, the same convention as ScriptActions::dump.
  if (!Engine::WriteWholeFile(path, DumpStateText() + "\n", why)) {
    Engine::Log::Error("Cannot write the state dump to " + path + ": " + why);
    return false;
  }
  return true;
}

}  // namespace App
