// SPDX-License-Identifier: MIT
#include "shell/game_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>

#include "core/events/event_manager.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace EM = Korvane::Core::Runtime::EventManager;
namespace KP = Korvane::Core::Runtime::Process;
using namespace Engine;

namespace {

// Drives a game manager over a small made-up database through level steps, wins, gold changes and
// the application's pause and quit notices. The results are read from the player profile, the
// saved store, the log and two recorders, one for gold events and one for pause notices. Scene,
// clock, store, platform, frame rate and event manager are process-wide, so the fixture sets them
// before each test. The store must be open and the gold listener added before a manager is made,
// because start-up already reads the one and announces to the other.
struct GoldListener {
  std::vector<int> seen;
  void OnGold(const ChangeGoldEvent& e) { seen.push_back(e.Gold()); }
};

// Records the pause notices that reach it.
class PauseProbe : public KP::Process {
 public:
  std::vector<bool> pauses;
  void Update(float) override {}
  void Pause(bool isPause) override { pauses.push_back(isPause); }
  void OnBegin() override {}
  void OnTerminate() override {}
};

class GameManagerTest : public ::testing::Test {
 protected:
  // Tests in one process share this path, so it is removed both before and after each test.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cogsong_gm_" + std::to_string(::getpid()));
  GoldListener listener;
  // Holds a pointer to the listener, which is declared first so that it is destroyed last. Removal
  // is done with this same delegate.
  EM::EventDelegate<ChangeGoldEvent> del{&listener, &GoldListener::OnGold};

  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    std::filesystem::remove_all(dir);
    PlayerPrefs::Open(dir.string());
    Application::platform(RuntimePlatform::Desktop);
    // Known starting value: a test that later finds 60 knows the manager set it.
    Application::targetFrameRate(-1);
    EM::EventManager::Instance().AddListener(del);
  }
  void TearDown() override {
    EM::EventManager::Instance().RemoveListener(del);
    // The scene goes before the store is reset, so no manager is left over to use a store that has
    // been put away.
    Scene::Clear();
    PlayerPrefs::Reset();
    Application::platform(RuntimePlatform::Desktop);
    std::filesystem::remove_all(dir);
  }

  // Each level is a separate object, so comparing pointers is enough to tell which one is current.
  // The size is set before OnSizeChanged, which has to see the new value.
  std::shared_ptr<LevelDatabase> Database(int n) {
    auto db = std::make_shared<LevelDatabase>();
    for (int i = 0; i < n; ++i) {
      auto l = std::make_shared<LevelData>();
      l->size = {1, 1};
      l->OnSizeChanged();
      db->levels.push_back(l);
    }
    return db;
  }

  // The database is handed over inside the build step; when this returns, the manager has already
  // picked its current level from it. The scene owns the manager, so the pointer must not be used
  // after Scene::Clear.
  GameManager* Make(int levels = 3) {
    GameManager* gm = nullptr;
    auto db = Database(levels);
    Scene::Build([&] {
      gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
      gm->levelDatabase = db;
    });
    return gm;
  }
};

TEST_F(GameManagerTest, FirstStartWithAnEmptyStore) {
  GameManager* gm = Make();
  EXPECT_EQ(gm->PlayerProfile()->Gold(), 0);
  EXPECT_EQ(gm->PlayerProfile()->GameLevel, 1);
  EXPECT_EQ(gm->CurrentLevel, gm->levelDatabase->levels[0]);
  // Start-up announces the gold exactly once, even when it is 0, so a display can show it without
  // asking.
  EXPECT_EQ(listener.seen, std::vector<int>{0});
  EXPECT_NE(gm->ProcessManager(), nullptr);
}

// The level number keeps counting past the end of the database while the level shown wraps round.
// With three levels, number 4 gives index (4 - 1) % 3 = 0, and stepping back to 3 gives index 2.
// Number 1 is the floor.
TEST_F(GameManagerTest, LevelSteps) {
  GameManager* gm = Make(3);
  gm->PreviousLevel();
  EXPECT_EQ(gm->PlayerProfile()->GameLevel, 1);
  gm->NextLevel();
  gm->NextLevel();
  EXPECT_EQ(gm->CurrentLevel, gm->levelDatabase->levels[2]);
  gm->NextLevel();
  EXPECT_EQ(gm->PlayerProfile()->GameLevel, 4);
  EXPECT_EQ(gm->CurrentLevel, gm->levelDatabase->levels[0]);
  gm->PreviousLevel();
  EXPECT_EQ(gm->PlayerProfile()->GameLevel, 3);
  EXPECT_EQ(gm->CurrentLevel, gm->levelDatabase->levels[2]);
  // Neither step saves.
  EXPECT_FALSE(PlayerPrefs::HasKey("game_lvl"));
  // Near the 32-bit limit the number stops instead of overflowing.
  gm->PlayerProfile()->GameLevel = INT_MAX;
  gm->NextLevel();
  EXPECT_EQ(gm->PlayerProfile()->GameLevel, INT_MAX);
}

TEST_F(GameManagerTest, GoldArithmeticAndAnnouncements) {
  GameManager* gm = Make();
  ::PlayerProfile& p = *gm->PlayerProfile();
  struct Case { int start, add, result; };
  // The sum is held between 0 and INT_MAX: 5 - 7 gives 0, and INT_MAX - 1 + 5 stays at INT_MAX.
  // INT_MIN is there because negating it would overflow.
  for (auto c : {Case{5, -7, 0}, Case{5, -5, 0}, Case{5, -3, 2}, Case{5, 0, 5}, Case{5, INT_MIN, 0},
                 Case{INT_MAX - 1, 5, INT_MAX}, Case{0, INT_MAX, INT_MAX}}) {
    p.Gold(c.start);
    // Cleared after the start value is set, so only what AddGold announces is counted; it
    // announces once even when it adds 0.
    listener.seen.clear();
    p.AddGold(c.add);
    EXPECT_EQ(p.Gold(), c.result) << c.start << " + " << c.add;
    EXPECT_EQ(listener.seen, std::vector<int>{c.result});
  }
  p.Gold(1);
  listener.seen.clear();
  // Changes the amount silently: 1 + 10 = 11 is readable at once, but listeners hear of it only
  // through RaiseGoldEvent. Building the event with GoldEvent does not raise it.
  p.AddGoldNoEvent(10);
  EXPECT_TRUE(listener.seen.empty());
  EXPECT_EQ(p.GoldEvent().Gold(), 11);
  p.RaiseGoldEvent();
  EXPECT_EQ(listener.seen, std::vector<int>{11});
}

TEST_F(GameManagerTest, WinsGiveGoldOnceAndTheParBonusOnceAndKeepTheBestMoves) {
  GameManager* gm = Make();
  ::PlayerProfile& p = *gm->PlayerProfile();
  // The rows depend on each other, because best moves and gold carry over. The running total goes
  // 10, 10, 15, 15, 30, 40, 40, so moving or adding a row changes what later rows may expect.
  struct Win {
    int level, moves;
    std::optional<int> par;
    int gold;  // brought by this win
    std::optional<int> best;
  };
  // In order, on one profile.
  const Win wins[] = {
      {1, 5, 3, 10, 5},             // first win, over par: the win's gold only
      {1, 6, 3, 0, 5},              // a second win brings nothing, and keeps the best
      {1, 3, 3, 5, 3},              // in par for the first time: the bonus
      {1, 2, 3, 0, 2},              // under par again: a new best, no second bonus
      {2, 4, 4, 15, 4},             // first win in par: both at once
      {3, 7, std::nullopt, 10, 7},  // no par: no bonus ever
      {3, 1, std::nullopt, 0, 1},
  };
  int gold = 0;
  for (const Win& w : wins) {
    SCOPED_TRACE("level " + std::to_string(w.level) + " in " + std::to_string(w.moves));
    listener.seen.clear();
    const ::PlayerProfile::WinReward r = p.RecordWin(w.level, w.moves, w.par);
    gold += w.gold;
    EXPECT_EQ(r.gold, w.gold);
    EXPECT_EQ(p.Gold(), gold);
    EXPECT_EQ(listener.seen, w.gold > 0 ? std::vector<int>{gold} : std::vector<int>{}) << "announced when it changed";
    EXPECT_EQ(p.BestMoves(w.level), w.best);
    // The best is also in the store under the level's own key right after the win, without waiting
    // for a save at pause or quit.
    EXPECT_EQ(PlayerPrefs::GetInt("best_" + std::to_string(w.level), -1), *w.best);
  }
  EXPECT_FALSE(p.IsSolved(4));
  // A stored best below 0 (a hand-edited store) counts as no win.
  PlayerPrefs::SetInt("best_4", -2);
  EXPECT_FALSE(p.IsSolved(4));
  // Since the negative entry counts as no win, this one earns the first-win gold in full.
  EXPECT_EQ(p.RecordWin(4, 3, std::nullopt).gold, ::PlayerProfile::kFirstWinGold);
}

TEST_F(GameManagerTest, GoldIsSpentOnlyWhenThereIsEnough) {
  GameManager* gm = Make();
  ::PlayerProfile& p = *gm->PlayerProfile();
  p.Gold(7);
  listener.seen.clear();
  // 7 - 5 leaves 2, which is too little for the second try. A negative price is refused too, since
  // taking it away would add gold. Refusals announce nothing, so the single event carries 2.
  EXPECT_TRUE(p.SpendGold(5));
  EXPECT_EQ(p.Gold(), 2);
  EXPECT_FALSE(p.SpendGold(5));
  EXPECT_FALSE(p.SpendGold(-5));
  EXPECT_EQ(p.Gold(), 2);
  EXPECT_EQ(listener.seen, std::vector<int>{2});
}

TEST_F(GameManagerTest, AWonLevelIsRecordedAsTheLevelOfTheDatabaseItIs) {
  GameManager* gm = Make(3);
  gm->NextLevel();
  // Index 1 is level 2, the current one after the step. The two moves below just meet this par, so
  // the win earns both rewards.
  gm->levelDatabase->levels[1]->par = 2;
  LevelWonEvent won;
  won.moves = 2;
  EM::EventManager::Instance().Raise(won);
  // Raising the event is enough: the manager records the win before Raise returns. The assertion
  // guards the dereferences that follow.
  ASSERT_TRUE(gm->LastWinRecorded());
  EXPECT_EQ(gm->LastWinRecorded()->levelInDatabase, 2);
  EXPECT_EQ(gm->LastWinRecorded()->reward.gold, ::PlayerProfile::kFirstWinGold + ::PlayerProfile::kParBonusGold);
  EXPECT_EQ(gm->PlayerProfile()->BestMoves(2), 2);
  // Level 5 of a three-level database is its second level again: solved already.
  gm->NextLevel();
  gm->NextLevel();
  gm->NextLevel();
  EM::EventManager::Instance().Raise(won);
  EXPECT_EQ(gm->LastWinRecorded()->levelInDatabase, 2);
  EXPECT_EQ(gm->LastWinRecorded()->reward.gold, 0);
}

// Only a stored 1 counts as yes; a missing key or another number is no. The value is read at each
// call, so a change shows without a new manager.
TEST_F(GameManagerTest, EeaRegionReadsTheStore) {
  GameManager* gm = Make();
  EXPECT_FALSE(gm->PlayerProfile()->IsInEEARegion());
  for (int v : {0, 2, -1}) {
    PlayerPrefs::SetInt("i_eea", v);
    EXPECT_FALSE(gm->PlayerProfile()->IsInEEARegion()) << v;
  }
  PlayerPrefs::SetInt("i_eea", 1);
  EXPECT_TRUE(gm->PlayerProfile()->IsInEEARegion());
}

TEST_F(GameManagerTest, FrameRateOnPhonesOnly) {
  struct Case { RuntimePlatform platform; int fps; };
  for (auto c : {Case{RuntimePlatform::Android, 60}, Case{RuntimePlatform::IPhonePlayer, 60}, Case{RuntimePlatform::Desktop, -1}}) {
    Scene::Clear();
    // Reset on each pass, otherwise the 60 from a phone would still stand when the desktop is
    // checked. The platform must be set before Make, as the rate is chosen at start-up.
    Application::targetFrameRate(-1);
    Application::platform(c.platform);
    Make();
    EXPECT_EQ(Application::targetFrameRate(), c.fps);
  }
}

TEST_F(GameManagerTest, PauseSavesAndFirstAndroidResumeIsSwallowed) {
  struct Case { RuntimePlatform platform; std::vector<bool> reached; };
  // Four notices are sent: pause, resume, pause, resume. On Android the first resume is dropped,
  // which leaves true, true, false; on the iPhone all four arrive.
  for (auto c : {Case{RuntimePlatform::Android, {true, true, false}}, Case{RuntimePlatform::IPhonePlayer, {true, false, true, false}}}) {
    Scene::Clear();
    // Without this, the level saved in the first pass would satisfy the check for a save in the
    // second.
    PlayerPrefs::DeleteAll();
    Application::platform(c.platform);
    GameManager* gm = Make();
    auto probe = std::make_shared<PauseProbe>();
    // Pause notices are passed on by the process manager, so the probe must be launched before the
    // first one is sent.
    gm->ProcessManager()->LaunchProcess(probe);
    LogCapture log;
    AppEvents::Pause(true);
    EXPECT_EQ(PlayerPrefs::GetInt("game_lvl", -1), 1);
    AppEvents::Pause(false);
    AppEvents::Pause(true);
    AppEvents::Pause(false);
    EXPECT_EQ(probe->pauses, c.reached);
    const int firstTime = log.Count("---------------OnApplicationPause: First time: pause = False");
    EXPECT_EQ(firstTime, c.platform == RuntimePlatform::Android ? 1 : 0);
    // Two saves for four notices: each pause saves and no resume does.
    EXPECT_EQ(log.Count("______Start saving player data"), 2);
  }
}

TEST_F(GameManagerTest, QuitSaves) {
  GameManager* gm = Make();
  gm->PlayerProfile()->AddGold(9);
  // Capture starts after the gold is added, so the exact list holds only the lines of quitting,
  // with the save between its start and finish lines.
  LogCapture log;
  AppEvents::Quit();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"---------------OnApplicationQuit", "______Start saving player data",
                                                    "______Finish saving player data"}));
  EXPECT_EQ(PlayerPrefs::GetInt("Gold", 0), 9);
}

}  // namespace
