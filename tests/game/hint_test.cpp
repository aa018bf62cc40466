// SPDX-License-Identifier: MIT
// Hints: the search off the frame (HintSearch) and what the hint controller makes of it on the
// real level controller and screens.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "board_rig.h"
#include "common/watchdog.h"
#include "rules/draw_board.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "puzzle/hint_search.h"
#include "puzzle/rules/solver.h"
#include "shell/board_marks_scene.h"
#include "shell/hint_controller.h"
#include "shell/screens_scene.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60;

std::string Shipped(const std::string& name) { return std::string(COGSONG_SOURCE_DIR) + "/assets/levels/" + name; }
// The six levels the game shipped first (tests/golden/levels/first_NNN.json).
std::string First(const std::string& number) { return std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_" + number + ".json"; }

// Waits (in the test, never in the game) for a search to finish.
std::optional<HintSearch::Outcome> Wait(HintSearch& s) {
  for (int i = 0; i < 20000; ++i) {
    if (auto r = s.Take()) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// A gate a worker can be held at.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> reached{0};
  void Hold() {
    ++reached;
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return open; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m);
      open = true;
    }
    cv.notify_all();
  }
};

TEST(HintSearchTest, TheCallerNeverWaitsForASearchThatIsHeld) {
  auto config = BoardRig::ShippedConfig();
  const Rules::Board board = LevelFiles::LoadLevel(First("005"))->ToBoard();
  Gate gate;
  Rules::SolveOptions held;
  held.progressEvery = 1;
  held.progress = [&gate](const Rules::SolveProgress&) { gate.Hold(); };
  {
    HintSearch search;
    search.Start(board, config, held);
    while (gate.reached == 0) std::this_thread::yield();
    // The worker is stuck inside the search: asking, cancelling and starting anew return at once
    // (were any of them to wait for it, this test would never end).
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(search.Take());
    EXPECT_TRUE(search.Running());
    search.Cancel();
    EXPECT_FALSE(search.Running());
    const Rules::Board small = LevelFiles::LoadLevel(First("001"))->ToBoard();
    search.Start(small, config);
    // Level 1 is solved in far less than this: the finished search runs on until it is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(search.Running());
    std::optional<HintSearch::Outcome> r = Wait(search);
    ASSERT_TRUE(r);
    EXPECT_FALSE(search.Running());
    EXPECT_EQ(r->board, small);
    EXPECT_EQ(r->status, Rules::SolveStatus::Solved);
    gate.Open();
  }  // the held search, cancelled, ends at its next check and is joined here
}

// The game quits while level 1's first-time hint searches a big board: the search, cancelled by
// its owner going, ends at once even where a network leaves countless ways to stand its pieces
// (the worker is joined in the destructor: were the search deaf to the flag, this would hang).
TEST(HintSearchTest, ASearchOfACrowdedBigBoardEndsWithItsOwner) {
  auto config = BoardRig::ShippedConfig();
  std::atomic<bool> met{false};
  Rules::SolveOptions watched;
  watched.progressEvery = 1;
  watched.progress = [&met](const Rules::SolveProgress&) { met = true; };
  Watchdog dog("a hint search whose owner went mid-search", std::chrono::seconds(120));
  {
    HintSearch search;
    search.Start(DrawBoard::Crowded(64), config, watched);
    while (!met) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(search.Take()) << "the search takes seconds: it is stopped in the middle";
  }
}

TEST(HintSearchTest, TheHintIsTheFirstMoveOfAShortestSolutionOfShippedLevels) {
  auto config = BoardRig::ShippedConfig();
  // The six first levels and the first level of every chapter of the shipped ones (every
  // shipped level's solution is played through the game by ShippedLevelPlay).
  std::vector<std::shared_ptr<LevelData>> levels = LevelFiles::LoadDatabase(std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_levels.json")->levels;
  auto db = LevelFiles::LoadDatabase(Shipped("database.json"));
  for (const LevelChapter& c : db->chapters) levels.push_back(db->levels[static_cast<std::size_t>(c.firstLevel - 1)]);
  for (const auto& level : levels) {
    SCOPED_TRACE(level->sourcePath);
    Rules::Board board = level->ToBoard();
    const int par = Rules::Solve(board, *config).par;
    ASSERT_GT(par, 0);
    // Follow the hints to the end: each takes one move off the par.
    for (int left = par; left > 0; --left) {
      HintSearch search;
      search.Start(board, config);
      std::optional<HintSearch::Outcome> r = Wait(search);
      ASSERT_TRUE(r && r->next);
      EXPECT_EQ(r->par, left);
      ASSERT_TRUE(Rules::ApplyMove(board, *r->next));
      EXPECT_EQ(Rules::Solve(board, *config).par, left - 1);
    }
  }
}

// ---------------------------------------------------------------- the controller

class HintControllerTest : public ::testing::Test {
 protected:
  // The window's way, the search on a worker, whatever an earlier test of this process left
  // (a run of the whole game, in-process, leaves the headless way on, which searches within
  // the request): the same test in every order.
  void SetUp() override {
    wasHeadless_ = Engine::Application::isHeadless();
    Engine::Application::isHeadless(false);
    Reset();
  }
  void TearDown() override {
    Reset();
    Engine::Application::isHeadless(wasHeadless_);
  }
  static void Reset() {
    Scene::Clear();
    Time::Reset();
    PlayerPrefs::Reset();
  }

  // Row 0: S . . E; row 1: . F L F, a Locked tile at (2, 1). Won in two moves (S F F E).
  void Start(int gold, bool firstTime = false, bool bothPieces = true) {
    PlayerPrefs::SetInt("Gold", gold);
    if (!firstTime) PlayerPrefs::SetInt("first_hint", 1);
    rig = BoardRig();
    auto level = BoardRig::Level(4, 2, {{0, 0, GearType::Start}, {3, 0, GearType::End}, {1, 1, GearType::FourDir}, {3, 1, bothPieces ? GearType::FourDir : GearType::None}});
    level->Tiles(2, 1) = TileType::Locked;
    auto db = std::make_shared<LevelDatabase>();
    db->levels.push_back(level);
    rig.BuildScene(db, [&] {
      GameObject* cam = GameObject::Create("Main Camera");
      cam->transform()->position({0, 0, -10});
      auto* c = cam->AddComponent<Camera>();
      c->isMain = true;
      c->orthographicSize = 6.5f;
      ui = BuildScreens();
      hint = BuildHintMarks();
    });
  }
  // Frames until the search has answered.
  void Answer() {
    for (int i = 0; i < 2000 && hint->Searching(); ++i) {
      Frame::Run(kDt);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Frame::Run(kDt);
  }
  int Gold() const { return rig.gm->PlayerProfile()->Gold(); }
  MessagePanel& message() const { return *ui->messagePanel.get(); }

  BoardRig rig;
  UIMainManager* ui = nullptr;
  HintController* hint = nullptr;
  bool wasHeadless_ = false;
};

TEST_F(HintControllerTest, AHintShowsTheNextMoveForItsGoldUntilTheBoardChanges) {
  Start(PlayerProfile::kHintCost + 7);
  ASSERT_TRUE(hint->RequestHint());
  EXPECT_FALSE(hint->RequestHint()) << "one search at a time";
  EXPECT_EQ(Gold(), PlayerProfile::kHintCost + 7) << "nothing taken before the answer";
  Answer();
  ASSERT_TRUE(hint->Shown());
  EXPECT_EQ(Gold(), 7);
  const Rules::Move m = *hint->Shown();
  Rules::Board after = rig.gc->CurrentBoard();
  ASSERT_TRUE(Rules::ApplyMove(after, m));
  EXPECT_EQ(Rules::Solve(after, *BoardRig::ShippedConfig()).par, 1) << "a move of a shortest solution (par 2)";
  EXPECT_TRUE(hint->glow->activeSelf());
  EXPECT_TRUE(hint->arrow->activeSelf());
  EXPECT_EQ(hint->glow->transform()->position(), rig.gc->CellPosition(m.from.x, m.from.y));
  EXPECT_FALSE(message().IsVisible());

  rig.gc->ApplyMove(m);
  EXPECT_FALSE(hint->Shown());
  EXPECT_FALSE(hint->glow->activeSelf());
  EXPECT_FALSE(hint->arrow->activeSelf());
}

TEST_F(HintControllerTest, WithTooLittleGoldTheMessageSaysSoAndNothingIsSearched) {
  Start(PlayerProfile::kHintCost - 1);
  EXPECT_FALSE(hint->RequestHint());
  EXPECT_FALSE(hint->Searching());
  ASSERT_TRUE(message().IsVisible());
  EXPECT_EQ(message().Title(), "Not enough gold");
  EXPECT_FALSE(message().OffersWayOut());
  EXPECT_EQ(Gold(), PlayerProfile::kHintCost - 1);
}

TEST_F(HintControllerTest, ATrappedBoardSaysSoForNothingAndOffersUndo) {
  Start(PlayerProfile::kHintCost + 20);
  // One FourDir dropped on the Locked tile is there for good; the other alone cannot fill both
  // cells between S and E.
  rig.gc->ApplyMove({{3, 1}, {2, 1}});
  ASSERT_TRUE(hint->RequestHint());
  Answer();
  EXPECT_FALSE(hint->Shown());
  ASSERT_TRUE(message().IsVisible());
  EXPECT_EQ(message().Title(), "No way out");
  EXPECT_TRUE(message().OffersWayOut());
  EXPECT_EQ(Gold(), PlayerProfile::kHintCost + 20);
  ASSERT_TRUE(TapScreen("messageUndoButton"));
  EXPECT_EQ(rig.gc->CurrentBoard(), rig.gc->FirstBoard());
  EXPECT_FALSE(message().IsVisible());
}

// A level that no moves from its start can win (one piece for the two cells between S and E)
// says so: undo and restart are no way out there.
TEST_F(HintControllerTest, ALevelThatCannotBeWonFromItsStartSaysSoWithoutOfferingUndo) {
  Start(PlayerProfile::kHintCost + 20, false, false);
  ASSERT_TRUE(hint->RequestHint());
  Answer();
  EXPECT_FALSE(hint->Shown());
  ASSERT_TRUE(message().IsVisible());
  EXPECT_EQ(message().Title(), "Cannot be won");
  EXPECT_FALSE(message().OffersWayOut());
  EXPECT_EQ(Gold(), PlayerProfile::kHintCost + 20);
}

TEST_F(HintControllerTest, AChangeOfTheBoardAbandonsTheSearch) {
  Start(PlayerProfile::kHintCost + 20);
  ASSERT_TRUE(hint->RequestHint());
  rig.gc->ApplyMove({{1, 1}, {1, 0}});
  EXPECT_FALSE(hint->Searching());
  Answer();
  EXPECT_FALSE(hint->Shown());
  EXPECT_EQ(Gold(), PlayerProfile::kHintCost + 20);
}

TEST_F(HintControllerTest, TheFirstTimeLevelOneShowsItsHintForNothingUntilTheFirstMove) {
  Start(0, true);
  Answer();
  ASSERT_TRUE(hint->Shown());
  EXPECT_TRUE(hint->ShowsFirstHint());
  EXPECT_TRUE(hint->caption->activeSelf());
  EXPECT_EQ(Gold(), 0);
  // An undo or another level start is not the first move: a new level start shows it again.
  rig.gc->RestartGame();
  Answer();
  ASSERT_TRUE(hint->ShowsFirstHint());
  rig.gc->ApplyMove(*hint->Shown());
  EXPECT_FALSE(hint->Shown());
  EXPECT_FALSE(hint->caption->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("first_hint", 0), 1);
  rig.gc->RestartGame();
  Answer();
  EXPECT_FALSE(hint->Shown()) << "once only";
}

}  // namespace
