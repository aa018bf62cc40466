// SPDX-License-Identifier: MIT
// The level list: the levels of the database by chapter, a page of up to kPageSize at a time,
// each a button with its number and how it stands: a check mark and the best moves against the
// par once solved, the par alone before. Every level can be picked, as the level bar's arrows
// reach every level: the list and the arrows hold one rule, that nothing is locked. The page of
// the level being played opens first; the arrows page through the chapters (a long chapter
// takes more than one page), and an arrow with no page behind it is shown off. A button is
// named "levelButton<n>" after the level number it shows (the script's `tap levelButton3`).
//
// After the chapters comes the daily board (DailyBoard: today's, one button, its best against
// its par; named "dailyButton"), then the player's own levels, "My levels" (MyLevels, the folder read at
// every opening): a button each with the level's name, the best against the par or "draft",
// named "myLevelButton<k>" (k counted from 1 in the folder's order), opening its card
// (LevelCardPanel). Below the pages: the code of the level being played with its edit and copy
// buttons (editLevelCopyButton: the editor on a copy of it; copyLevelCodeButton), and myLevelsButton (to the player's levels, or back to the
// chapters), makeLevelButton (the editor on a new level) and pasteCodeButton (the clipboard's
// code: its level's card, or one sentence saying what is wrong with it).
#pragma once
#include <string>
#include <vector>

#include "shell/base_ui.h"
#include "shell/my_levels.h"

struct ScreensAccess;
class LevelDatabase;

class LevelSelectPanel : public BaseUI {
  ENGINE_COMPONENT(LevelSelectPanel)
 public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 5;
  static constexpr int kPageSize = kColumns * kRows;

  // One page: a run of levels of one chapter, or of the player's own.
  struct Page {
    enum class Kind : std::uint8_t { Chapter, Daily, Mine };
    Kind kind = Kind::Chapter;
    int chapter = -1;  // index in LevelDatabase::chapters, -1 when the database has none
    std::string title;
    // Level numbers of the database, or (Mine) places in the player's list, counted from 1.
    int firstLevel = 1;
    int levelCount = 0;
  };
  // The chapters' pages of a database, in play order.
  static std::vector<Page> Pages(const LevelDatabase& db);
  // The daily board's page.
  static Page DailyPage();
  // The pages of the player's `count` levels: "My levels", one page even when there is none.
  static std::vector<Page> MinePages(int count);

  // Opens at the page of the level being played (of the player's levels while one is played).
  void Open();
  void Close() { Hide(); }
  void NextPage();
  void PreviousPage();
  // A level button: plays that level (when reached) and closes the list.
  void Pick(int levelNumber);
  // A button of the page by its place on it (0 first): a level of the database plays, one of the
  // player's opens its card.
  void PickSlot(int slot);
  // The first page of the player's levels, or back to the page of the level being played.
  void ToggleMine();
  // The clipboard's code: its level's card, or the message saying what is wrong with it.
  void PasteCode();
  // Puts the code of the level being played on the clipboard.
  void CopyCurrentCode();
  // Opens the editor on a copy of the level whose code the line shows ("Level 3 (copy)"): a
  // level of the game becomes one of the player's when the copy is saved.
  void EditCurrentCopy();
  // Reads the player's levels again (a card changed them) and shows the page again.
  void Reload();

  int PageIndex() const { return page_; }
  const Page* CurrentPage() const;
  // How a level's button stands, as the dump shows it.
  struct Entry {
    int level = 0;
    bool solved = false;
    int best = -1;
    int par = -1;
    bool current = false;
    // Of the player's levels: its name and file; a draft has no par.
    std::string name;
    std::string file;
  };
  std::vector<Entry> Entries() const;
  // What the code line shows: the level being played and its code ("" when it has none).
  const std::string& CodeLine() const { return codeLine_; }
  const std::string& CurrentCode() const { return code_; }
  const std::vector<MyLevel>& Mine() const { return mine_; }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(pageTitleTxt);
    ctx.Remap(pageInfoTxt);
    ctx.Remap(previousPageButton);
    ctx.Remap(nextPageButton);
    ctx.Remap(closeLevelSelectButton);
    ctx.Remap(levelButtons);
    ctx.Remap(codeTxt);
    ctx.Remap(myLevelsLabel);
  }

 private:
  friend struct ScreensAccess;
  // Shows page `page` on the buttons.
  void Fill();
  void ShowCode();

  Engine::Ref<Engine::UIText> pageTitleTxt;
  Engine::Ref<Engine::UIText> pageInfoTxt;
  Engine::Ref<Engine::GameObject> previousPageButton;
  Engine::Ref<Engine::GameObject> nextPageButton;
  Engine::Ref<Engine::GameObject> closeLevelSelectButton;
  // kPageSize slots, in reading order; each has children "Number", "Best", "Name", "Check" and a
  // UIImage plate.
  std::vector<Engine::Ref<Engine::GameObject>> levelButtons;
  Engine::Ref<Engine::UIText> codeTxt;
  Engine::Ref<Engine::UIText> myLevelsLabel;
  // The database's pages and the player's as of the last Open.
  std::vector<Page> pages_;
  std::vector<MyLevel> mine_;
  int page_ = 0;
  std::string code_;
  std::string codeLine_;
  std::string codeOf_;  // what the code line names: "Level 3", "Daily 2027-01-01", a name
  // Where the first button stands on the grid (the daily page moves it to the middle).
  Engine::Vec3 slot0_{};
};
