// SPDX-License-Identifier: MIT
// The screens over the real level controller: the level label and buttons of the main panel,
// the result panel after a win and its tap, the UI root's switches and its pop-up queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board_rig.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/words.h"
#include "puzzle/game_settings.h"
#include "puzzle/rules/level_reader.h"
#include "shell/piece_art.h"
#include "shell/screens_scene.h"
#include "shell/sound_controller.h"
#include "shell/ui_main_manager.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60;

// Level k (1-based) is k + 2 columns wide, so the board tells which level was built. With
// `wonAtStart` each has a Start gear only (no End: won by the check at level start); otherwise
// a Start and an End that never meet (never won).
std::shared_ptr<LevelDatabase> Levels(int count, bool wonAtStart) {
  auto db = std::make_shared<LevelDatabase>();
  for (int k = 1; k <= count; ++k) {
    if (wonAtStart)
      db->levels.push_back(BoardRig::Level(k + 2, 1, {{0, 0, GearType::Start}}));
    else
      db->levels.push_back(BoardRig::Level(k + 2, 1, {{0, 0, GearType::Start}, {k + 1, 0, GearType::End}}));
  }
  return db;
}

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
    PlayerPrefs::Reset();
  }

  // Starts the game at the saved level number `level` (0: nothing saved).
  void Start(int levelCount, bool wonAtStart, int level = 0, ScreensOptions options = {}) {
    // The rig's templates are made now, after the scene was cleared.
    rig = BoardRig();
    if (level > 0) PlayerPrefs::SetInt("game_lvl", level);
    db = Levels(levelCount, wonAtStart);
    rig.BuildScene(db, [&] {
      GameObject* cam = GameObject::Create("Main Camera");
      cam->transform()->position({0, 0, -10});
      auto* c = cam->AddComponent<Camera>();
      c->isMain = true;
      c->orthographicSize = options.referenceHalfHeight;
      ui = BuildScreens(options);
      SoundController::RegisterTemplate(std::make_shared<SoundData>(), std::make_shared<SoundData>());
      SoundController::InstanceOrCreate();
    });
    ASSERT_NE(UIMainManager::Instance(), nullptr);
  }

  static void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame::Run(kDt);
  }

  MainPanelUI& main() const { return *ui->mainUIPanel.get(); }
  GameOverPanel& over() const { return *ui->gameoverPanel.get(); }
  std::string label() const { return ScreensAccess::levelTxt(main())->text(); }
  int gameLevel() const { return rig.gm->PlayerProfile()->GameLevel; }
  int boardWidth() const { return rig.gc->gridSize().x; }
  int currentIndex() const { return db->IndexOf(rig.gm->CurrentLevel.get()); }

  // A finger tap (down, up in the next frame) on the centre of the named object.
  void FingerTap(const std::string& name) {
    GameObject* target = nullptr;
    for (Button* b : FindObjectsOfType<Button>(true))
      if (b->gameObject()->name() == name) target = b->gameObject();
    ASSERT_NE(target, nullptr) << name;
    const Vec3 s = Camera::main()->WorldToScreenPoint(target->transform()->position());
    Touch::InjectDown(s.x, s.y);
    Run(1);
    Touch::InjectUp(s.x, s.y);
    Run(1);
  }

  BoardRig rig;
  std::shared_ptr<LevelDatabase> db;
  UIMainManager* ui = nullptr;
};

TEST_F(ScreensTest, LabelShowsTheSavedLevelNumberFromTheStart) {
  struct Case {
    int saved;
    const char* label;
  };
  for (const Case c : {Case{0, "Level 1"}, Case{3, "Level 3"}, Case{12, "Level 12"}}) {
    SCOPED_TRACE(c.saved);
    Reset();
    Start(7, false, c.saved);
    EXPECT_EQ(label(), c.label);
    EXPECT_TRUE(main().IsVisible());
    EXPECT_FALSE(over().IsVisible());
    EXPECT_EQ(UIAlpha(ScreensAccess::titleTxt1(over())), 0.0f);
  }
}

TEST_F(ScreensTest, LevelButtonsChangeTheNumberAndRebuildTheBoard) {
  struct Case {
    int from;
    const char* button;
    int level;
    int index;  // database level built (7 levels: 8 wraps to the first)
  };
  for (const Case c : {Case{7, "nextLevelButton", 8, 0}, Case{2, "nextLevelButton", 3, 2},
                       Case{1, "previousLevelButton", 1, 0}, Case{3, "previousLevelButton", 2, 1}}) {
    SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
    Reset();
    Start(7, false, c.from);
    // Something the rebuild must undo: a level whose input was closed.
    rig.gc->battleState = BattleState::GameOver;
    ASSERT_TRUE(TapScreen(c.button));
    EXPECT_EQ(gameLevel(), c.level);
    EXPECT_EQ(label(), "Level " + std::to_string(c.level));
    EXPECT_EQ(currentIndex(), c.index);
    EXPECT_EQ(boardWidth(), c.index + 3);
    EXPECT_EQ(rig.gc->battleState, BattleState::WaitForInput);
  }
}

TEST_F(ScreensTest, AfterAWinTheResultPanelShowsFiveSecondsLaterAndItsTapGoesToTheNextLevel) {
  Start(3, true);
  ASSERT_EQ(rig.gc->battleState, BattleState::GameOver);
  // One frame ran in the start; the panel is asked for before it, at the level's start.
  Run(294);
  EXPECT_FALSE(over().IsVisible());
  EXPECT_EQ(ScreensAccess::titleTxt1(over())->text(), "");
  Run(6);
  ASSERT_TRUE(over().IsVisible());
  EXPECT_EQ(ScreensAccess::titleTxt1(over())->text(), "Yahoooo!");
  EXPECT_EQ(ScreensAccess::titleTxt2(over())->text(), "Level Completed");
  EXPECT_EQ(ScreensAccess::continueTxt(over())->text(), "Tap to Continue!");
  EXPECT_EQ(ScreensAccess::titleBgEff(over())->effectMode(), EffectMode::None);
  EXPECT_FALSE(UIGrayscale(ScreensAccess::titleBgEff(over())));
  // The show is animated, not instant.
  EXPECT_LT(UIAlpha(ScreensAccess::titleTxt1(over())), 1.0f);
  Run(20);
  EXPECT_FLOAT_EQ(UIAlpha(ScreensAccess::titleTxt1(over())), 1.0f);

  FingerTap("gameoverPanel");
  EXPECT_FALSE(over().IsVisible());
  EXPECT_EQ(gameLevel(), 2);
  EXPECT_EQ(label(), "Level 2");
  EXPECT_EQ(currentIndex(), 1);
  EXPECT_EQ(boardWidth(), 4);
  Run(20);
  EXPECT_EQ(UIAlpha(ScreensAccess::titleTxt1(over())), 0.0f);
}

TEST_F(ScreensTest, ALostLevelShowsTheFailureTextsInGreyAndItsTapRebuildsTheSameLevel) {
  Start(7, false, 4);
  over().SetInfo(false);
  EXPECT_TRUE(over().IsVisible());
  EXPECT_EQ(ScreensAccess::titleTxt1(over())->text(), "Oops!");
  EXPECT_EQ(ScreensAccess::titleTxt2(over())->text(), "Level Failed");
  EXPECT_EQ(ScreensAccess::continueTxt(over())->text(), "Try Again!");
  EXPECT_EQ(ScreensAccess::titleBgEff(over())->effectMode(), EffectMode::Grayscale);
  // The title background and what lies below it draw grey; the card itself does not.
  EXPECT_TRUE(UIGrayscale(ScreensAccess::titleBgEff(over())->GetComponent<UIImage>()));
  EXPECT_FALSE(UIGrayscale(ScreensAccess::titleTxt2(over())));
  rig.gc->battleState = BattleState::GameOver;
  ASSERT_TRUE(TapScreen("gameoverPanel"));
  EXPECT_FALSE(over().IsVisible());
  EXPECT_EQ(gameLevel(), 4);
  EXPECT_EQ(label(), "Level 4");
  EXPECT_EQ(currentIndex(), 3);
  EXPECT_EQ(rig.gc->battleState, BattleState::WaitForInput);
  // A win after a loss clears the grey again.
  over().SetInfo(true);
  EXPECT_EQ(ScreensAccess::titleBgEff(over())->effectMode(), EffectMode::None);
}

TEST_F(ScreensTest, FingerTapsReachOnlyTheButtonsOfVisiblePanels) {
  Start(7, false, 2);
  // The hidden result panel covers the whole screen but takes no tap: the arrow gets it.
  FingerTap("nextLevelButton");
  EXPECT_EQ(gameLevel(), 3);
  // A hidden panel's tap from a script does nothing either.
  EXPECT_TRUE(TapScreen("gameoverPanel"));
  EXPECT_EQ(gameLevel(), 3);
  // Once the result panel shows, it lies over the arrows and takes their taps.
  over().SetInfo(true);
  FingerTap("previousLevelButton");
  EXPECT_EQ(gameLevel(), 4);
  EXPECT_FALSE(over().IsVisible());
  EXPECT_FALSE(TapScreen("noSuchButton"));
}

TEST_F(ScreensTest, AddQueuePopupQueuesEachElementOnce) {
  Start(2, false);
  ASSERT_NE(ui->QueuePopup(), nullptr);
  EXPECT_TRUE(ui->QueuePopup()->empty());
  auto* a = GameObject::Create("PopupA")->AddComponent<UIPanel>();
  auto* b = GameObject::Create("PopupB")->AddComponent<UIPanel>();
  ui->AddQueuePopup(a);
  ui->AddQueuePopup(b);
  ui->AddQueuePopup(a);
  ASSERT_EQ(ui->QueuePopup()->size(), 2u);
  EXPECT_EQ(ui->QueuePopup()->front().get(), a);
  EXPECT_EQ(ui->QueuePopup()->back().get(), b);
}

TEST_F(ScreensTest, AddQueuePopupBeforeTheSetUpMakesTheQueue) {
  auto* m = GameObject::Create("UIMainManager")->AddComponent<UIMainManager>();
  EXPECT_EQ(m->QueuePopup(), nullptr);
  auto* a = GameObject::Create("PopupA")->AddComponent<UIPanel>();
  m->AddQueuePopup(a);
  ASSERT_NE(m->QueuePopup(), nullptr);
  EXPECT_EQ(m->QueuePopup()->size(), 1u);
}

TEST_F(ScreensTest, SwitchesHideTheInGameInterfaceOrTheResultPanel) {
  ScreensOptions noInGame;
  noInGame.showInGameUI = false;
  Start(3, true, 0, noInGame);
  EXPECT_FALSE(ScreensAccess::settingButGo(main())->activeInHierarchy());
  EXPECT_FALSE(ScreensAccess::levelTxt(main())->gameObject()->activeInHierarchy());
  EXPECT_FALSE(ui->coinBarPanelGo->activeInHierarchy());
  // The label is still kept up to date, and the result panel still comes.
  EXPECT_EQ(label(), "Level 1");
  Run(300);
  EXPECT_TRUE(over().IsVisible());

  Reset();
  ScreensOptions noGameOver;
  noGameOver.showGameOver = false;
  Start(3, true, 0, noGameOver);
  EXPECT_TRUE(ScreensAccess::settingButGo(main())->activeInHierarchy());
  EXPECT_TRUE(ui->coinBarPanelGo->activeInHierarchy());
  Run(600);
  EXPECT_FALSE(over().IsVisible());
  EXPECT_EQ(gameLevel(), 1);
  // Only a level button moves on.
  ASSERT_TRUE(TapScreen("nextLevelButton"));
  EXPECT_EQ(gameLevel(), 2);
}

// ---------------------------------------------------------------- the result panel's level

TEST_F(ScreensTest, ALevelChangeCancelsTheResultPanelOfTheLevelBefore) {
  // Every level is won at its start: each asks for its own panel 5 s after it starts.
  Start(5, true);
  Run(60);
  ASSERT_TRUE(over().IsWaiting());
  ASSERT_TRUE(TapScreen("nextLevelButton"));  // one second after the win
  ASSERT_EQ(gameLevel(), 2);
  Run(250);  // past the first level's five seconds
  EXPECT_FALSE(over().IsVisible()) << "the panel of level 1 does not come over level 2";
  Run(60);   // level 2's own five seconds
  ASSERT_TRUE(over().IsVisible());
  ASSERT_TRUE(TapScreen("gameoverPanel"));
  EXPECT_EQ(gameLevel(), 3) << "its tap goes on from level 2, skipping nothing";

  // A panel already showing goes away with its level too.
  Run(301);
  ASSERT_TRUE(over().IsVisible());
  rig.gc->RestartGame();
  EXPECT_FALSE(over().IsVisible());
  EXPECT_TRUE(over().IsWaiting()) << "the level built again is won again and asks anew";
}

TEST_F(ScreensTest, ShowNowEndsTheWaitAndShowsThePanelOnce) {
  Start(3, true);
  ASSERT_TRUE(over().ShowNow());
  ASSERT_TRUE(over().IsVisible());
  EXPECT_EQ(ScreensAccess::titleTxt1(over())->text(), "Yahoooo!");
  EXPECT_FALSE(over().IsWaiting());
  EXPECT_FALSE(over().ShowNow()) << "nothing waits any more";
  Run(400);
  EXPECT_TRUE(over().IsVisible());
}

// ---------------------------------------------------------------- settings

// The language row goes round Automatic, English and every catalogue; each press stores the
// choice and words every label again at once, the ones built with the screens and the ones a
// panel sets (the level bar's moves).
TEST_F(ScreensTest, TheLanguageRowGoesRoundTheLanguagesAndWordsTheScreensAgainAtOnce) {
  const char* was = std::getenv("LANGUAGE");
  const std::string saved = was ? was : "";
  ::setenv("LANGUAGE", "en", 1);  // Automatic is English here
  Words::SetDir(COGSONG_LOCALE_DIR);
  Words::Use("");
  Start(3, false);
  SettingsPanel& settings = *ui->settingsPanel.get();
  FingerTap("settingButGo");
  Run(20);
  ASSERT_EQ(settings.Choices().size(), 1u);
  SettingChoice& row = *settings.Choices()[0].get();
  auto label = [&](const char* path) { return settings.transform()->Find(path)->gameObject()->GetComponent<UIText>()->text(); };
  auto moves = [&] { return ScreensAccess::movesTxt(*ui->mainUIPanel.get())->text(); };
  auto level = [&] { return ScreensAccess::levelTxt(*ui->mainUIPanel.get())->text(); };
  EXPECT_EQ(row.valueTxt->text(), "Automatic");
  EXPECT_FALSE(PlayerPrefs::HasKey(GameSettings::LANGUAGE));
  const struct {
    const char* shows;
    int stored;
    const char* title;
    const char* how;
    const char* moves;
    const char* level;
  } steps[] = {
      {"English", 1, "Settings", "How to play", "Moves 0", "Level 1"},
      {"Deutsch", 2, "Einstellungen", "Spielanleitung", "Züge 0", "Level 1"},
      {"Español", 3, "Ajustes", "Cómo jugar", "Jugadas 0", "Nivel 1"},
      {"Français", 4, "Réglages", "Comment jouer", "Coups 0", "Niveau 1"},
      {"日本語", 5, "設定", "遊び方", "手数 0", "ステージ 1"},
      {"Português (Brasil)", 6, "Configurações", "Como jogar", "Jogadas 0", "Fase 1"},
      {"Automatic", -1, "Settings", "How to play", "Moves 0", "Level 1"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shows);
    FingerTap("languageChoice");
    Run(2);
    EXPECT_EQ(row.valueTxt->text(), step.shows);
    EXPECT_EQ(PlayerPrefs::GetInt(GameSettings::LANGUAGE, -1), step.stored);
    EXPECT_EQ(label("Card/title"), step.title);
    EXPECT_EQ(label("Card/howToPlayButton/Label"), step.how);
    EXPECT_EQ(moves(), step.moves);
    EXPECT_EQ(level(), step.level);
  }
  Words::Use("en");
  Words::SetDir("");
  if (was) ::setenv("LANGUAGE", saved.c_str(), 1);
  else ::unsetenv("LANGUAGE");
}


TEST_F(ScreensTest, TheSettingsButtonOpensThePanelAndEachSwitchWritesItsKeyAtOnce) {
  Start(3, false);
  SettingsPanel& settings = *ui->settingsPanel.get();
  EXPECT_FALSE(settings.IsVisible());
  FingerTap("settingButGo");
  ASSERT_TRUE(settings.IsVisible());
  EXPECT_TRUE(ui->AnyPopupOpen());
  Run(20);

  struct Case {
    const char* field;
    const char* key;
    int stored;  // the value after the first tap (each starts at its default)
    std::function<bool()> inEffect;
  };
  SoundController* sound = SoundController::Instance();
  const Case cases[] = {
      {"soundSwitch", "sound", 0, [&] { return sound->soundSource->enabled(); }},
      {"musicSwitch", "music", 0, [&] { return sound->musicSource->enabled(); }},
      {"vibrationSwitch", "vibration", 0, [&] { return sound->IsVibrationOn(); }},
      {"reducedMotionSwitch", "reduced_motion", 1, [] { return GameSettings::ReducedMotion(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SettingSwitch* sw = settings.Switch(c.field);
    ASSERT_NE(sw, nullptr);
    const bool before = sw->IsOn();
    EXPECT_EQ(c.inEffect(), before);
    FingerTap(c.field);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.stored);
    EXPECT_EQ(sw->IsOn(), !before);
    EXPECT_EQ(c.inEffect(), !before) << "a switch takes effect at once";
    EXPECT_EQ(sw->stateTxt->text(), sw->IsOn() ? "On" : "Off");
    FingerTap(c.field);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), 1 - c.stored);
    EXPECT_EQ(sw->IsOn(), before);
  }
  // A tap on the card between its buttons keeps it open; one beside the card closes it, and
  // nothing under the panel reacts to it.
  const Vec3 label = Camera::main()->WorldToScreenPoint(settings.transform()->Find("Card/soundSwitchLabel")->position());
  Touch::InjectDown(label.x, label.y);
  Run(1);
  Touch::InjectUp(label.x, label.y);
  Run(1);
  EXPECT_TRUE(settings.IsVisible());
  FingerTap("nextLevelButton");
  EXPECT_EQ(gameLevel(), 1);
  EXPECT_FALSE(settings.IsVisible());
  ui->OpenSettings();
  Run(20);
  FingerTap("closeSettingsButton");
  EXPECT_FALSE(settings.IsVisible());
  EXPECT_FALSE(ui->AnyPopupOpen());
}

TEST_F(ScreensTest, HowToPlayOpensOverTheSettingsAndClosingTheSettingsClosesBoth) {
  Start(3, false);
  SettingsPanel& settings = *ui->settingsPanel.get();
  HowToPlayPanel& how = *ui->howToPlayPanel.get();
  ASSERT_TRUE(TapScreen("settingButGo"));
  Run(20);
  FingerTap("howToPlayButton");
  EXPECT_TRUE(how.IsVisible());
  Run(20);
  // Its close goes back to the settings.
  FingerTap("closeHowToPlayButton");
  EXPECT_FALSE(how.IsVisible());
  EXPECT_TRUE(settings.IsVisible());
  Run(20);
  FingerTap("howToPlayButton");
  Run(20);
  settings.Close();
  EXPECT_FALSE(how.IsVisible());
  EXPECT_FALSE(settings.IsVisible());
  // A tap beside the card closes the settings too.
  ASSERT_TRUE(TapScreen("settingButGo"));
  Run(20);
  ASSERT_TRUE(TapScreen("settingsPanel"));
  EXPECT_FALSE(settings.IsVisible());
}

TEST_F(ScreensTest, WithReducedMotionPanelsFadeWithoutThePop) {
  Start(3, false);
  Transform* panel = ui->settingsPanel->transform();
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    GameSettings::ReducedMotion(reduced);
    ui->OpenSettings();
    Run(4);
    EXPECT_LT(UIAlpha(ui->settingsPanel.get()), 1.0f);
    if (reduced)
      EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
    else
      EXPECT_LT(panel->localScale().x, 1.0f);
    Run(20);
    ui->settingsPanel->Close();
    Run(20);
  }
}

// ---------------------------------------------------------------- level list and ending

TEST_F(ScreensTest, TheLevelListShowsHowEachLevelStandsAndPlaysAnyLevelPicked) {
  PlayerPrefs::SetInt("best_1", 2);
  Start(7, false, 3);
  db->levels[0]->par = 2;
  db->levels[1]->par = 4;
  LevelSelectPanel& list = *ui->levelSelectPanel.get();
  FingerTap("levelSelectButton");
  ASSERT_TRUE(list.IsVisible());
  const std::vector<LevelSelectPanel::Entry> e = list.Entries();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_TRUE(e[0].solved);
  EXPECT_EQ(e[0].best, 2);
  EXPECT_EQ(e[0].par, 2);
  EXPECT_FALSE(e[1].solved);
  EXPECT_TRUE(e[2].current);
  GameObject* one = list.transform()->Find("Card/levelButton1")->gameObject();
  EXPECT_TRUE(one->transform()->Find("Check")->gameObject()->activeSelf());
  EXPECT_EQ(one->transform()->Find("Best")->gameObject()->GetComponent<UIText>()->text(), "2/2");
  EXPECT_EQ(list.transform()->Find("Card/levelButton2/Best")->gameObject()->GetComponent<UIText>()->text(), "par 4");
  EXPECT_FALSE(list.transform()->Find("Card/levelButton2/Check")->gameObject()->activeSelf());
  Run(20);

  // A level never reached is played as the arrows would reach it.
  FingerTap("levelButton7");
  EXPECT_EQ(gameLevel(), 7);
  EXPECT_FALSE(list.IsVisible());
  FingerTap("levelSelectButton");
  Run(20);
  FingerTap("levelButton2");
  EXPECT_EQ(gameLevel(), 2);
  EXPECT_EQ(currentIndex(), 1);
  EXPECT_EQ(boardWidth(), 4);
  EXPECT_FALSE(list.IsVisible());
}

TEST_F(ScreensTest, TheLevelListPagesThroughTheChapters) {
  struct Case {
    std::vector<LevelChapter> chapters;
    int levels;
    std::vector<std::string> titles;
    std::vector<int> firsts;
  };
  const Case cases[] = {
      {{}, 6, {"All levels"}, {1}},
      {{}, 45, {"All levels (1/3)", "All levels (2/3)", "All levels (3/3)"}, {1, 21, 41}},
      {{{"Turns", 1, 3}, {"Locks", 4, 24}}, 27, {"Turns", "Locks (1/2)", "Locks (2/2)"}, {1, 4, 24}},
  };
  for (const Case& c : cases) {
    LevelDatabase db;
    db.levels.resize(static_cast<std::size_t>(c.levels));
    db.chapters = c.chapters;
    const auto pages = LevelSelectPanel::Pages(db);
    ASSERT_EQ(pages.size(), c.titles.size());
    int total = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].title, c.titles[i]);
      EXPECT_EQ(pages[i].firstLevel, c.firsts[i]);
      EXPECT_LE(pages[i].levelCount, LevelSelectPanel::kPageSize);
      total += pages[i].levelCount;
    }
    EXPECT_EQ(total, c.levels) << "every level on one page";
  }
}

// The page arrows turn as far as the pages go: at the first page the previous arrow, at the
// last the next arrow is shown off and presses nothing (no wrap to the other end).
TEST_F(ScreensTest, APageArrowWithNoPageBehindItIsOffAndTurnsNothing) {
  Start(45, false, 1);  // three pages, then the daily board's and the player's own levels'
  LevelSelectPanel& list = *ui->levelSelectPanel.get();
  FingerTap("levelSelectButton");
  Run(20);
  auto on = [&](const char* name) {
    GameObject* arrow = list.transform()->Find(std::string("Card/") + name)->gameObject();
    return arrow->activeSelf() && arrow->GetComponent<Button>()->Pressable();
  };
  EXPECT_EQ(list.PageIndex(), 0);
  EXPECT_FALSE(on("previousPageButton"));
  EXPECT_TRUE(on("nextPageButton"));
  FingerTap("previousPageButton");
  EXPECT_EQ(list.PageIndex(), 0) << "no wrap to the last page";
  for (int i = 0; i < 4; ++i) FingerTap("nextPageButton");
  EXPECT_EQ(list.PageIndex(), 4);
  EXPECT_EQ(list.CurrentPage()->kind, LevelSelectPanel::Page::Kind::Mine);
  EXPECT_TRUE(on("previousPageButton"));
  EXPECT_FALSE(on("nextPageButton"));
  FingerTap("nextPageButton");
  EXPECT_EQ(list.PageIndex(), 4);
  FingerTap("previousPageButton");
  EXPECT_EQ(list.CurrentPage()->kind, LevelSelectPanel::Page::Kind::Daily);
  FingerTap("previousPageButton");
  FingerTap("previousPageButton");
  EXPECT_EQ(list.PageIndex(), 1);
  EXPECT_TRUE(on("previousPageButton") && on("nextPageButton"));
}

TEST_F(ScreensTest, TheEndingCardFollowsTheFirstWinOfTheLastLevelOnce) {
  Start(3, true, 2);
  Run(300);
  ASSERT_TRUE(TapScreen("gameoverPanel"));  // level 2 won: on to level 3, no card
  EXPECT_FALSE(ui->endingPanel->IsVisible());
  Run(300);
  ASSERT_TRUE(TapScreen("gameoverPanel"));  // level 3, the last: the card
  EXPECT_EQ(gameLevel(), 4);
  ASSERT_TRUE(ui->endingPanel->IsVisible());
  EXPECT_EQ(PlayerPrefs::GetInt("all_done", 0), 1);
  // Level 4 is the first level again, built and won at its start before the card shows.
  EXPECT_EQ(ScreensAccess::summaryTxt(*ui->endingPanel.get())->text(), "3 of 3 levels solved, 30 gold");
  EXPECT_EQ(ScreensAccess::headTxt(*ui->endingPanel.get())->text(), "All levels complete");
  EXPECT_EQ(ScreensAccess::nextTxt(*ui->endingPanel.get())->text(), "The levels begin again.");
  Run(20);
  FingerTap("playOnButton");
  EXPECT_FALSE(ui->endingPanel->IsVisible());
  // Level 6 is the last one again: won, tapped, no second card.
  rig.gm->SetLevelNumber(6);
  rig.gc->RestartGame();
  Run(300);
  ASSERT_TRUE(TapScreen("gameoverPanel"));
  EXPECT_FALSE(ui->endingPanel->IsVisible());
}

TEST_F(ScreensTest, TheToolsArePressableOnlyWhenTheirCommandCanRun) {
  Start(3, false);
  auto pressable = [](const char* name) {
    for (Button* b : FindObjectsOfType<Button>(true))
      if (b->gameObject()->name() == name) return b->Pressable();
    return false;
  };
  Run(1);
  EXPECT_FALSE(pressable("undoButton"));
  EXPECT_FALSE(pressable("redoButton"));
  EXPECT_FALSE(pressable("restartButton"));
  EXPECT_TRUE(pressable("hintButton"));
  // A board with a piece to move: S . E over . F .
  rig.gm->CurrentLevel = BoardRig::Level(3, 2, {{0, 0, GearType::Start}, {2, 0, GearType::End}, {1, 1, GearType::FourDir}});
  rig.gc->RestartGame();
  ASSERT_TRUE(rig.gc->ApplyMove({{1, 1}, {0, 1}}));
  Run(1);
  EXPECT_TRUE(pressable("undoButton"));
  EXPECT_TRUE(pressable("restartButton"));
  EXPECT_EQ(ScreensAccess::movesTxt(main())->text(), "Moves 1");
  FingerTap("undoButton");
  EXPECT_EQ(rig.gc->Moves(), 0);
  EXPECT_TRUE(pressable("redoButton"));
  EXPECT_FALSE(pressable("undoButton"));
  FingerTap("redoButton");
  EXPECT_EQ(rig.gc->Moves(), 1);
  FingerTap("restartButton");
  EXPECT_EQ(rig.gc->CurrentBoard(), rig.gc->FirstBoard());
  EXPECT_EQ(ScreensAccess::movesTxt(main())->text(), "Moves 0");
}

// The reader takes a card's art by the names of Rules::kCardArt; the card finds each among How
// to play's pictures by that name (a name missing there would leave its card bare).
TEST(PieceArtTest, EveryPictureACardMayNameIsOneOfHowToPlays) {
  for (std::string_view name : Rules::kCardArt) EXPECT_NE(PieceArt::Find(name), nullptr) << name;
  EXPECT_EQ(PieceArt::Kinds().size(), Rules::kCardArt.size());
}

}  // namespace
