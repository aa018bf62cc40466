// SPDX-License-Identifier: MIT
// Every label of every panel fits its frame, measured as the game measures it (Pango, through the
// Cairo canvas) with the words the game puts there: every level number up to 9999, the longest
// chapter names the database takes, the largest gold, moves and par, every message. And every
// frame stands on the images under it, clear of every other image and label of its panel and
// inside the screen, at the minimum, the default and a wide window.
//
// The suite runs once per language the panels are set in and per window (a row of each table
// below), each run a test of its own. The languages are every catalogue of po/, and English once
// more with every word that came through the catalogue marked: a label whose words did not (a
// word written into the code without Tr, which no translation would ever reach) fails there.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <algorithm>
#include <cctype>
#include <vector>

#include "app/game_scene.h"
#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/words.h"
#include "shell/chapter_card_panel.h"
#include "shell/daily_board.h"
#include "shell/ending_panel.h"
#include "shell/game_manager.h"
#include "shell/game_over_panel.h"
#include "shell/hint_controller.h"
#include "shell/level_editor.h"
#include "puzzle/rules/level_code.h"
#include "shell/level_select_panel.h"
#include "shell/main_panel_ui.h"
#include "shell/message_panel.h"
#include "shell/screens_scene.h"
#include "shell/setting_switch.h"
#include "shell/ui_main_manager.h"
#include "board_fixture.h"

using namespace Engine;

namespace {

struct Language {
  const char* name;  // the catalogue ("en": English)
  bool marked = false;
};
// The languages the panels are set in.
const Language kLanguages[] = {{"en"}, {"de"}, {"es"}, {"fr"}, {"ja"}, {"pt_BR"}, {"en", true}};

struct Window {
  const char* name;
  int width, height;
};
// The smallest window the game opens, the default one, a wide screen and a short wide window.
const Window kWindows[] = {{"minimum", 320, 400}, {"default", 540, 960}, {"wide", 1366, 768}, {"short", 800, 400}};

using LabelFitCase = std::tuple<Language, Window>;

std::string PathOf(const Component* c) {
  std::string path = c->gameObject()->name();
  for (const Transform* t = c->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

// A world rectangle from a local one of a UI object (the screens neither turn nor shear).
Rect WorldRect(const Component* c, const Rect& local) {
  const Vec3 a = c->transform()->TransformPoint({local.x, local.y, 0});
  const Vec3 b = c->transform()->TransformPoint({local.x + local.width, local.y + local.height, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool Contains(const Rect& outer, const Rect& inner, float eps) {
  return inner.x >= outer.x - eps && inner.y >= outer.y - eps && inner.x + inner.width <= outer.x + outer.width + eps &&
         inner.y + inner.height <= outer.y + outer.height + eps;
}

bool Overlap(const Rect& a, const Rect& b, float eps) {
  return a.x < b.x + b.width - eps && b.x < a.x + a.width - eps && a.y < b.y + b.height - eps && b.y < a.y + a.height - eps;
}

const UIPanel* PanelOf(const Component* c) {
  for (const Transform* t = c->transform(); t; t = t->parent())
    if (const UIPanel* p = t->gameObject()->GetComponent<UIPanel>()) return p;
  return nullptr;
}

// Whether renderer a is painted after b (the drawing order: sorting order, then creation).
bool Above(const Renderer* a, const Renderer* b) {
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
  return a->GetInstanceID() > b->GetInstanceID();
}

// The rectangle an image paints (its shape's size, without the rim's half outside).
Rect ImageRect(const UIImage* img) {
  const float w = std::fabs(img->size.x), h = std::fabs(img->size.y);
  return WorldRect(img, {-w / 2, -h / 2, w, h});
}

class LabelFit : public BoardFixture, public ::testing::WithParamInterface<LabelFitCase> {
 protected:
  static constexpr int kLevels = 9999;

  void SetUp() override {
    BoardFixture::SetUp();
    Words::SetDir(COGSONG_LOCALE_DIR);
    if (std::string(language().name) != "en") {
      ASSERT_EQ(Words::Use(language().name), language().name);
    }
    Words::MarkWords(language().marked);
    w0_ = Screen::width();
    h0_ = Screen::height();
    // A database as large as a level number goes: one small level many times over, in chapters
    // named as long as the reader allows (the widest letters, and words).
    auto level = LevelFiles::LoadLevel(WriteLevel());
    level->par = 9999;
    auto db = std::make_shared<LevelDatabase>();
    db->levels.assign(kLevels, level);
    db->chapters = {{"Straight and corner", 1, 17},
                    {std::string(40, 'W'), 18, 43},
                    {"Wheels within wheels, and the long way ok", 61, kLevels - 60}};
    db->endless = true;
    App::GameData data;
    data.levels = db;
    App::LoadGameData(data);
    App::RegisterGameScene(data);
    Scene::Load("Game");
    Frame::Run(1.0f / 60);
    ui_ = UIMainManager::Instance();
    ASSERT_NE(ui_, nullptr);
    // The screens laid out for this window.
    Screen::Set(window().width, window().height, 160);
    Frame::Run(1.0f / 60);
  }
  static const Window& window() { return std::get<1>(GetParam()); }
  static const Language& language() { return std::get<0>(GetParam()); }
  static std::string WindowName() {
    return std::string(window().name) + " " + std::to_string(window().width) + "x" + std::to_string(window().height);
  }
  void TearDown() override {
    Words::MarkWords(false);
    Words::Use("en");
    Words::SetDir("");
    Screen::Set(w0_, h0_, 160);
    BoardFixture::TearDown();
  }

  std::string WriteLevel() {
    const std::string path = (dir / "one.json").string();
    std::ofstream(path) << LevelJson(3, 2, {{1, 0}, {3, 0}, {0, 2}});
    return path;
  }

  // Every label of the screens (shown or not), every image, by panel.
  std::vector<UIText*> Labels() const { return FindObjectsOfType<UIText>(true); }

  // The label's words fit its frame as the game sets them; a label with no frame fails.
  void ExpectFits(UIText* t, const std::string& what) {
    if (++checked_ > 0 && failures_ >= 12) return;  // enough to see what is wrong
    const std::string where = PathOf(t) + " \"" + t->text() + "\" (" + what + ", " + WindowName() + ")";
    if (!(t->frame.size.x > 0) || !(t->frame.size.y > 0)) {
      ++failures_;
      ADD_FAILURE() << where << ": the label has no frame";
      return;
    }
    if (language().marked) {
      // Numbers, codes and the names the player gave (the fixture's are W's) are no words; a
      // language's own name (the language row) is the same in every language.
      const std::string& text = t->text();
      // The coin bar's large amounts ("2.14 B") are numbers too.
      const bool amount = !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) &&
                          text.find_first_not_of("0123456789. KMBT") == std::string::npos;
      const bool words = !amount && std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) && c != 'W'; });
      const bool languageName = std::any_of(Words::Languages().begin(), Words::Languages().end(),
                                            [&](const Words::Language& l) { return text == l.name; });
      if (words && !languageName && text.find(Words::kMark) == std::string::npos && text.rfind("CG1-", 0) != 0) {
        ++failures_;
        ADD_FAILURE() << where << ": its words did not come through the catalogue (Tr)";
      }
      return;
    }
    const TextFit& fit = t->Fit(canvas_);
    ASSERT_FALSE(fit.extent.estimate) << where;
    const Rect block = TextBlock(fit);
    const Rect frame = t->FrameRect();
    const bool inside = block.x >= frame.x - 1e-3f && block.x + block.width <= frame.x + frame.width + 1e-3f &&
                        block.height <= frame.height + 1e-3f;
    // A word broken across lines reads as two (a name may be, cut as it is anyway).
    const bool broken = fit.extent.brokeWord && !t->frame.ellipsize;
    if (fit.squeezed || !fit.fits || !inside || broken) {
      ++failures_;
      ADD_FAILURE() << where << ": "
                    << (fit.squeezed ? "set below its smallest size" : broken ? "breaks a word across lines" : "spills out of its frame") << ", "
                    << fit.extent.width << " x " << fit.extent.height << " at " << fit.style.height << " in " << frame.width
                    << " x " << frame.height;
    }
  }
  void ExpectAllFit(const std::string& what) {
    for (UIText* t : Labels()) ExpectFits(t, what);
  }

  // Every frame of what shows now (the panels' contents, whether the panel is up or not) on the
  // images under it, clear of the other images and frames of its panel, and inside the screen.
  void ExpectFramesPlaced(const std::string& window) {
    std::vector<UIText*> labels = FindObjectsOfType<UIText>();
    std::vector<UIImage*> images = FindObjectsOfType<UIImage>();
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    int bad = 0;
    auto fail = [&](const std::string& msg) {
      if (++bad <= 12) ADD_FAILURE() << window << ": " << msg;
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
      UIText* t = labels[i];
      if (!(t->frame.size.x > 0)) continue;  // reported by ExpectFits
      const Rect frame = WorldRect(t, t->FrameRect());
      const UIPanel* panel = PanelOf(t);
      const float eps = 0.01f;
      // The label's plate (or card, or ribbon): the last image painted under the words that
      // holds the whole frame. What lies under the plate is hidden by it; every other image
      // must keep out of the frame.
      const UIImage* plate = nullptr;
      for (const UIImage* img : images)
        if (PanelOf(img) == panel && Above(t, img) && Contains(ImageRect(img), frame, eps) && (!plate || Above(img, plate)))
          plate = img;
      if (!plate) fail(PathOf(t) + "'s frame stands on no plate");
      for (const UIImage* img : images) {
        if (PanelOf(img) != panel || img == plate || (plate && !Above(img, plate))) continue;
        if (Overlap(ImageRect(img), frame, eps)) fail(PathOf(t) + "'s frame cuts into " + PathOf(img));
      }
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        UIText* o = labels[j];
        if (PanelOf(o) != panel || !(o->frame.size.x > 0)) continue;
        if (Overlap(WorldRect(o, o->FrameRect()), frame, eps)) fail(PathOf(t) + "'s frame cuts into " + PathOf(o) + "'s");
      }
      const Vec3 a = cam->WorldToScreenPoint({frame.x, frame.y, 0});
      const Vec3 b = cam->WorldToScreenPoint({frame.x + frame.width, frame.y + frame.height, 0});
      const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
      if (std::min(a.x, b.x) < -0.5f || std::max(a.x, b.x) > W + 0.5f || std::min(a.y, b.y) < -0.5f || std::max(a.y, b.y) > H + 0.5f)
        fail(PathOf(t) + "'s frame leaves the screen");
    }
  }

  PlayerProfile& Profile() { return *GameManager::Instance()->PlayerProfile(); }

  // The chapters' cards the game shows: the shipped ones, and one as long as the reader allows
  // (words of the widest letter) under the longest name, with three pictures.
  static LevelDatabase Cards() {
    LevelDatabase db;
    const std::string path = std::string(COGSONG_SOURCE_DIR) + "/assets/levels/database.json";
    for (const Rules::Chapter& c : Rules::ReadDatabase(nlohmann::json::parse(std::ifstream(path)), path).chapters)
      db.chapters.push_back({c.name, 1, 1, c.card, c.art});
    std::string longest;
    while (longest.size() < Rules::kMaxCardText) longest += longest.size() % 8 == 7 ? ' ' : 'W';
    db.chapters.push_back({std::string(Rules::kMaxChapterName, 'W'), 1, 1, longest, {"straight", "corner", "locked"}});
    return db;
  }

  UIMainManager* ui_ = nullptr;
  CairoCanvas canvas_;
  int checked_ = 0;
  int failures_ = 0;
  int w0_ = 0, h0_ = 0;
};

}  // namespace

TEST_P(LabelFit, EveryLabelOfEveryPanelFitsItsFrameWithEveryTextTheGameSets) {
  MainPanelUI& main = *ui_->mainUIPanel.get();
  UIText* level = ScreensAccess::levelTxt(main);
  for (int n = 1; n <= kLevels; ++n) {
    Profile().GameLevel = n;
    main.SetLevelInfo();
    ExpectFits(level, "level " + std::to_string(n));
  }
  // A level from outside the database: its name, cut where it must be, across the plate the
  // arrows leave, or beside the way back to the editor while the editor's level is tested.
  for (const std::string& title : {std::string(MyLevels::kMaxName, 'W'), Words::Fill(Tr("Test: {name}"), {{"name", std::string(MyLevels::kMaxName, 'W')}}),
                                   DailyBoard::Title({2027, 12, 31}), Tr("Shared level")}) {
    GameManager::Instance()->PlayOutside(GameManager::Instance()->CurrentLevel, GameManager::Source::Mine, title, "");
    main.SetLevelInfo();
    ExpectFits(level, title);
  }
  for (const GameManager::Source source : {GameManager::Source::Mine, GameManager::Source::Test}) {
    GameManager::Instance()->PlayOutside(GameManager::Instance()->CurrentLevel, source, std::string(MyLevels::kMaxName, 'W'), "");
    main.SetLevelInfo();
    std::vector<UIImage*> bar;
    level->transform()->parent()->gameObject()->GetComponentsInChildren(bar);
    const Rect frame = WorldRect(level, level->FrameRect());
    for (const UIImage* img : bar) {
      if (img->gameObject() == level->gameObject()) continue;
      EXPECT_FALSE(Overlap(ImageRect(img), frame, 0.01f)) << PathOf(level) << "'s frame cuts into " << PathOf(img);
    }
  }
  // The player's usual names whole: "Test: My level 12" beside the way back.
  const std::string usual = Words::Fill(Tr("Test: {name}"), {{"name", Words::Fill(Tr("My level {n}"), {{"n", "12"}})}});
  GameManager::Instance()->PlayOutside(GameManager::Instance()->CurrentLevel, GameManager::Source::Test, usual, "");
  main.SetLevelInfo();
  EXPECT_FALSE(level->Fit(canvas_).style.ellipsize) << "cut: " << level->text();
  GameManager::Instance()->SetLevel();
  UIText* moves = ScreensAccess::movesTxt(main);
  for (int m : {0, 7, 99, 9999, 99999})
    for (int par : {-1, 1, 9999}) {
      moves->text(MainPanelUI::MovesText(m, par));
      ExpectFits(moves, "moves");
    }
  for (int gold : {0, 45, 99999, 9999999, INT_MAX}) {
    Profile().Gold(gold);
    ExpectAllFit("gold " + std::to_string(gold));
  }

  // The level list, page by page, with the largest best and par on the last levels.
  for (int n = kLevels - 20; n <= kLevels; ++n) PlayerPrefs::SetInt(PlayerProfile::BestMovesKey(n), 9999);
  LevelSelectPanel& list = *ui_->levelSelectPanel.get();
  list.Open();
  const std::size_t pages = LevelSelectPanel::Pages(*GameManager::Instance()->levelDatabase).size();
  for (std::size_t p = 0; p < pages; ++p) {
    ExpectAllFit("level list page " + std::to_string(list.PageIndex() + 1));
    list.NextPage();
  }

  // The player's own levels: the longest name, the largest best and par.
  {
    MyLevel longest{"", std::string(MyLevels::kMaxName, 'W'), Rules::Board(3, 2), 9999};
    std::string why;
    ASSERT_TRUE(MyLevels(MyLevels::Folder()).Save(longest, why)) << why;
    list.Open();
    list.ToggleMine();
    ASSERT_EQ(list.CurrentPage()->kind, LevelSelectPanel::Page::Kind::Mine);
    ExpectAllFit("my levels");
    list.PreviousPage();
    ASSERT_EQ(list.CurrentPage()->kind, LevelSelectPanel::Page::Kind::Daily);
    ExpectAllFit("the daily board");
    list.Close();
  }

  // The result panel after a win and otherwise, with the longest reward line.
  GameOverPanel& over = *ui_->gameoverPanel.get();
  for (bool win : {true, false}) {
    over.SetInfo(win);
    ExpectAllFit(win ? "won" : "failed");
  }
  for (int gold : {0, 15}) {
    GameManager::LastWin w;
    w.moves = 99999;
    w.par = 9999;
    w.reward.gold = gold;
    w.reward.best = 9999;
    ScreensAccess::rewardTxt(over)->text(GameOverPanel::RewardText(w));
    ExpectAllFit("reward");
  }

  // Every message of the hint, the ending card both ways, the switches both ways.
  MessagePanel& message = *ui_->messagePanel.get();
  for (auto why : {HintController::Refusal::NotEnoughGold, HintController::Refusal::NoWayOut, HintController::Refusal::TooLarge}) {
    const HintController::Message m = HintController::MessageFor(why, INT_MAX);
    message.ShowMessage(m.title, m.lines, m.offerWayOut);
    ExpectAllFit("message " + m.title);
  }
  Profile().Gold(INT_MAX);
  ui_->endingPanel->Open();
  ExpectAllFit("ending, levels left");
  for (int n = 1; n <= kLevels; ++n) PlayerPrefs::SetInt(PlayerProfile::BestMovesKey(n), 1);
  ui_->endingPanel->Open();
  ExpectAllFit("ending, every level solved");
  for (SettingSwitch* s : FindObjectsOfType<SettingSwitch>(true)) {
    s->Toggle();
    ExpectAllFit("switch " + PathOf(s));
  }
  const LevelDatabase cards = Cards();
  for (std::size_t c = 0; c < cards.chapters.size(); ++c) {
    ChapterCardPanel& card = *ui_->chapterCardPanel.get();
    ASSERT_TRUE(card.OpenOnce(cards, static_cast<int>(c)));
    ExpectAllFit("the card of " + cards.chapters[c].name);
    // A shipped card shows whole: its name and its words are not cut.
    if (c + 1 == cards.chapters.size()) continue;
    for (UIText* t : {ScreensAccess::nameTxt(card), ScreensAccess::cardTxt(card)})
      EXPECT_FALSE(t->Fit(canvas_).style.ellipsize) << PathOf(t) << " \"" << t->text() << "\" is cut";
  }

  // The level editor: the longest name, every verdict at the largest board with the largest
  // figures the solver gives, the editor's longest words (cut where they must be).
  EditorPanel& editor = *ui_->editorPanel.get();
  ScreensAccess::nameTxt(editor)->text(std::string(MyLevels::kMaxName, 'W'));
  for (Rules::Verdict v : {Rules::Verdict::Solved, Rules::Verdict::WonAtStart, Rules::Verdict::NoStart, Rules::Verdict::Unsolvable,
                           Rules::Verdict::GaveUp}) {
    Rules::LevelVerdict verdict;
    verdict.verdict = v;
    verdict.par = 99;
    verdict.answers = 1000;
    verdict.answersAtLeast = true;
    verdict.difficulty = 999.9;
    verdict.jamChances = 9999;
    ScreensAccess::verdictTxt(editor)->text(LevelEditor::VerdictText(64, 64, &verdict));
    ExpectAllFit("editor's verdict " + std::string(Rules::ToString(v)));
  }
  ScreensAccess::verdictTxt(editor)->text(LevelEditor::VerdictText(64, 64, nullptr));
  Rules::Board full(64, 64);
  for (std::size_t i = 0; i < full.CellCount(); ++i) full.SetPieceAt(i, GearType::Block);
  for (const std::string& m : {Words::Fill(Tr("Saved as a draft: {why}"), {{"why", Tr(Rules::JudgeText(Rules::Verdict::GaveUp))}}),
                               Words::Fill(Tr("Code copied: {code}"), {{"code", Rules::LevelCode(full)}}),
                               Words::Fill(Tr("Not saved: {why}"), {{"why", std::string(200, 'W')}})}) {
    ScreensAccess::messageTxt(editor)->text(m);
    ExpectAllFit("editor's message");
  }
  RenamePanel& rename = *ui_->renamePanel.get();
  rename.Ask(Tr("Name the level"), std::string(MyLevels::kMaxName, 'W'), {});
  ScreensAccess::faultTxt(rename)->text(
      Words::Fill(Tr("Not a name: {why}"), {{"why", MyLevels::NameFault(std::string(MyLevels::kMaxName + 1, 'W'))}}));
  ExpectAllFit("name");
  rename.Cancel();
  EXPECT_GT(checked_, kLevels);
}

TEST_P(LabelFit, EveryFrameStandsOnItsPlateApartFromTheRestAndOnTheScreen) {
  const std::string name = WindowName();
  // What a panel shows in turn: the message with and without its way out, the level list with
  // every mark, How to play with a gamepad's line, a card with its longest words and three
  // pictures.
  for (int n = 1; n <= 20; ++n) PlayerPrefs::SetInt(PlayerProfile::BestMovesKey(n), 9999);
  ui_->levelSelectPanel->Open();
  const LevelDatabase cards = Cards();
  ASSERT_TRUE(ui_->chapterCardPanel->OpenOnce(cards, static_cast<int>(cards.chapters.size() - 1)));
  Transform* how = ui_->howToPlayPanel->transform();
  ASSERT_NE(how->Find("Card/padNote"), nullptr);
  how->Find("Card/padNote")->gameObject()->SetActive(true);
  Frame::Run(1.0f / 60);
  for (bool wayOut : {false, true}) {
    ui_->messagePanel->ShowMessage("Title", {"one", "two", "three"}, wayOut);
    ExpectFramesPlaced(name + (wayOut ? ", message with a way out" : ", message"));
  }
  // A level's card in each of its turns.
  ui_->messagePanel->Close();
  LevelCardPanel& card = *ui_->levelCardPanel.get();
  const MyLevel mine{"0001.json", std::string(MyLevels::kMaxName, 'W'), Rules::Board(64, 64), 9999};
  card.OpenMine(mine);
  Frame::Run(1.0f / 60);
  ExpectFramesPlaced(name + ", a level's card");
  card.Delete();
  ExpectFramesPlaced(name + ", a level's card asking");
  card.OpenCode(Rules::Board(3, 2));
  ExpectFramesPlaced(name + ", a code's card");
  card.Close();
  // The level editor open on a board of its own, its last word shown, and the name card.
  LevelEditor::Instance()->OpenNew();
  LevelEditor::Instance()->Save();
  for (int f = 0; f < 30; ++f) Frame::Run(1.0f / 60);
  ExpectFramesPlaced(name + ", editor");
  LevelEditor::Instance()->AskName();
  Frame::Run(1.0f / 60);
  ExpectFramesPlaced(name + ", editor's name card");
  ui_->renamePanel->Cancel();
}

INSTANTIATE_TEST_SUITE_P(Rows, LabelFit, ::testing::Combine(::testing::ValuesIn(kLanguages), ::testing::ValuesIn(kWindows)),
                         [](const ::testing::TestParamInfo<LabelFitCase>& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<0>(info.param).marked ? "_marked" : "") + "_" +
                                  std::get<1>(info.param).name;
                         });
