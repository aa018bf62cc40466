// SPDX-License-Identifier: MIT
// The level's history in the level controller: moves, undo, redo and restart, what each puts
// on screen, the check they run, and the events they raise.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "board_rig.h"
#include "core/events/event_manager.h"
#include "platform/time.h"
#include "platform/tween.h"

using namespace Engine;
using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;
using Reason = BoardChangedEvent::Reason;

namespace {

// Plays a small level through the level controller and checks that its board value, the gears on
// screen, their links and the raised events stay in step as moves are made, undone, redone and
// restarted. The fixture's Move plays the part of a finger's drop: it changes the board, runs the
// check, then steps frames so the playback can follow. Undo, redo and restart are called on the
// controller directly, since they have to run that check themselves. Two helpers compare the scene
// and the links with the tiles, and a recorder collects events for as long as it lives.
constexpr float kDt = 1.0f / 60;

// Row 0: S . . E; row 1: . F L F with a Locked tile at (2, 1). F next to S turns; on the Locked
// tile it is trapped for good; S F F E in row 0 wins.
std::shared_ptr<LevelData> TrapLevel() {
  auto l = BoardRig::Level(4, 2, {{0, 0, GearType::Start}, {3, 0, GearType::End}, {1, 1, GearType::FourDir}, {3, 1, GearType::FourDir}});
  l->Tiles(2, 1) = TileType::Locked;
  return l;
}

// Records every announcement of the board and of a win, in order.
struct Announcements {
  std::vector<std::string> seen;
  void OnBoard(const BoardChangedEvent& e) {
    // Indexed by the reason's value, so the names must stand in the order of the enum's values.
    static const char* names[] = {"LevelStart", "Move", "Undo", "Redo", "Restart"};
    seen.push_back(names[static_cast<int>(e.reason)]);
  }
  void OnWon(const LevelWonEvent& e) { seen.push_back("Won after " + std::to_string(e.moves)); }
  Announcements() {
    // The delegates hold this object's address, so a recorder has to stay where it was built.
    // Whatever was raised before this point, such as the level start in SetUp, is not in the list.
    EventManager::Instance().AddListener(EventDelegate<BoardChangedEvent>(this, &Announcements::OnBoard));
    EventManager::Instance().AddListener(EventDelegate<LevelWonEvent>(this, &Announcements::OnWon));
  }
  ~Announcements() {
    // A delegate built anew from the same object and method finds the one added above. Left
    // registered, it would call into a destroyed recorder in later tests.
    EventManager::Instance().RemoveListener(EventDelegate<BoardChangedEvent>(this, &Announcements::OnBoard));
    EventManager::Instance().RemoveListener(EventDelegate<LevelWonEvent>(this, &Announcements::OnWon));
  }
};

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old scene and clock go first, so that the new rig's objects are not mixed with what an
    // earlier test left.
    Scene::Clear();
    Time::Reset();
    rig = BoardRig();
    rig.Build(TrapLevel());
  }
  void TearDown() override { Scene::Clear(); }

  static void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame::Run(kDt);
  }
  // Returns whether the move was accepted. The check and the two frames run after a refused move
  // too, as they do when a finger's drop is refused.
  bool Move(int fx, int fy, int tx, int ty) {
    const bool moved = rig.gc->ApplyMove({{fx, fy}, {tx, ty}});
    rig.gc->DoCheckRotateGear();
    Run(2);
    return moved;
  }
  GearType PieceAt(int x, int y) const { return rig.gc->CurrentBoard().Piece({x, y}); }

  // Every tile holds the gear of the board's cell, that gear stands on it and at its position.
  ::testing::AssertionResult SceneMatchesBoard() const {
    const GameController& gc = *rig.gc;
    const Rules::Board& b = gc.CurrentBoard();
    for (int x = 0; x < b.width(); ++x)
      for (int y = 0; y < b.height(); ++y) {
        const Tile* t = gc.Grid(x, y).get();
        const Gear* g = t->curGear.get();
        const GearType want = b.Piece({x, y});
        // A tile without a gear counts as None, so a gear left behind on an empty cell fails here
        // as well as a missing one.
        if ((g ? g->gearType : GearType::None) != want) return ::testing::AssertionFailure() << "cell " << x << ", " << y;
        // The tolerance covers float rounding only. Some tests ask this straight after an undo,
        // with no frame run, so a gear must be put on its tile at once and not slide there.
        if (g && (g->CurTile.get() != t || (g->transform()->position() - t->transform()->position()).Length() > 1e-5f))
          return ::testing::AssertionFailure() << "gear of cell " << x << ", " << y << " stands elsewhere";
      }
    return ::testing::AssertionSuccess();
  }

  // Every gear's links, as the check left them, are those Gear::UpdateConnection finds from the
  // tiles as they stand (which it then leaves in place).
  ::testing::AssertionResult LinksMatchTiles() const {
    for (const auto& ref : rig.gc->gearList) {
      Gear* g = ref.get();
      std::vector<std::pair<Direction, const Gear*>> shown, found;
      // Copied before UpdateConnection, which rewrites this same dictionary; read afterwards, the
      // comparison would hold whatever the check had done.
      for (const auto& [d, other] : g->connectedGearDict) shown.emplace_back(d, other.get());
      g->UpdateConnection();
      for (const auto& [d, other] : g->connectedGearDict) found.emplace_back(d, other.get());
      if (shown != found) {
        const Engine::Vec2i c = g->CurTile->GridCoord();
        return ::testing::AssertionFailure() << "links of the gear at " << c.x << ", " << c.y;
      }
    }
    return ::testing::AssertionSuccess();
  }

  BoardRig rig;
};

TEST_F(HistoryTest, UndoTakesAPieceBackOffALockedTileAndRedoPutsItThereAgain) {
  GameController& gc = *rig.gc;
  // A copy by value, because the controller's own board changes with the moves below.
  const Rules::Board start = gc.CurrentBoard();
  EXPECT_FALSE(gc.CanUndo());
  EXPECT_FALSE(gc.CanRestart());
  ASSERT_TRUE(Move(1, 1, 2, 1));
  EXPECT_FALSE(Rules::CanLift(gc.CurrentBoard(), {2, 1})) << "trapped on the Locked tile";
  EXPECT_EQ(gc.Moves(), 1);
  EXPECT_EQ(gc.HistoryDepth(), 1);
  const Rules::Board trapped = gc.CurrentBoard();

  ASSERT_TRUE(gc.Undo());
  EXPECT_EQ(gc.CurrentBoard(), start);
  EXPECT_TRUE(SceneMatchesBoard());
  EXPECT_EQ(gc.Moves(), 0);
  EXPECT_EQ(gc.HistoryDepth(), 0);
  EXPECT_EQ(gc.RedoDepth(), 1);
  // Back at the first board there is nothing left to take back, so the call is refused.
  EXPECT_FALSE(gc.Undo());

  ASSERT_TRUE(gc.Redo());
  EXPECT_EQ(gc.CurrentBoard(), trapped);
  EXPECT_TRUE(SceneMatchesBoard());
  EXPECT_EQ(gc.Moves(), 1);
  EXPECT_FALSE(gc.Redo());
}

TEST_F(HistoryTest, UndoAndRedoRunTheCheckAndItsPlaybackAsADropDoes) {
  GameController& gc = *rig.gc;
  ASSERT_TRUE(Move(1, 1, 1, 0));  // next to the Start: it turns
  Gear* moved = rig.At(1, 0);
  ASSERT_TRUE(moved->IsConnectedToSource());
  // The links are there as soon as the check has run; the turning state comes with the frames
  // after it.
  Run(10);
  EXPECT_EQ(moved->gearState(), GearState::Rotate);

  ASSERT_TRUE(gc.Undo());
  // Compares pointers: an undo of one move carries the existing gear back instead of making
  // another.
  EXPECT_EQ(rig.At(1, 1), moved) << "the same gear goes back";
  EXPECT_FALSE(moved->IsConnectedToSource()) << "the check ran on the board of before";
  Run(2);
  EXPECT_EQ(moved->gearState(), GearState::Idle);
  EXPECT_FALSE(Tweens::IsTweening(moved->GearTrans()[0].get()));

  ASSERT_TRUE(gc.Redo());
  EXPECT_TRUE(moved->IsConnectedToSource());
  Run(2);
  EXPECT_EQ(moved->gearState(), GearState::Rotate);
}

TEST_F(HistoryTest, ANewMoveAfterAnUndoDropsTheBoardsAheadAndARefusedDropIsNoMove) {
  GameController& gc = *rig.gc;
  ASSERT_TRUE(Move(1, 1, 1, 0));
  ASSERT_TRUE(Move(3, 1, 2, 1));
  EXPECT_EQ(gc.Moves(), 2);
  ASSERT_TRUE(gc.Undo());
  ASSERT_EQ(gc.RedoDepth(), 1);
  // Refused: onto an occupied tile, off the board, a Start.
  EXPECT_FALSE(Move(3, 1, 3, 0));
  EXPECT_FALSE(Move(3, 1, 9, 9));
  EXPECT_FALSE(Move(0, 0, 0, 1));
  EXPECT_EQ(gc.RedoDepth(), 1);
  EXPECT_EQ(gc.Moves(), 1);
  // Cell (1, 1) is free since the first move, so this drop is accepted. It takes the place of the
  // undone move: one move kept plus this one makes two, and the redo list is emptied.
  ASSERT_TRUE(Move(3, 1, 1, 1));
  EXPECT_EQ(gc.RedoDepth(), 0);
  EXPECT_EQ(gc.Moves(), 2);
  EXPECT_EQ(gc.HistoryDepth(), 2);
}

TEST_F(HistoryTest, EveryCheckLinksTheGearsWhereTheyNowStand) {
  GameController& gc = *rig.gc;
  EXPECT_TRUE(LinksMatchTiles());
  const auto linkedTo = [this](int x, int y, Direction d) { return rig.At(x, y)->connectedGearDict.At(d).get(); };
  ASSERT_TRUE(Move(1, 1, 1, 0));  // beside the Start
  EXPECT_TRUE(LinksMatchTiles());
  EXPECT_EQ(linkedTo(0, 0, Direction::Right), rig.At(1, 0));
  EXPECT_EQ(linkedTo(1, 0, Direction::Left), rig.At(0, 0));
  // The gear came from (1, 1), the cell below, which is now empty; a link downwards would be a
  // stale one.
  EXPECT_EQ(linkedTo(1, 0, Direction::Down), nullptr);
  struct Step {
    const char* name;
    std::function<bool()> take;
  };
  // The order matters, as a step starts from the board the one before it left: two moves made,
  // both undone, both redone, then a restart and its undo. A step returns whether it was accepted.
  const Step steps[] = {
      {"a move onto the Locked tile", [this] { return Move(3, 1, 2, 1); }},
      {"undo", [&gc] { return gc.Undo(); }},
      {"undo to the first board", [&gc] { return gc.Undo(); }},
      {"redo", [&gc] { return gc.Redo(); }},
      {"redo again", [&gc] { return gc.Redo(); }},
      {"restart (two pieces differ: built again)", [&gc] { return gc.Restart(); }},
      {"undo of the restart (built again)", [&gc] { return gc.Undo(); }},
      {"level restart", [&gc] {
         gc.RestartGame();
         return true;
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.take());
    // Undo, redo and the restarts run no frames of their own here, unlike Move.
    Run(2);
    EXPECT_TRUE(SceneMatchesBoard());
    EXPECT_TRUE(LinksMatchTiles());
  }
}

TEST_F(HistoryTest, RestartPutsTheFirstBoardBackAndIsItselfUndone) {
  GameController& gc = *rig.gc;
  ASSERT_TRUE(Move(1, 1, 2, 1));
  ASSERT_TRUE(Move(3, 1, 1, 0));
  const Rules::Board before = gc.CurrentBoard();
  ASSERT_TRUE(gc.CanRestart());
  ASSERT_TRUE(gc.Restart());
  EXPECT_EQ(gc.CurrentBoard(), gc.FirstBoard());
  EXPECT_TRUE(SceneMatchesBoard());
  EXPECT_EQ(gc.Moves(), 0);
  // The restart is an entry of its own on top of the two moves, hence 3, while the move count
  // falls to 0. Depth and move count are therefore not interchangeable.
  EXPECT_EQ(gc.HistoryDepth(), 3);
  EXPECT_FALSE(gc.CanRestart()) << "the first board already";
  EXPECT_FALSE(gc.Restart());
  // Two pieces differ from the board of before: it is built again, and undone it comes back.
  ASSERT_TRUE(gc.Undo());
  EXPECT_EQ(gc.CurrentBoard(), before);
  EXPECT_TRUE(SceneMatchesBoard());
  // The undo brings back the move count of that board too, not just its pieces.
  EXPECT_EQ(gc.Moves(), 2);
  EXPECT_TRUE(rig.At(1, 0)->IsConnectedToSource());
}

TEST_F(HistoryTest, ALevelStartClearsTheHistoryAndAWinClosesIt) {
  GameController& gc = *rig.gc;
  ASSERT_TRUE(Move(1, 1, 1, 0));
  // Unlike Restart, which can be undone, RestartGame begins the level anew and leaves no entry
  // behind.
  gc.RestartGame();
  EXPECT_EQ(gc.HistoryDepth(), 0);
  EXPECT_EQ(gc.RedoDepth(), 0);
  EXPECT_EQ(gc.Moves(), 0);
  EXPECT_FALSE(gc.CanUndo());

  ASSERT_TRUE(Move(1, 1, 1, 0));
  // At (2, 0) the gear touches the End but not the Start, so the level is not yet won; the next
  // piece, at (1, 0), closes the row.
  ASSERT_TRUE(Move(1, 0, 2, 0));
  ASSERT_TRUE(Move(3, 1, 1, 0));  // S F F E
  ASSERT_EQ(gc.battleState, BattleState::GameOver);
  EXPECT_EQ(gc.Moves(), 3);
  EXPECT_FALSE(gc.CanUndo());
  // After the win both calls must be refused and leave the state at GameOver.
  EXPECT_FALSE(gc.Undo());
  EXPECT_FALSE(gc.Restart());
  EXPECT_EQ(gc.battleState, BattleState::GameOver);
}

TEST_F(HistoryTest, EveryChangeOfTheBoardIsAnnouncedBeforeItsCheck) {
  GameController& gc = *rig.gc;
  Announcements a;
  ASSERT_TRUE(Move(1, 1, 1, 0));
  // Refused, as the Start stands on (0, 0); it adds nothing to the expected list.
  EXPECT_FALSE(Move(1, 0, 0, 0));
  gc.Undo();
  gc.Redo();
  gc.Restart();
  gc.RestartGame();
  ASSERT_TRUE(Move(1, 1, 1, 0));
  ASSERT_TRUE(Move(1, 0, 2, 0));
  ASSERT_TRUE(Move(3, 1, 1, 0));
  // The win comes after the third move's own entry, which shows the board is announced before the
  // check that finds the win. It counts 3 because RestartGame set the count back to 0, so the
  // earlier move is not included.
  EXPECT_EQ(a.seen, (std::vector<std::string>{"Move", "Undo", "Redo", "Restart", "LevelStart", "Move", "Move", "Move", "Won after 3"}));

  // A level won at its start: announced as started, then won.
  a.seen.clear();
  // With a Start and no End, this level counts as won by the check at its start, so no move is
  // needed and the count is 0.
  rig.Build(BoardRig::Level(2, 1, {{0, 0, GearType::Start}}));
  EXPECT_EQ(a.seen, (std::vector<std::string>{"LevelStart", "Won after 0"}));
}

}  // namespace
