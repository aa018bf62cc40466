// SPDX-License-Identifier: MIT
// What the game shows of the rule beyond colour, on the real game scene with the shipped
// templates: the drop preview of a held gear, the jam explained, and the state cues of the gears
// (a tick on turning rims, a hatched centre on jammed gears, the goal's heart filled while it turns).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "game_controller_test_access.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/shapes.h"
#include "platform/tween.h"
#include "puzzle/game_settings.h"
#include "shell/input_controller.h"

namespace {

constexpr int S = 1, E = 2, F = 3, H = 5;
constexpr float kDt = 1.0f / 60.0f;

// Row 0: Start, an empty tile, FourDir, Start; row 1: the movable FourDir at (1, 1); the End at
// (3, 2). Dropped at (1, 0) the FourDir is driven both ways; at (3, 1) it joins the second Start
// to the End; anywhere else no End turns.
const std::string kPreviewLevel = LevelJson(4, 3, {{S, 0, 0}, {0, F, 0}, {F, 0, 0}, {S, 0, E}});
const char* const kPreviewMarks = "(0,1)none (0,2)none (1,0)jam (1,2)none (2,1)none (2,2)none (3,1)win";

// Row 0: Start, StartghtH, FourDir, FourDir, Start; an End under the StartghtH, which has no
// socket for it. Jammed at the start: the StartghtH is driven clockwise at both sockets, from
// the Start on its left and, through the two FourDirs, from the Start on the right.
const std::string kJamLevel = LevelJson(5, 2, {{S, 0}, {H, E}, {F, 0}, {F, 0}, {S, 0}});

class RuleViewsTest : public BoardFixture {
 protected:
  GameController* gc = nullptr;

  void SetUp() override {
    BoardFixture::SetUp();
    Engine::Touch::Reset();
  }
  void TearDown() override {
    BoardFixture::TearDown();
    Engine::Touch::Reset();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame::Run(kDt);
  }
  Engine::Vec3 TileScreen(int x, int y) const { return Engine::Camera::main()->WorldToScreenPoint(gc->CellPosition(x, y)); }
  void Down(int x, int y) {
    const Engine::Vec3 p = TileScreen(x, y);
    Engine::Touch::InjectDown(p.x, p.y);
    Frames(1);
  }
  void Up(int x, int y) {
    const Engine::Vec3 p = TileScreen(x, y);
    Engine::Touch::InjectMove(p.x, p.y);
    Engine::Touch::InjectUp(p.x, p.y);
    Frames(1);
  }

  static std::string Text(const std::vector<Rules::DropMark>& marks) {
    std::string s;
    for (const Rules::DropMark& m : marks)
      s += (s.empty() ? "" : " ") + ("(" + std::to_string(m.cell.x) + "," + std::to_string(m.cell.y) + ")") + std::string(Rules::ToString(m.result));
    return s;
  }
  static std::string Text(const std::vector<Rules::Cell>& cells) {
    std::string s;
    for (const Rules::Cell& c : cells) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s;
  }
  static Engine::Vec2 Flat(const Engine::Vec3& v) { return {v.x, v.y}; }
  static bool Near(Engine::Vec2 a, Engine::Vec2 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; }
};

// ---------------------------------------------------------------- the drop preview

TEST_F(RuleViewsTest, ALiftShowsWhatADropOnEachEmptyTileWouldDoUntilTheFingerLetsGo) {
  struct Case {
    const char* name;
    int toX, toY;  // where the finger lets go
  };
  // Dropped on a winning tile, back on its own tile, on an occupied one, off the board.
  for (Case c : {Case{"moved", 3, 1}, Case{"own tile", 1, 1}, Case{"occupied", 0, 0}, Case{"off the board", 9, -4}}) {
    SCOPED_TRACE(c.name);
    Engine::Scene::Clear();
    gc = Play(kPreviewLevel);
    DropPreviewMarks* view = gc->dropPreview.get();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Shown());
    Down(1, 1);
    ASSERT_TRUE(gc->DropPreviewShown());
    EXPECT_EQ(Text(gc->DropPreview()), kPreviewMarks);
    // The view shows the same marks on the tiles' centres, the share of goals with them.
    ASSERT_TRUE(view->Shown());
    ASSERT_EQ(view->Marks().size(), gc->DropPreview().size());
    for (std::size_t i = 0; i < view->Marks().size(); ++i) {
      const Rules::DropMark& m = gc->DropPreview()[i];
      EXPECT_TRUE(Near(view->Marks()[i].at, Flat(gc->CellPosition(m.cell.x, m.cell.y)))) << i;
      EXPECT_EQ(view->Marks()[i].result, m.result);
      EXPECT_FLOAT_EQ(view->Marks()[i].share, m.result == Rules::DropResult::Win ? 1.0f : 0.0f);
    }
    // Carried about, the gear keeps its preview: the board has not changed.
    const Engine::Vec3 over = TileScreen(2, 2);
    Engine::Touch::InjectMove(over.x, over.y);
    Frames(5);
    EXPECT_EQ(Text(gc->DropPreview()), kPreviewMarks);
    Up(c.toX, c.toY);
    EXPECT_FALSE(gc->DropPreviewShown());
    EXPECT_TRUE(gc->DropPreview().empty());
    EXPECT_FALSE(view->Shown());
    EXPECT_EQ(gc->battleState, c.toX == 3 ? BattleState::GameOver : BattleState::WaitForInput) << "the preview said so";
  }
}

TEST_F(RuleViewsTest, ThePreviewShowsInTheFirstChapterUntilThePlayerChooses) {
  LevelDatabase chapters;
  chapters.chapters = {{"One", 1, 2}, {"Two", 3, 2}};
  LevelData first, second, outside;
  first.chapter = 0;
  second.chapter = 1;
  const LevelDatabase noChapters;
  const LevelData any;
  struct Case {
    const char* name;
    int stored;  // -1: nothing stored
    const LevelDatabase& db;
    const LevelData& level;
    bool shown;
  };
  const Case cases[] = {
      {"first chapter", -1, chapters, first, true},
      {"second chapter", -1, chapters, second, false},
      {"a level in no chapter of a database that names some", -1, chapters, outside, false},
      {"a database that names none: one chapter", -1, noChapters, any, true},
      {"switched off", 0, chapters, first, false},
      {"switched on", 1, chapters, second, true},
      {"switched off, no chapters", 0, noChapters, any, false},
      {"a stored value that is neither: as if none", 7, chapters, second, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::PlayerPrefs::DeleteKey(GameSettings::DROP_PREVIEW);
    if (c.stored >= 0) Engine::PlayerPrefs::SetInt(GameSettings::DROP_PREVIEW, c.stored);
    EXPECT_EQ(GameSettings::DropPreview(c.db, c.level), c.shown);
  }
  GameSettings::DropPreview(false);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(GameSettings::DROP_PREVIEW, -1), 0);

  // Switched off, a lift computes and shows nothing; switched on again, the next lift does.
  gc = Play(kPreviewLevel);
  Down(1, 1);
  EXPECT_TRUE(InputController::Instance()->IsDragging());
  EXPECT_FALSE(gc->DropPreviewShown());
  EXPECT_TRUE(gc->DropPreview().empty());
  EXPECT_FALSE(gc->dropPreview->Shown());
  Up(1, 1);
  GameSettings::DropPreview(true);
  Down(1, 1);
  EXPECT_EQ(Text(gc->DropPreview()), kPreviewMarks);
}

// ---------------------------------------------------------------- the jam explained

TEST_F(RuleViewsTest, AJamLightsBothChainsFromTheirStartsToTheWheelWhereTheyDisagreeForOneAndAHalfSeconds) {
  gc = Play(kJamLevel);
  const GameController::Jam* jam = gc->LastJam();
  ASSERT_NE(jam, nullptr);
  EXPECT_EQ(jam->gear, (Rules::Cell{1, 0}));
  EXPECT_EQ(jam->firstSocket, Direction::Left);
  EXPECT_EQ(jam->socket, Direction::Right);
  EXPECT_EQ(Text(jam->chains[0]), "(0,0)(1,0)");
  EXPECT_EQ(Text(jam->chains[1]), "(4,0)(3,0)(2,0)(1,0)");
  // The drive from the left turns the StartghtH's left wheel against it and so its right wheel
  // with it, clockwise; the one from the right turns the right wheel counter-clockwise.
  EXPECT_EQ(jam->senses[0], RotateDirection::Clockwise);
  EXPECT_EQ(jam->senses[1], RotateDirection::CounterClockwise);

  // The highlight plays with the check's outcome, at the end of the level start's frame, and
  // runs from wheel to wheel: the first chain into the StartghtH at its left wheel and through
  // to its right wheel, where the other chain arrives.
  JamHighlight* view = gc->jamHighlight.get();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Shown());
  const Gear* straight = GearAt(gc, 1, 0);
  const Engine::Vec2 left = Flat(straight->GetInsideGearTrans(Direction::Left)->position());
  const Engine::Vec2 right = Flat(straight->GetInsideGearTrans(Direction::Right)->position());
  const std::vector<Engine::Vec2>& first = view->Shows().chains[0];
  const std::vector<Engine::Vec2>& other = view->Shows().chains[1];
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(Near(first[0], Flat(gc->CellPosition(0, 0))));
  EXPECT_TRUE(Near(first[1], left));
  EXPECT_TRUE(Near(first[2], right));
  ASSERT_EQ(other.size(), 4u);
  EXPECT_TRUE(Near(other[0], Flat(gc->CellPosition(4, 0))));
  EXPECT_TRUE(Near(other[2], Flat(gc->CellPosition(2, 0))));
  EXPECT_TRUE(Near(other[3], right));
  EXPECT_EQ(view->Shows().senses[0], RotateDirection::Clockwise);
  EXPECT_FLOAT_EQ(view->Shows().wheelRadius, 0.25f) << "the StartghtH's wheels";

  // The stuck gear ringed round its middle, and both stay (until a lift, until a check).
  EXPECT_TRUE(view->RingShown());
  EXPECT_TRUE(Near(view->Shows().stuck, Flat(gc->CellPosition(1, 0))));
  Frames(300);
  EXPECT_TRUE(view->Shown()) << "the chains stay while the player looks";
  EXPECT_TRUE(view->RingShown());
  EXPECT_NE(gc->LastJam(), nullptr) << "the board is still jammed";
}

TEST_F(RuleViewsTest, ALiftHidesTheChainsACheckWithoutAJamTheRingAndARebuildForgetsTheJam) {
  gc = Play(kJamLevel);
  JamHighlight* view = gc->jamHighlight.get();
  ASSERT_TRUE(view->Shown());
  Down(3, 0);
  EXPECT_FALSE(view->Shown()) << "the preview takes over";
  EXPECT_TRUE(view->RingShown()) << "the stuck gear stays marked until the drop";
  EXPECT_NE(gc->LastJam(), nullptr) << "the board has not changed yet";
  // Dropped back home: the same jam, lit again.
  Up(3, 0);
  EXPECT_TRUE(view->Shown());
  // Moved away from the second Start's chain: nothing jams.
  Down(3, 0);
  Up(3, 1);
  EXPECT_EQ(gc->LastJam(), nullptr);
  EXPECT_FALSE(view->Shown());
  EXPECT_FALSE(view->RingShown());
  Down(3, 1);
  Up(3, 0);
  ASSERT_TRUE(view->Shown());
  // Rebuilt, the level jams again; torn down, there is no jam to show.
  gc->RestartGame();
  Frames(1);
  EXPECT_NE(gc->LastJam(), nullptr);
  EXPECT_TRUE(view->Shown());
  GameControllerTestAccess::RemoveAllObject(gc);
  EXPECT_EQ(gc->LastJam(), nullptr);
  EXPECT_FALSE(view->Shown());
}

TEST_F(RuleViewsTest, WithReducedMotionTheJamIsStillExplainedAndNothingShakes) {
  GameSettings::ReducedMotion(true);
  gc = Play(kJamLevel);
  Frames(10);
  EXPECT_TRUE(gc->jamHighlight->Shown());
  for (const auto& g : gc->gearList)
    for (const auto& w : g->GearTrans()) EXPECT_FALSE(Engine::Tweens::IsTweening(w.get())) << ToString(g->gearType);
}

// ---------------------------------------------------------------- state cues

TEST_F(RuleViewsTest, TheWheelsMarkAndTheGoalsHeartFollowTheGearsState) {
  auto marks = [](const Gear* g) {
    std::string s;
    for (const auto& r : g->meshRenderers) {
      const auto* w = dynamic_cast<const Engine::WheelRenderer*>(r.get());
      s += !w ? "?" : w->mark == Engine::WheelMark::RimTick ? "tick" : w->mark == Engine::WheelMark::HatchedCentre ? "hatch" : "none";
    }
    return s;
  };
  auto heartFilled = [](const Gear* g) {
    EXPECT_EQ(g->turnBadges.size(), 1u);
    return !g->turnBadges.empty() && g->turnBadges[0]->filled;
  };
  // Start (0,0), a FourDir below it, the End at (2,0); the FourDir at (3,1), apart, can join
  // the Start and the End.
  gc = Play(LevelJson(4, 2, {{S, F}, {0, 0}, {E, 0}, {0, F}}));
  Frames(1);
  const Gear* start = GearAt(gc, 0, 0);
  const Gear* end = GearAt(gc, 2, 0);
  EXPECT_EQ(marks(start), "tick");
  EXPECT_EQ(marks(GearAt(gc, 0, 1)), "tick");
  EXPECT_EQ(marks(GearAt(gc, 3, 1)), "none");
  EXPECT_EQ(marks(end), "none");
  EXPECT_FALSE(heartFilled(end));
  // Lifted, a turning gear stops and its tick goes; back home it turns again.
  Down(0, 1);
  EXPECT_EQ(marks(GearAt(gc, 0, 1)), "none");
  Up(0, 1);
  EXPECT_EQ(marks(GearAt(gc, 0, 1)), "tick");
  // Joined to the source, the goal turns: its heart fills.
  Down(3, 1);
  Up(1, 0);
  EXPECT_EQ(gc->battleState, BattleState::GameOver);
  EXPECT_EQ(marks(GearAt(gc, 1, 0)), "tick");
  EXPECT_EQ(marks(end), "tick");
  EXPECT_TRUE(heartFilled(end));

  // A jam marks the gears the drives run through, the sources too; the goal off the drives (under
  // the straight, which passes nothing down) stays at rest, its heart not filled.
  Engine::Scene::Clear();
  gc = Play(kJamLevel, 2);
  for (const auto& g : gc->gearList) {
    const std::string want = g->gearType == GearType::StartghtH ? "hatchhatch"
                             : g->gearType == GearType::End   ? "none"
                                                              : "hatch";
    EXPECT_EQ(marks(g.get()), want) << ToString(g->gearType);
  }
  EXPECT_FALSE(heartFilled(GearAt(gc, 1, 1)));
  // Rebuilt, every gear comes back from its pool without a mark until its state is shown.
  gc->RestartGame();
  for (const auto& g : gc->gearList) EXPECT_TRUE(marks(g.get()) == "none" || marks(g.get()) == "nonenone") << ToString(g->gearType);
  Frames(1);
  EXPECT_EQ(marks(GearAt(gc, 1, 0)), "hatchhatch");
}

}  // namespace
