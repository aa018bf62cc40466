// SPDX-License-Identifier: MIT
// Touch input on the real game scene: fingers injected at tile centres on screen, frames stepped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "puzzle/game_settings.h"
#include "puzzle/sprite_collection.h"
#include "recording_audio.h"
#include "platform/android_bridge.h"
#include "shell/input_controller.h"
#include "shell/sound_controller.h"

namespace {

constexpr int S = 1, E = 2, F = 3, L = 1;
constexpr float kDt = 1.0f / 60.0f;

class InputControllerTest : public BoardFixture {
 protected:
  RecordingAudio audio;
  GameController* gc = nullptr;

  void SetUp() override {
    BoardFixture::SetUp();
    Engine::Touch::Reset();
  }
  void TearDown() override {
    BoardFixture::TearDown();
    Engine::Touch::Reset();
  }

  void Start(const std::string& level) {
    gc = Play(level);
    audio.shots.clear();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame::Run(kDt);
  }
  static Engine::Vec3 ScreenOf(const Engine::Vec3& world) { return Engine::Camera::main()->WorldToScreenPoint(world); }
  Engine::Vec3 TileScreen(int x, int y) const { return ScreenOf(gc->CellPosition(x, y)); }

  void Down(int x, int y) {
    const Engine::Vec3 p = TileScreen(x, y);
    Engine::Touch::InjectDown(p.x, p.y);
    Frames(1);
  }
  static void MoveTo(const Engine::Vec3& screen) {
    Engine::Touch::InjectMove(screen.x, screen.y);
    Frames(1);
  }
  static void UpAt(const Engine::Vec3& screen) {
    Engine::Touch::InjectUp(screen.x, screen.y);
    Frames(1);
  }

  static bool GlowsShown(const Gear* g) {
    for (const auto& glow : g->glows)
      if (!glow->gameObject()->activeSelf()) return false;
    return !g->glows.empty();
  }
  static bool GlowsHidden(const Gear* g) {
    for (const auto& glow : g->glows)
      if (glow->gameObject()->activeSelf()) return false;
    return true;
  }
  static Engine::ColorRGBA Face(const Tile* t) { return t->renderer->material()->color; }
  static Engine::ColorRGBA PickupColor() { return GameManager::Instance()->SpriteCollection->pickupBgColor; }
  static bool SameColor(const Engine::ColorRGBA& a, const Engine::ColorRGBA& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f && std::abs(a.a - b.a) < 1e-3f;
  }
  static bool Turning(const Gear* g) {
    for (const auto& w : g->gearTrans)
      if (!Engine::Tweens::IsTweening(w.get())) return false;
    return g->gearState() == GearState::Rotate;
  }
  InputController* input() const { return InputController::Instance(); }
  // The level controller's board value shows what the tiles hold, cell for cell.
  void ExpectBoardInStepWithTheTiles() const {
    const Rules::Board& b = gc->CurrentBoard();
    ASSERT_EQ(b.width(), gc->gridSize().x);
    ASSERT_EQ(b.height(), gc->gridSize().y);
    for (int x = 0; x < b.width(); ++x)
      for (int y = 0; y < b.height(); ++y) {
        const Tile* t = gc->Grid(x, y).get();
        const Gear* g = t->curGear.get();
        EXPECT_EQ(b.Piece({x, y}), g ? g->gearType : GearType::None) << x << ", " << y;
        EXPECT_EQ(b.Tile({x, y}), t->tileType) << x << ", " << y;
        if (g) {
          EXPECT_EQ(g->CurTile.get(), t) << x << ", " << y;
        }
      }
  }
};

// The shipped templates carry glows; the tests below rely on seeing them.
TEST_F(InputControllerTest, ShippedGearsHaveGlowsHiddenAtRest) {
  Start(LevelJson(2, 1, {{S}, {F}}));
  Gear* g = GearAt(gc, 1, 0);
  ASSERT_FALSE(g->glows.empty());
  EXPECT_TRUE(GlowsHidden(g));
}

struct IgnoredTouch {
  const char* name;
  int x, y;
  bool gameOver;
  bool fixed;  // a piece that cannot be moved: it answers with a nudge and a click
};

class InputIgnoredTouchTest : public InputControllerTest, public ::testing::WithParamInterface<IgnoredTouch> {};

// Row 0: Start, FourDir on a Locked tile, an empty tile, End; row 1: a movable FourDir at (2, 1).
// Not won: the End is not driven.
TEST_P(InputIgnoredTouchTest, TouchLiftsNothing) {
  const IgnoredTouch& c = GetParam();
  Start(LevelJson(4, 2, {{S, 0}, {F, 0}, {0, F}, {E, 0}}, {{0, 0}, {L, 0}, {0, 0}, {0, 0}}));
  ASSERT_EQ(gc->battleState, BattleState::WaitForInput);
  if (c.gameOver) gc->battleState = BattleState::GameOver;
  Tile* tile = gc->Grid(c.x, c.y).get();
  const Engine::ColorRGBA before = Face(tile);
  Down(c.x, c.y);
  Gear* g = tile->curGear.get();
  if (c.fixed) {
    EXPECT_EQ(audio.OneShots(), std::vector<std::string>{"click"});
    Frames(8);
    EXPECT_NE(g->transform()->localRotation(), Engine::Quat{}) << "it shakes";
  }
  Frames(30);
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(input()->SelectedGear(), nullptr);
  if (!c.fixed) {
    EXPECT_TRUE(audio.shots.empty());
  }
  EXPECT_TRUE(SameColor(Face(tile), before));
  if (g) {
    EXPECT_TRUE(GlowsHidden(g));
    EXPECT_EQ(g->transform()->localRotation(), Engine::Quat{}) << "and comes to rest";
  }
  // The finger going up afterwards drops nothing and runs no check: no place sound.
  audio.shots.clear();
  UpAt(TileScreen(0, 1));
  EXPECT_TRUE(audio.shots.empty());
}

INSTANTIATE_TEST_SUITE_P(Touches, InputIgnoredTouchTest,
                         ::testing::Values(IgnoredTouch{"StartGear", 0, 0, false, true}, IgnoredTouch{"EndGear", 3, 0, false, true},
                                           IgnoredTouch{"GearOnLockedTile", 1, 0, false, true},
                                           IgnoredTouch{"EmptyTile", 0, 1, false, false},
                                           IgnoredTouch{"MovableGearWhenGameOver", 2, 1, true, false}),
                         [](const ::testing::TestParamInfo<IgnoredTouch>& i) { return std::string(i.param.name); });

// Start (0,0) drives FourDir (1,0), which drives FourDir (2,0); the End (3,1) stands apart.
TEST_F(InputControllerTest, LiftPlaysTakeOffShowsGlowsTintsTheTileAndStopsOnlyTheLiftedGear) {
  Start(LevelJson(4, 2, {{S, 0}, {F, 0}, {F, 0}, {0, E}}));
  Gear* lifted = GearAt(gc, 1, 0);
  Gear* driven = GearAt(gc, 2, 0);
  ASSERT_TRUE(Turning(lifted));
  ASSERT_TRUE(Turning(driven));

  Down(1, 0);
  EXPECT_TRUE(input()->IsDragging());
  EXPECT_EQ(input()->SelectedGear(), lifted);
  ASSERT_EQ(audio.shots.size(), 1u);
  EXPECT_EQ(audio.shots[0].clip, "take_off");
  EXPECT_FLOAT_EQ(audio.shots[0].volumeScale, 1.0f);
  EXPECT_TRUE(GlowsShown(lifted));
  EXPECT_EQ(lifted->gearState(), GearState::Idle);
  EXPECT_FALSE(lifted->IsConnectedToSource());
  for (const auto& w : lifted->gearTrans) EXPECT_FALSE(Engine::Tweens::IsTweening(w.get()));

  Frames(30);
  EXPECT_TRUE(SameColor(Face(gc->Grid(1, 0).get()), PickupColor()));
  // Nothing else was looked at again: the gear it drove turns on until the drop.
  EXPECT_TRUE(Turning(driven));
  // The bookkeeping still has the gear on its tile.
  EXPECT_EQ(gc->Grid(1, 0)->curGear.get(), lifted);
  EXPECT_EQ(lifted->CurTile.get(), gc->Grid(1, 0).get());
}

TEST_F(InputControllerTest, HeldGearFloatsAThirdOfAUnitOffTheDragSurfaceTowardsTheCamera) {
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}));
  Gear* g = GearAt(gc, 1, 1);
  Down(1, 1);
  Engine::Camera* cam = Engine::Camera::main();
  const Engine::Vec3 camPos = cam->transform()->position();
  for (Engine::Vec3 world : {Engine::Vec3{0.3f, 0.2f, 0}, Engine::Vec3{-1.7f, 2.5f, 0}}) {
    const Engine::Vec3 screen = ScreenOf(world);
    MoveTo(screen);
    // The ray through the finger meets the surface's front face; the gear sits 1/3 unit from
    // there on the line to the camera.
    const Engine::Ray ray = cam->ScreenPointToRay(screen);
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast(ray, 100.0f, 1 << 1, hit));
    // The surface's front face is the board's plane; the gear floats in front of the board.
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-4f);
    const Engine::Vec3 expected = hit.point + (camPos - hit.point).Normalized() / 3.0f;
    const Engine::Vec3 at = g->transform()->position();
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_NEAR((at - hit.point).Length(), 1.0f / 3.0f, 1e-3f);
    EXPECT_LT(at.z, -0.3f);
  }
  // Far off the drag surface the gear stays where it was last.
  const Engine::Vec3 last = g->transform()->position();
  MoveTo({-20000.0f, -20000.0f, 0});
  const Engine::Vec3 now = g->transform()->position();
  EXPECT_FLOAT_EQ(now.x, last.x);
  EXPECT_FLOAT_EQ(now.y, last.y);
  EXPECT_FLOAT_EQ(now.z, last.z);
}

// Shipped level 001's layout: the FourDir joins Start and End from (1,0).
TEST_F(InputControllerTest, DropOnAnEmptyTileMovesTheGearAndRunsTheCheck) {
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}));
  Gear* g = GearAt(gc, 1, 1);
  Tile* from = gc->Grid(1, 1).get();
  Tile* to = gc->Grid(1, 0).get();
  Down(1, 1);
  MoveTo(TileScreen(1, 0));
  audio.shots.clear();
  UpAt(TileScreen(1, 0));
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(input()->SelectedGear(), nullptr);
  EXPECT_EQ(from->curGear.get(), nullptr);
  EXPECT_EQ(to->curGear.get(), g);
  EXPECT_EQ(g->CurTile.get(), to);
  ExpectBoardInStepWithTheTiles();
  const Engine::Vec3 at = g->transform()->position(), want = to->transform()->position();
  EXPECT_FLOAT_EQ(at.x, want.x);
  EXPECT_FLOAT_EQ(at.y, want.y);
  EXPECT_FLOAT_EQ(at.z, want.z);
  EXPECT_TRUE(GlowsHidden(g));
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"place"}));
  // The check ran: the gear links Start to End, the level is won.
  EXPECT_TRUE(g->IsConnectedToSource());
  EXPECT_EQ(gc->battleState, BattleState::GameOver);
  Frames(30);
  EXPECT_TRUE(SameColor(Face(from), Engine::ColorRGBA::White()));
  EXPECT_TRUE(Turning(GearAt(gc, 2, 0)));
}

struct RefusedDrop {
  const char* name;
  // Where the finger is lifted, in cells (may lie off the board).
  int x, y;
};

class InputRefusedDropTest : public InputControllerTest, public ::testing::WithParamInterface<RefusedDrop> {};

// Start (0,0) drives FourDir (1,0); the End (2,1) stands apart.
TEST_P(InputRefusedDropTest, GearGoesHomeWithTheFullDropSequence) {
  const RefusedDrop& c = GetParam();
  Start(LevelJson(3, 2, {{S, 0}, {F, 0}, {0, E}}));
  Gear* g = GearAt(gc, 1, 0);
  Tile* home = gc->Grid(1, 0).get();
  const Engine::Vec3 homePos = home->transform()->position();
  Down(1, 0);
  ASSERT_EQ(g->gearState(), GearState::Idle);
  Frames(30);
  ASSERT_TRUE(SameColor(Face(home), PickupColor()));
  const Engine::Vec3 lift = ScreenOf(gc->CellPosition(c.x, c.y));
  MoveTo(lift);
  // Held, the gear is off its tile (above it, at least).
  ASSERT_GT((g->transform()->position() - homePos).Length(), 0.1f);
  audio.shots.clear();
  UpAt(lift);
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(home->curGear.get(), g);
  EXPECT_EQ(g->CurTile.get(), home);
  EXPECT_EQ(gc->Grid(2, 1)->curGear->gearType, GearType::End);
  ExpectBoardInStepWithTheTiles();
  const Engine::Vec3 at = g->transform()->position();
  EXPECT_FLOAT_EQ(at.x, homePos.x);
  EXPECT_FLOAT_EQ(at.y, homePos.y);
  EXPECT_FLOAT_EQ(at.z, homePos.z);
  EXPECT_TRUE(GlowsHidden(g));
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"place"}));
  // The check ran again: the gear is driven once more and turns after the frame.
  EXPECT_TRUE(g->IsConnectedToSource());
  Frames(30);
  EXPECT_TRUE(Turning(g));
  EXPECT_TRUE(SameColor(Face(home), Engine::ColorRGBA::White()));
  EXPECT_EQ(gc->battleState, BattleState::WaitForInput);
}

INSTANTIATE_TEST_SUITE_P(Drops, InputRefusedDropTest,
                         ::testing::Values(RefusedDrop{"OnOccupiedTile", 2, 1}, RefusedDrop{"OnItsOwnTile", 1, 0},
                                           RefusedDrop{"OffTheBoard", 6, -2}),
                         [](const ::testing::TestParamInfo<RefusedDrop>& i) { return std::string(i.param.name); });

TEST_F(InputControllerTest, EmptyLockedTileAcceptsADropAndTheGearIsFixedThere) {
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {0, E}}, {{0, 0}, {L, 0}, {0, 0}}));
  Gear* g = GearAt(gc, 1, 1);
  Down(1, 1);
  MoveTo(TileScreen(1, 0));
  UpAt(TileScreen(1, 0));
  EXPECT_EQ(gc->Grid(1, 0)->curGear.get(), g);
  EXPECT_EQ(gc->Grid(1, 1)->curGear.get(), nullptr);
  EXPECT_EQ(g->CurTile.get(), gc->Grid(1, 0).get());
  ExpectBoardInStepWithTheTiles();
  // Standing on a Locked tile it can no longer be lifted: a touch only clicks.
  audio.shots.clear();
  Down(1, 0);
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(audio.OneShots(), std::vector<std::string>{"click"});
}

// The main panel's level buttons rebuild the board whatever the finger does. A gear lifted from
// the old board and not reused by the new one is back in its pool: its release over an empty
// tile of the new board puts nothing there and takes nothing away.
TEST_F(InputControllerTest, AGearLiftedBeforeTheBoardWasRebuiltIsNotDroppedOnTheNewBoard) {
  // Level 1: Start, FourDir below an empty tile, End. Level 2: no FourDir at all.
  gc = Play({LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}), LevelJson(3, 2, {{S, 0}, {4, 0}, {E, 0}})});
  audio.shots.clear();
  Gear* held = GearAt(gc, 1, 1);
  Down(1, 1);
  ASSERT_EQ(input()->SelectedGear(), held);
  GameManager::Instance()->NextLevel();
  gc->RestartGame();
  ASSERT_EQ(GearAt(gc, 1, 0)->gearType, GearType::StraightV);
  ASSERT_FALSE(held->gameObject()->activeSelf()) << "the lifted gear is back in its pool";
  MoveTo(TileScreen(1, 1));
  UpAt(TileScreen(1, 1));
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(gc->Grid(1, 1)->curGear.get(), nullptr);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_NE(gc->Grid(x, y)->curGear.get(), held);
  ExpectBoardInStepWithTheTiles();
  // Still a drop: the check ran and the place sound played.
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"take_off", "place"}));
}

TEST_F(InputControllerTest, DestroyedControllerNoLongerHearsFingers) {
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}));
  Engine::DestroyImmediate(input()->gameObject());
  Down(1, 1);
  Frames(2);
  EXPECT_TRUE(audio.shots.empty());
}

TEST_F(InputControllerTest, WithReducedMotionAFixedPieceOnlyClicks) {
  GameSettings::ReducedMotion(true);
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}));
  Down(0, 0);
  EXPECT_EQ(audio.OneShots(), std::vector<std::string>{"click"});
  for (int f = 0; f < 20; ++f) {
    Frames(1);
    EXPECT_EQ(GearAt(gc, 0, 0)->transform()->localRotation(), Engine::Quat{}) << f;
  }
}

// Row 0: Start, FourDir A, empty; row 1: empty, FourDir B, empty; the End (3, 1) apart.
TEST_F(InputControllerTest, ASecondFingerIsIgnoredWhileAGearIsHeldAndTheFirstOneDropsIt) {
  Start(LevelJson(4, 2, {{S, 0}, {F, F}, {0, 0}, {0, E}}));
  Gear* a = GearAt(gc, 1, 0);
  Gear* b = GearAt(gc, 1, 1);
  const Engine::Vec3 pa = TileScreen(1, 0), pb = TileScreen(1, 1), empty = TileScreen(2, 0), other = TileScreen(2, 1);
  Engine::Touch::InjectDown(pa.x, pa.y, 0);
  Frames(1);
  ASSERT_EQ(input()->SelectedGear(), a);
  // The second finger touches B, moves and is lifted over an empty tile: nothing of it counts.
  Engine::Touch::InjectDown(pb.x, pb.y, 1);
  Frames(1);
  EXPECT_EQ(input()->SelectedGear(), a);
  EXPECT_TRUE(GlowsHidden(b));
  const Engine::Vec3 held = a->transform()->position();
  Engine::Touch::InjectMove(other.x, other.y, 1);
  Frames(2);
  EXPECT_EQ(a->transform()->position(), held) << "the held gear follows its own finger only";
  Engine::Touch::InjectUp(other.x, other.y, 1);
  Frames(1);
  EXPECT_TRUE(input()->IsDragging());
  EXPECT_EQ(gc->Grid(2, 1)->curGear.get(), nullptr);
  EXPECT_EQ(gc->Grid(1, 1)->curGear.get(), b);
  // The first finger carries A on and drops it.
  Engine::Touch::InjectMove(empty.x, empty.y, 0);
  Frames(1);
  Engine::Touch::InjectUp(empty.x, empty.y, 0);
  Frames(1);
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(gc->Grid(2, 0)->curGear.get(), a);
  EXPECT_TRUE(GlowsHidden(a));
  ExpectBoardInStepWithTheTiles();
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"take_off", "place"}));
}

TEST_F(InputControllerTest, APauseWhileAGearIsHeldSendsItHome) {
  Start(LevelJson(3, 2, {{S, 0}, {0, F}, {E, 0}}));
  Gear* g = GearAt(gc, 1, 1);
  Down(1, 1);
  MoveTo(TileScreen(1, 0));
  ASSERT_TRUE(input()->IsDragging());
  Engine::AppEvents::Pause(true);
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(gc->Grid(1, 1)->curGear.get(), g);
  EXPECT_EQ(g->transform()->position(), gc->Grid(1, 1)->transform()->position());
  EXPECT_TRUE(GlowsHidden(g));
  // The finger that comes up after the pause finds nothing held.
  audio.shots.clear();
  UpAt(TileScreen(1, 0));
  EXPECT_EQ(gc->Grid(1, 0)->curGear.get(), nullptr);
  EXPECT_TRUE(audio.shots.empty());
}

// Records the desktop vibrator's rumbles.
class FakeRumble : public Engine::Android::RumbleDevice {
 public:
  void Rumble(std::uint32_t ms) override { rumbles.push_back(static_cast<int>(ms)); }
  void Stop() override {}
  std::vector<int> rumbles;
};

// Row 0: Start, FourDir, an empty tile, Start; row 1: a FourDir under the empty tile, and an
// End apart (so the level is not won at its start).
TEST_F(InputControllerTest, AFixedPieceAndAJammingDropBuzzWhileTheVibrationSwitchIsOn) {
  FakeRumble rumble;
  Engine::Android::SetCurrent(nullptr);
  Engine::Android::SetRumbleDevice(&rumble);
  Start(LevelJson(5, 2, {{S, 0}, {F, 0}, {0, F}, {S, 0}, {0, E}}));
  Down(0, 0);
  UpAt(TileScreen(0, 0));
  EXPECT_EQ(rumble.rumbles, std::vector<int>{30}) << "a touch on a piece that cannot move";
  Down(2, 1);
  MoveTo(TileScreen(2, 0));
  UpAt(TileScreen(2, 0));
  ASSERT_NE(gc->LastJam(), nullptr);
  EXPECT_EQ(rumble.rumbles, (std::vector<int>{30, 80})) << "a drop that jams";
  SoundController::Instance()->SetVibrationOn(false);
  Down(3, 0);
  UpAt(TileScreen(3, 0));
  EXPECT_EQ(rumble.rumbles.size(), 2u) << "switched off: nothing";
  Engine::Android::SetRumbleDevice(nullptr);
}

}  // namespace
