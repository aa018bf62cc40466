#include "shell/level_select_panel.h"

#include <algorithm>

#include "puzzle/level_data.h"
#include "shell/game_commands.h"
#include "shell/game_manager.h"
#include "shell/ui_widgets.h"

std::vector<LevelSelectPanel::Page> LevelSelectPanel::Pages(const LevelDatabase& db) {
  std::vector<Page> pages;
  auto add = [&](int chapter, const std::string& name, int first, int count) {
    const int parts = std::max(1, (count + kPageSize - 1) / kPageSize);
    for (int k = 0; k < parts; ++k) {
      Page p;
      p.chapter = chapter;
      p.title = parts > 1 ? name + " (" + std::to_string(k + 1) + "/" + std::to_string(parts) + ")" : name;
      p.firstLevel = first + k * kPageSize;
      p.levelCount = std::min(kPageSize, count - k * kPageSize);
      pages.push_back(p);
    }
  };
  const int total = static_cast<int>(db.levels.size());
  if (db.chapters.empty()) {
    add(-1, "All levels", 1, total);
  } else {
    for (std::size_t c = 0; c < db.chapters.size(); ++c)
      add(static_cast<int>(c), db.chapters[c].name, db.chapters[c].firstLevel, db.chapters[c].levelCount);
  }
  return pages;
}

namespace {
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

const LevelSelectPanel::Page* LevelSelectPanel::CurrentPage() const {
  if (pages_.empty()) return nullptr;
  return &pages_[static_cast<std::size_t>(std::clamp(page_, 0, static_cast<int>(pages_.size()) - 1))];
}

void LevelSelectPanel::Open() {
  const LevelDatabase* db = Database();
  const GameManager* gm = GameManager::Instance();
  pages_ = db ? Pages(*db) : std::vector<Page>{};
  page_ = 0;
  if (gm) {
    // The page of the level being played.
    const int current = gm->CurrentLevelNumberInDatabase();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (current >= pages_[i].firstLevel && current < pages_[i].firstLevel + pages_[i].levelCount) page_ = static_cast<int>(i);
  }
  Fill();
  Show();
}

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

void LevelSelectPanel::Pick(int levelNumber) {
  if (GameCommands::GoToLevel(levelNumber)) Close();
}

std::vector<LevelSelectPanel::Entry> LevelSelectPanel::Entries() const {
  std::vector<Entry> out;
  const Page* page = CurrentPage();
  const GameManager* gm = GameManager::Instance();
  const LevelDatabase* db = Database();
  if (!page || !gm || !gm->PlayerProfile() || !db) return out;
  const PlayerProfile& profile = *gm->PlayerProfile();
  const int current = gm->CurrentLevelNumberInDatabase();
  for (int k = 0; k < page->levelCount; ++k) {
    Entry e;
    e.level = page->firstLevel + k;
    const std::optional<int> best = profile.BestMoves(e.level);
    e.solved = best.has_value();
    e.best = best.value_or(-1);
    const auto& level = db->levels[static_cast<std::size_t>(e.level - 1)];
    e.par = level && level->par ? *level->par : -1;
    e.current = e.level == current;
    out.push_back(e);
  }
  return out;
}

void LevelSelectPanel::Fill() {
  const Page* page = CurrentPage();
  if (pageTitleTxt) pageTitleTxt->text(page ? page->title : std::string());
  if (pageInfoTxt && page)
    pageInfoTxt->text(page->levelCount > 1 ? "Levels " + std::to_string(page->firstLevel) + " to " +
                                                 std::to_string(page->firstLevel + page->levelCount - 1)
                                           : "Level " + std::to_string(page->firstLevel));
  const std::vector<Entry> entries = Entries();
  for (std::size_t i = 0; i < levelButtons.size(); ++i) {
    Engine::GameObject* b = levelButtons[i].get();
    if (!b) continue;
    if (i >= entries.size()) {
      b->SetActive(false);
      b->name("levelButton");
      continue;
    }
    const Entry& e = entries[i];
    b->SetActive(true);
    b->name("levelButton" + std::to_string(e.level));
    if (auto* plate = b->GetComponent<Engine::UIImage>()) {
      plate->color = e.solved ? Widgets::kCream : Widgets::kBrass;
      plate->outlineWidth = e.current ? 0.11f : 0.05f;
      plate->Changed();
    }
    Engine::Transform* t = b->transform();
    if (Engine::Transform* n = t->Find("Number"))
      if (auto* txt = n->gameObject()->GetComponent<Engine::UIText>()) txt->text(std::to_string(e.level));
    if (Engine::Transform* best = t->Find("Best"))
      if (auto* txt = best->gameObject()->GetComponent<Engine::UIText>()) {
        // Best against par: "3/3" once solved, the par alone before.
        // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in "/" + std::string.
        std::string s;
        if (e.solved) {
          s = std::to_string(e.best);
          if (e.par >= 0) s.append("/").append(std::to_string(e.par));
        } else if (e.par >= 0) {
          s.append("par ").append(std::to_string(e.par));
        }
        txt->text(s);
      }
    if (Engine::Transform* check = t->Find("Check")) check->gameObject()->SetActive(e.solved);
  }
  // One page: nothing to turn. Otherwise the arrows turn as far as the pages go: the one at the
  // first or the last page is shown off and presses nothing.
  const int count = static_cast<int>(pages_.size());
  ShowArrow(previousPageButton.get(), count > 1, page_ > 0);
  ShowArrow(nextPageButton.get(), count > 1, page_ < count - 1);
}
