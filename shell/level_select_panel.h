// The level list: the levels of the database by chapter, a page of up to kPageSize at a time,
// each a button with its number and how it stands: a check mark and the best moves against the
// par once solved, the par alone before. Every level can be picked, as the level bar's arrows
// reach every level: the list and the arrows hold one rule, that nothing is locked. The page of
// the level being played opens first; the arrows page through the chapters (a long chapter
// takes more than one page), and an arrow with no page behind it is shown off. A button is
// named "levelButton<n>" after the level number it shows (the script's `tap levelButton3`).
#pragma once
#include <string>
#include <vector>

#include "shell/base_ui.h"

struct ScreensAccess;
class LevelDatabase;

class LevelSelectPanel : public BaseUI {
  ENGINE_COMPONENT(LevelSelectPanel)
 public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 5;
  static constexpr int kPageSize = kColumns * kRows;

  // One page: a run of levels of one chapter.
  struct Page {
    int chapter = -1;  // index in LevelDatabase::chapters, -1 when the database has none
    std::string title;
    int firstLevel = 1;
    int levelCount = 0;
  };
  // The pages of a database, in play order.
  static std::vector<Page> Pages(const LevelDatabase& db);

  // Opens at the page of the level being played.
  void Open();
  void Close() { Hide(); }
  void NextPage();
  void PreviousPage();
  // A level button: plays that level (when reached) and closes the list.
  void Pick(int levelNumber);

  int PageIndex() const { return page_; }
  const Page* CurrentPage() const;
  // How a level's button stands, as the dump shows it.
  struct Entry {
    int level = 0;
    bool solved = false;
    int best = -1;
    int par = -1;
    bool current = false;
  };
  std::vector<Entry> Entries() const;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(pageTitleTxt);
    ctx.Remap(pageInfoTxt);
    ctx.Remap(previousPageButton);
    ctx.Remap(nextPageButton);
    ctx.Remap(closeLevelSelectButton);
    ctx.Remap(levelButtons);
  }

 private:
  friend struct ScreensAccess;
  // Shows page `page` on the buttons.
  void Fill();

  Engine::Ref<Engine::UIText> pageTitleTxt;
  Engine::Ref<Engine::UIText> pageInfoTxt;
  Engine::Ref<Engine::GameObject> previousPageButton;
  Engine::Ref<Engine::GameObject> nextPageButton;
  Engine::Ref<Engine::GameObject> closeLevelSelectButton;
  // kPageSize slots, in reading order; each has children "Number", "Best", "Check" and a UIImage
  // plate.
  std::vector<Engine::Ref<Engine::GameObject>> levelButtons;
  // The database's pages as of the last Open.
  std::vector<Page> pages_;
  int page_ = 0;
};
