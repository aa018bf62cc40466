// SPDX-License-Identifier: MIT
#include "shell/level_select_panel.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/words.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/level_code.h"
#include "shell/game_commands.h"
#include "shell/daily_board.h"
#include "shell/game_manager.h"
#include "shell/level_card_panel.h"
#include "shell/level_editor.h"
#include "shell/ui_main_manager.h"
#include "shell/ui_widgets.h"

// Splits each chapter into pages of at most kPageSize levels. The pages carry level numbers
// counted from 1 across the whole database, which is what Pick and Entries expect of them.
std::vector<LevelSelectPanel::Page> LevelSelectPanel::Pages(const LevelDatabase& db) {
  std::vector<Page> pages;
  auto add = [&](int chapter, const std::string& name, int first, int count) {
    // Division rounded up. If a page held 20, 45 levels would give (45 + 19) / 20 = 3 pages, of
    // 20, 20 and 5 levels. An empty chapter still gets one page, by the max.
    const int parts = std::max(1, (count + kPageSize - 1) / kPageSize);
    for (int k = 0; k < parts; ++k) {
      Page p;
      p.chapter = chapter;
      // TRANSLATORS: a chapter's name and which of its pages this is: "Four ways (2/3)".
      p.title = parts > 1 ? Engine::Words::Fill(Tr("{name} ({page}/{pages})"),
                                                {{"name", name}, {"page", std::to_string(k + 1)}, {"pages", std::to_string(parts)}})
                          : name;
      // For a chapter starting at level 21 and pages of 20, its second page (k = 1) would start at
      // 41.
      p.firstLevel = first + k * kPageSize;
      p.levelCount = std::min(kPageSize, count - k * kPageSize);
      pages.push_back(p);
    }
  };
  const int total = static_cast<int>(db.levels.size());
  // A database without chapters is paged as a single run of levels, with -1 standing for no
  // chapter.
  if (db.chapters.empty()) {
    add(-1, Tr("All levels"), 1, total);
  } else {
    for (std::size_t c = 0; c < db.chapters.size(); ++c)
      add(static_cast<int>(c), TrC("chapter", db.chapters[c].name), db.chapters[c].firstLevel, db.chapters[c].levelCount);
  }
  return pages;
}

// A levelCount of 1 makes PickSlot take slot 0 and turn down the others.
LevelSelectPanel::Page LevelSelectPanel::DailyPage() {
  Page p;
  p.kind = Page::Kind::Daily;
  p.title = Tr("Daily board");
  p.levelCount = 1;
  return p;
}

// The same split for the player's levels. The numbers are places in mine_ counted from 1, so they
// overlap the database's numbers; a page's kind has to be checked before its numbers mean
// anything. With no levels there is still one page, of count 0, where Fill can show the hint on
// how to get one.
std::vector<LevelSelectPanel::Page> LevelSelectPanel::MinePages(int count) {
  std::vector<Page> pages;
  const int parts = std::max(1, (count + kPageSize - 1) / kPageSize);
  for (int k = 0; k < parts; ++k) {
    Page p;
    p.kind = Page::Kind::Mine;
    p.title = parts > 1 ? Engine::Words::Fill(Tr("{name} ({page}/{pages})"),
                                              {{"name", Tr("My levels")}, {"page", std::to_string(k + 1)}, {"pages", std::to_string(parts)}})
                        : Tr("My levels");
    p.firstLevel = 1 + k * kPageSize;
    p.levelCount = std::max(0, std::min(kPageSize, count - k * kPageSize));
    pages.push_back(p);
  }
  return pages;
}

namespace {
// Null when there is no game manager or it has no database; the callers check for it.
const LevelDatabase* Database() {
  const GameManager* gm = GameManager::Instance();
  return gm && gm->levelDatabase ? gm->levelDatabase.get() : nullptr;
}
// A page arrow: shown while there are pages to turn; off (dimmed, pressing nothing) where it has
// no page behind it.
void ShowArrow(Engine::GameObject* arrow, bool shown, bool on) {
  if (!arrow) return;
  arrow->SetActive(shown);
  if (auto* b = arrow->GetComponent<Engine::Button>()) b->interactable = on;
  if (Engine::Transform* icon = arrow->transform()->Find("Icon"))
    if (auto* img = icon->gameObject()->GetComponent<Engine::UIImage>()) {
      img->color.a = on ? 1.0f : 0.3f;
      img->outlineColor.a = on ? 1.0f : 0.3f;
      img->Changed();
    }
}
}  // namespace

// page_ is clamped on reading, so an index past the end gives the last page. The pointer goes into
// pages_ and must not be kept across Open or Reload, which change that vector.
const LevelSelectPanel::Page* LevelSelectPanel::CurrentPage() const {
  if (pages_.empty()) return nullptr;
  return &pages_[static_cast<std::size_t>(std::clamp(page_, 0, static_cast<int>(pages_.size()) - 1))];
}

// Reads the player's folder again and builds the pages in a fixed order: chapters, the daily page,
// the player's own. The page choice below and Reload both depend on that order. Without a database
// the list starts at the daily page.
void LevelSelectPanel::Open() {
  const LevelDatabase* db = Database();
  const GameManager* gm = GameManager::Instance();
  mine_ = MyLevels(MyLevels::Folder()).List();
  pages_ = db ? Pages(*db) : std::vector<Page>{};
  const std::size_t chapters = pages_.size();
  pages_.push_back(DailyPage());
  for (const Page& p : MinePages(static_cast<int>(mine_.size()))) pages_.push_back(p);
  // Stays at the first page when none of the checks below finds the level being played.
  page_ = 0;
  if (gm) {
    // The page of the level being played: of the database, or of the player's own.
    const int current = gm->CurrentLevelNumberInDatabase();
    // Only the chapter pages are searched, by a range open at its end: a page with firstLevel 21
    // and 20 levels holds 21 to 40.
    for (std::size_t i = 0; i < chapters; ++i)
      if (current >= pages_[i].firstLevel && current < pages_[i].firstLevel + pages_[i].levelCount) page_ = static_cast<int>(i);
    // With three chapter pages, indices 0 to 2, the daily page is index 3 and the first of the
    // player's pages is 4. The player's pages always number at least one, so chapters + 1 exists.
    if (gm->CurrentSource() == GameManager::Source::Daily) page_ = static_cast<int>(chapters);
    if (gm->CurrentSource() == GameManager::Source::Mine) page_ = static_cast<int>(chapters) + 1;
  }
  Fill();
  Show();
}

// Brings the player's pages up to date while the list stays where it is. They are the last in
// pages_, so taking them out and appending them again leaves the index of every other page as it
// was.
void LevelSelectPanel::Reload() {
  const int page = page_;
  mine_ = MyLevels(MyLevels::Folder()).List();
  std::erase_if(pages_, [](const Page& p) { return p.kind == Page::Kind::Mine; });
  for (const Page& p : MinePages(static_cast<int>(mine_.size()))) pages_.push_back(p);
  // Fewer levels can mean fewer pages: at index 6 with six pages left, the list moves to index 5.
  // MinePages gives at least one page, so the upper bound is never below 0.
  page_ = std::clamp(page, 0, static_cast<int>(pages_.size()) - 1);
  Fill();
}

// Sets the three strings the code line works with: code_ is what gets copied or edited, codeOf_
// names its level, and codeLine_ is the text shown.
void LevelSelectPanel::ShowCode() {
  const GameManager* gm = GameManager::Instance();
  // Emptied first, so that when neither case below applies no code is left over from the page
  // before. CopyCurrentCode and EditCurrentCopy take an empty code_ as nothing to do.
  code_.clear();
  codeLine_.clear();
  codeOf_.clear();
  if (const Page* page = CurrentPage(); page && page->kind == Page::Kind::Daily) {
    // The daily page: the day's board.
    const Rules::CalendarDate today = DailyBoard::Today();
    code_ = Rules::LevelCode(DailyBoard::Level(today)->ToBoard());
    codeOf_ = DailyBoard::Title(today);
    codeLine_ = codeOf_ + " \u00b7 " + code_;
  } else if (gm && gm->CurrentLevel && gm->CurrentSource() != GameManager::Source::Edit && gm->CurrentSource() != GameManager::Source::Test) {
    // Reached on a chapter page or one of the player's, for the level being played and not for one
    // listed there. A board open in the editor or under test is left out by the condition above.
    code_ = Rules::LevelCode(gm->CurrentLevel->ToBoard());
    codeOf_ = gm->PlaysOutside() ? gm->OutsideTitle()
                                 : Engine::Words::Fill(Tr("Level {n}"), {{"n", std::to_string(gm->PlayerProfile()->GameLevel)}});
    codeLine_ = codeOf_ + " \u00b7 " + code_;
  }
  if (codeTxt) codeTxt->text(codeLine_);
}

void LevelSelectPanel::CopyCurrentCode() {
  // The line changes to "Copied" only after the clipboard took the code. codeLine_ is not touched,
  // so the next Fill puts the usual line back.
  if (!code_.empty() && Engine::Clipboard::SetText(code_) && codeTxt) codeTxt->text(Engine::Words::Fill(Tr("Copied \u00b7 {code}"), {{"code", code_}}));
}

void LevelSelectPanel::EditCurrentCopy() {
  if (code_.empty()) return;
  // The code is what the line shows: its board is the level's, as a friend would get it.
  const Rules::CodeReading r = Rules::ReadLevelCode(code_);
  // A code that does not read back to a board opens nothing. OpenCopy gives the copy another name
  // if this one does not pass its check.
  if (LevelEditor* editor = LevelEditor::Instance(); editor && r.board) editor->OpenCopy(*r.board, codeOf_ + Tr(" (copy)"));
}

// Switches between the chapters and the player's own levels; from the daily page it goes to the
// player's levels too.
void LevelSelectPanel::ToggleMine() {
  const Page* page = CurrentPage();
  if (!page) return;
  if (page->kind == Page::Kind::Mine) {
    // Back to the chapters, at the level being played.
    const GameManager* gm = GameManager::Instance();
    const int current = gm ? gm->CurrentLevelNumberInDatabase() : 0;
    page_ = 0;
    // Goes over all pages, so the kind has to be tested as well: the player's pages also count
    // from 1, and a number match alone could land on one of them. With no match the first page
    // stays chosen.
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i].kind == Page::Kind::Chapter && current >= pages_[i].firstLevel && current < pages_[i].firstLevel + pages_[i].levelCount)
        page_ = static_cast<int>(i);
  } else {
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i].kind == Page::Kind::Mine) {
        page_ = static_cast<int>(i);
        // Stops at the first of the player's pages; going on would end at the last one.
        break;
      }
  }
  Fill();
}

// A code that reads is handed to the level card and not played from here. One that does not is
// reported twice: the log gets the fault with its detail, the player a translated sentence.
void LevelSelectPanel::PasteCode() {
  UIMainManager* ui = UIMainManager::Instance();
  if (!ui) return;
  const Rules::CodeReading r = Rules::ReadLevelCode(Engine::Clipboard::Text());
  if (!r.board) {
    Engine::Log::Warning("Level code on the clipboard refused: " + std::string(Rules::ToString(r.fault)) +
                         (r.detail.empty() ? "" : " (" + r.detail + ")"));
    if (MessagePanel* m = ui->messagePanel.get()) m->ShowMessage(Tr("Paste code"), {Tr(Rules::CodeFaultText(r.fault))}, false);
    return;
  }
  if (LevelCardPanel* card = ui->levelCardPanel.get()) card->OpenCode(*r.board);
}

// Turns a button's place on the page into an action by the page's kind: play a database level,
// play the day's board, or open the card of one of the player's levels. Slots beyond the page's
// levels are ignored.
void LevelSelectPanel::PickSlot(int slot) {
  const Page* page = CurrentPage();
  if (!page || slot < 0 || slot >= page->levelCount) return;
  // Slots count from 0 and levels from 1: slot 4 of a page starting at 21 is level 25.
  const int n = page->firstLevel + slot;
  if (page->kind == Page::Kind::Chapter) {
    Pick(n);
    return;
  }
  if (page->kind == Page::Kind::Daily) {
    const Rules::CalendarDate today = DailyBoard::Today();
    const std::shared_ptr<LevelData> level = DailyBoard::Level(today);
    // The moves are kept under a key made from the date, so each day has a best of its own.
    // Entries builds the same key from the same date text; the two must stay alike, or the daily
    // page would not find the result.
    GameCommands::PlayOutside(level->ToBoard(), level->par, GameManager::Source::Daily, DailyBoard::Title(today),
                              PlayerProfile::DailyBestKey(Rules::ToString(today)));
    return;
  }
  UIMainManager* ui = UIMainManager::Instance();
  // mine_ is checked as well as the page, since n becomes an index into it, one lower because the
  // numbers start at 1.
  if (LevelCardPanel* card = ui ? ui->levelCardPanel.get() : nullptr; card && n >= 1 && n <= static_cast<int>(mine_.size()))
    card->OpenMine(mine_[static_cast<std::size_t>(n - 1)]);
}

// Stops at the last page instead of going round, in step with the arrow Fill turns off there.
void LevelSelectPanel::NextPage() {
  if (page_ + 1 >= static_cast<int>(pages_.size())) return;
  ++page_;
  Fill();
}

void LevelSelectPanel::PreviousPage() {
  if (page_ <= 0 || pages_.empty()) return;
  --page_;
  Fill();
}

// The list closes only when the move to that level was accepted; otherwise it stays open for
// another choice.
void LevelSelectPanel::Pick(int levelNumber) {
  if (GameCommands::GoToLevel(levelNumber)) Close();
}

// Gathers what the buttons of the current page show, one entry per level in the order of the
// slots. The result is empty when the page, the manager, its profile or the database is missing,
// for the daily page and the player's pages too, and Fill then hides the buttons.
std::vector<LevelSelectPanel::Entry> LevelSelectPanel::Entries() const {
  std::vector<Entry> out;
  const Page* page = CurrentPage();
  const GameManager* gm = GameManager::Instance();
  const LevelDatabase* db = Database();
  if (!page || !gm || !gm->PlayerProfile() || !db) return out;
  const PlayerProfile& profile = *gm->PlayerProfile();
  if (page->kind == Page::Kind::Daily) {
    const Rules::CalendarDate today = DailyBoard::Today();
    const std::shared_ptr<LevelData> level = DailyBoard::Level(today);
    Entry e;
    e.level = 1;
    e.name = Tr("Today");
    e.file = Rules::ToString(today);
    // A par or best of -1 means there is none; Fill tests for 0 or more before it writes a par.
    e.par = level->par.value_or(-1);
    const std::optional<int> best = profile.BestMoves(PlayerProfile::DailyBestKey(e.file));
    e.solved = best.has_value();
    e.best = best.value_or(-1);
    // A level from outside the database is recognised by its source and title together, here with
    // the day's title.
    e.current = gm->CurrentSource() == GameManager::Source::Daily && gm->OutsideTitle() == DailyBoard::Title(today);
    out.push_back(e);
    return out;
  }
  if (page->kind == Page::Kind::Mine) {
    for (int k = 0; k < page->levelCount; ++k) {
      const MyLevel& m = mine_[static_cast<std::size_t>(page->firstLevel - 1 + k)];
      Entry e;
      e.level = page->firstLevel + k;
      e.name = m.name;
      e.file = m.file;
      e.par = m.par.value_or(-1);
      // The best is looked up by the board's code and not by name or file, so renaming a level
      // keeps its result and two levels with the same board share it. A level that is not playable
      // has no best, and its code is not made.
      const std::optional<int> best = m.Playable() ? profile.BestMoves(PlayerProfile::OutsideBestKey(Rules::LevelCode(m.board))) : std::nullopt;
      e.solved = best.has_value();
      e.best = best.value_or(-1);
      e.current = gm->CurrentSource() == GameManager::Source::Mine && gm->OutsideTitle() == m.name;
      out.push_back(e);
    }
    return out;
  }
  const int current = gm->CurrentLevelNumberInDatabase();
  for (int k = 0; k < page->levelCount; ++k) {
    Entry e;
    e.level = page->firstLevel + k;
    const std::optional<int> best = profile.BestMoves(e.level);
    e.solved = best.has_value();
    e.best = best.value_or(-1);
    // Database levels are numbered from 1 and stored from 0. An entry may be null, which the next
    // line treats as having no par.
    const auto& level = db->levels[static_cast<std::size_t>(e.level - 1)];
    e.par = level && level->par ? *level->par : -1;
    e.current = e.level == current;
    out.push_back(e);
  }
  return out;
}

// Writes the current page into the widgets: the code line, the heading, the buttons and the
// arrows. Whatever changes page_ or pages_ calls it afterwards. The buttons are reused from page
// to page, so each state set here must also be set back for the other kinds of page.
void LevelSelectPanel::Fill() {
  const Page* page = CurrentPage();
  const bool mine = page && page->kind == Page::Kind::Mine;
  const bool daily = page && page->kind == Page::Kind::Daily;
  const bool named = mine || daily;
  ShowCode();
  if (pageTitleTxt) pageTitleTxt->text(page ? page->title : std::string());
  if (pageInfoTxt && page) {
    if (daily)
      pageInfoTxt->text(Engine::Words::Fill(Tr("{date}: a new board every day"), {{"date", Rules::ToString(DailyBoard::Today())}}));
    else if (mine)
      pageInfoTxt->text(page->levelCount == 0 ? Tr("None yet: make one, or paste a friend's code")
                                              : Engine::Words::Fill(TrN("{n} level", "{n} levels", mine_.size()), {{"n", std::to_string(mine_.size())}}));
    else
      pageInfoTxt->text(page->levelCount > 1
                            ? Engine::Words::Fill(Tr("Levels {first} to {last}"), {{"first", std::to_string(page->firstLevel)},
                                                                                 {"last", std::to_string(page->firstLevel + page->levelCount - 1)}})
                            : Engine::Words::Fill(Tr("Level {n}"), {{"n", std::to_string(page->firstLevel)}}));
  }
  // The label names where the button leads, not the page that is open.
  if (myLevelsLabel) myLevelsLabel->text(mine ? Tr("All levels") : Tr("My levels"));
  const std::vector<Entry> entries = Entries();
  // The day's board alone on its page: its button twice as large, in the middle of the grid.
  if (!levelButtons.empty() && levelButtons.front() && levelButtons.size() > kColumns + 1 && levelButtons[kColumns + 1]) {
    Engine::Transform* first = levelButtons.front()->transform();
    // The first button's own place is remembered before it is moved for the first time, with x and
    // y both 0 meaning not remembered yet. Read after the move, it would be the daily place, and
    // the other pages could not put the button back.
    if (slot0_.x == 0 && slot0_.y == 0) slot0_ = first->localPosition();
    const Engine::Vec3 mid = levelButtons[kColumns + 1]->transform()->localPosition();
    // Half the step to the next column. With the two neighbours at x = -1 and x = 1 this is 1,
    // which puts the large button at -1 + 1 = 0, midway between them.
    const float half = (levelButtons[kColumns + 2] ? levelButtons[kColumns + 2]->transform()->localPosition().x - mid.x : 0) / 2;
    first->localPosition(daily ? Engine::Vec3{mid.x + half, mid.y, slot0_.z} : slot0_);
    first->localScale(daily ? Engine::Vec3{2.2f, 2.2f, 1} : Engine::Vec3{1, 1, 1});
  }
  for (std::size_t i = 0; i < levelButtons.size(); ++i) {
    Engine::GameObject* b = levelButtons[i].get();
    if (!b) continue;
    // Buttons beyond the entries are hidden, and lose their numbered name as well, so that a
    // search by name does not find one left over from another page.
    if (i >= entries.size()) {
      b->SetActive(false);
      b->name("levelButton");
      continue;
    }
    const Entry& e = entries[i];
    b->SetActive(true);
    // The names follow the page: "dailyButton", "myLevelButton3" or "levelButton12". The same
    // object changes its name as pages turn, so it has to be looked up again after a Fill.
    b->name(daily ? std::string("dailyButton") : (mine ? "myLevelButton" : "levelButton") + std::to_string(e.level));
    if (auto* plate = b->GetComponent<Engine::UIImage>()) {
      plate->color = e.solved ? Widgets::kCream : Widgets::kBrass;
      plate->outlineWidth = e.current ? 0.11f : 0.05f;
      plate->Changed();
    }
    Engine::Transform* t = b->transform();
    // Number and Name take turns: a database level shows its number, the daily board and the
    // player's levels their name. Both are switched on every pass because the button may last have
    // served the other kind.
    if (Engine::Transform* n = t->Find("Number")) {
      n->gameObject()->SetActive(!named);
      if (auto* txt = n->gameObject()->GetComponent<Engine::UIText>()) txt->text(std::to_string(e.level));
    }
    if (Engine::Transform* n = t->Find("Name")) {
      n->gameObject()->SetActive(named);
      if (auto* txt = n->gameObject()->GetComponent<Engine::UIText>()) txt->text(e.name);
    }
    if (Engine::Transform* best = t->Find("Best"))
      if (auto* txt = best->gameObject()->GetComponent<Engine::UIText>()) {
        // Best against par: "3/3" once solved, the par alone before; "draft" for a level of the
        // player's that cannot be played yet.
        // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "/" + std::string.
        std::string s;
        // Solved in 5 with a par of 3 gives "5/3", and without a par just "5". An unsolved
        // database level with no par matches no case and its text stays empty.
        if (e.solved) {
          s = std::to_string(e.best);
          if (e.par >= 0) s.append("/").append(std::to_string(e.par));
        } else if (e.par >= 0) {
          // TRANSLATORS: under a level's number in the level list, before it is solved.
          s = Engine::Words::Fill(Tr("par {par}"), {{"par", std::to_string(e.par)}});
        } else if (mine) {
          // TRANSLATORS: under a level of the player's own that cannot be played yet.
          s = Tr("draft");
        }
        txt->text(s);
      }
    if (Engine::Transform* check = t->Find("Check")) check->gameObject()->SetActive(e.solved);
  }
  // One page: nothing to turn. Otherwise the arrows turn as far as the pages go: the one at the
  // first or the last page is shown off and presses nothing.
  const int count = static_cast<int>(pages_.size());
  // The tests match the limits in PreviousPage and NextPage. On the first of three pages, for
  // example, the left arrow is dimmed and the right one on; with a single page both are hidden.
  ShowArrow(previousPageButton.get(), count > 1, page_ > 0);
  ShowArrow(nextPageButton.get(), count > 1, page_ < count - 1);
}
