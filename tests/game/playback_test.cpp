// SPDX-License-Identifier: MIT
// The outcome of a rotation check on screen: turning, resting and shaking gears, the level end
// and the win sequence, on small boards built by the real level controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/pool/fast_pool_manager.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "puzzle/gear.h"
#include "puzzle/object_pooler.h"
#include "puzzle/sprite_collection.h"
#include "puzzle/tile.h"
#include "shell/game_manager.h"
#include "shell/music_box.h"
#include "shell/music_box_assets.h"
#include "shell/music_box_scene.h"
#include "game_controller_test_access.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60;

::testing::AssertionResult SameColor(const ColorRGBA& a, const ColorRGBA& b, float tol = 1e-3f) {
  if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol && std::fabs(a.a - b.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not (" << b.r
                                       << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

void Step(int frames = 1) {
  for (int i = 0; i < frames; ++i) Frame::Run(kDt);
}

float WheelZ(const Gear* g, std::size_t i = 0) { return g->GearTrans().at(i)->localEulerAngles().z; }

// A board described as rows of characters: S Start, E End, F FourDir, V StraightV, H StartghtH,
// C Cross_U_R, '.' no gear. Start and End take a socket on every side.
//
// Most tests stand in for the rotation check (Check): they set what a check leaves on the gears
// and start the playback the way the check ends, so that they test the playback alone; the
// level start runs the real check first.
class PlaybackTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cogsong_playback_" + std::to_string(::getpid()));
  std::shared_ptr<SpriteCollection> colors = std::make_shared<SpriteCollection>();
  GameManager* gm = nullptr;
  GameController* gc = nullptr;
  MusicBox* box = nullptr;

  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    std::filesystem::remove_all(dir);
    PlayerPrefs::Open(dir.string());
    colors->idleGearColor = {0.5f, 0.5f, 0.6f, 1};
    colors->rotateGearColor = {1.0f, 0.9f, 0.4f, 1};
    colors->stuckGearColor = {0.9f, 0.2f, 0.2f, 1};
    colors->pickupBgColor = {0.6f, 1.0f, 0.7f, 1};
  }
  void TearDown() override {
    Scene::Clear();
    PlayerPrefs::Reset();
    std::filesystem::remove_all(dir);
  }

  static GameObject* GearTemplate(GearType type, std::vector<Direction> sockets, int wheels) {
    GameObject* root = GameObject::CreateTemplate("Gear_" + std::string(ToString(type)));
    auto* g = root->AddComponent<Gear>();
    g->connectDirections = std::move(sockets);
    for (int i = 0; i < wheels; ++i) {
      GameObject* w = GameObject::CreateTemplate("Wheel" + std::to_string(i));
      w->transform()->SetParent(root->transform(), false);
      g->gearTrans.emplace_back(w->transform());
      g->meshRenderers.emplace_back(w->AddComponent<WheelRenderer>());
    }
    return root;
  }

  std::shared_ptr<ObjectPooler> Pooler() {
    using D = Direction;
    auto p = std::make_shared<ObjectPooler>();
    GameObject* tile = GameObject::CreateTemplate("Tile");
    auto* t = tile->AddComponent<Tile>();
    t->renderer = tile->AddComponent<TileRenderer>();
    p->tileList = {tile, tile};
    p->gearList.assign(11, nullptr);
    const std::vector<D> all{D::Up, D::Right, D::Down, D::Left};
    p->gearList[1] = GearTemplate(GearType::Start, all, 1);
    p->gearList[2] = GearTemplate(GearType::End, all, 1);
    p->gearList[3] = GearTemplate(GearType::FourDir, all, 1);
    p->gearList[4] = GearTemplate(GearType::StraightV, {D::Up, D::Down}, 2);
    p->gearList[5] = GearTemplate(GearType::StartghtH, {D::Left, D::Right}, 2);
    p->gearList[6] = GearTemplate(GearType::Cross_U_R, {D::Up, D::Right}, 2);
    return p;
  }

  static std::shared_ptr<LevelData> Level(const std::vector<std::string>& rows) {
    static const std::map<char, GearType> kinds{{'.', GearType::None},    {'S', GearType::Start},     {'E', GearType::End},
                                                {'F', GearType::FourDir}, {'V', GearType::StraightV}, {'H', GearType::StartghtH},
                                                {'C', GearType::Cross_U_R}};
    auto l = std::make_shared<LevelData>();
    l->size = {static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size())};
    l->OnSizeChanged();
    for (int y = 0; y < l->size.y; ++y)
      for (int x = 0; x < l->size.x; ++x) l->Gears(x, y) = kinds.at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    return l;
  }

  // Builds the scene; its first frame starts the level.
  void Build(const std::vector<std::string>& rows, int fireworks = 3) {
    auto db = std::make_shared<LevelDatabase>();
    db->levels.push_back(Level(rows));
    auto pooler = Pooler();
    FireworksData fw = MusicBoxAssets::LoadDefaultFireworks();
    fw.fireworks.resize(static_cast<std::size_t>(fireworks), fw.fireworks.front());
    Scene::Build([&] {
      GameObject::Create("Pools")->AddComponent<Korvane::Core::Runtime::Pool::FastPoolManager>();
      gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
      gm->levelDatabase = db;
      gm->Pooler = pooler;
      gm->SpriteCollection = colors;
      box = BuildMusicBoxScene(GameObject::Create("Top")->transform());
      GameObject* board = GameObject::Create("Board");
      gc = GameObject::Create("GameController")->AddComponent<GameController>();
      gc->services = gm;
      gc->gridTrans = board->transform();
      gc->musicBox = box;
      gc->fireworkEffs = BuildFireworks(GameObject::Create("Fireworks")->transform(), fw);
    });
  }
  // Builds the scene and runs its first frame, in which the level starts.
  void Play(const std::vector<std::string>& rows, int fireworks = 3) {
    Build(rows, fireworks);
    Step();
  }

  // Leaves on every gear what a rotation check would, given one character per cell as in the
  // board's rows ('c' driven clockwise, 'a' driven counter-clockwise, '.' not driven), then ends
  // like the check: starts the playback and, when nothing is stuck, the level-end test.
  void Check(const std::vector<std::string>& senses, bool stuck = false) {
    for (int x = 0; x < gc->gridSize().x; ++x)
      for (int y = 0; y < gc->gridSize().y; ++y) {
        Gear* g = At(x, y);
        if (!g) continue;
        const char c = senses.at(static_cast<std::size_t>(y)).at(static_cast<std::size_t>(x));
        g->IsConnectedToSource(c != '.');
        const RotateDirection r = c == 'c' ? RotateDirection::Clockwise : c == 'a' ? RotateDirection::CounterClockwise : RotateDirection::None;
        for (Direction d : g->connectDirections) {
          g->rotateDir.Set(d, r);
          g->nearbyRotateDir.Set(d, RotateDirection::None);
        }
      }
    GameControllerTestAccess::CoApplyRotate(gc, stuck);
    if (!stuck) gc->CheckFinishLevel();
  }

  Gear* At(int x, int y) const { return gc->Grid(x, y)->curGear.get(); }

  static ColorRGBA WheelColor(const Gear* g, std::size_t i = 0) { return g->meshRenderers.at(i)->color(); }
};

// ---------------------------------------------------------------- stuck

// Row 0: two sources that drive the middle pair from both sides jam the board; the End below is
// driven too; the gear in the corner is driven by nothing.
const std::vector<std::string> kJammed = {"SFFS", ".E..", "...F"};

TEST_F(PlaybackTest, AJamShakesEveryDrivenGearInTheStuckColourAndLeavesTheUndrivenIdle) {
  LogCapture log;
  Play(kJammed);  // the level start's check finds the jam; its outcome shows at the frame's end
  ASSERT_EQ(gc->gearList.size(), 6u);
  EXPECT_EQ(log.Count("Stuck"), 1);
  EXPECT_TRUE(At(1, 1)->IsConnectedToSource());
  EXPECT_EQ(gc->battleState, BattleState::WaitForInput) << "a jammed board is never won, though its End turns";

  // The gear no drive reaches keeps its idle look: still, in the idle colour, no hatch.
  Gear* corner = At(3, 2);
  ASSERT_FALSE(corner->IsConnectedToSource());
  EXPECT_EQ(corner->gearState(), GearState::Idle);
  const float cornerZ = WheelZ(corner);
  std::vector<float> base;
  std::vector<Gear*> driven;
  for (auto& g : gc->gearList) {
    if (g.get() == corner) continue;
    EXPECT_EQ(g->gearState(), GearState::Stuck) << ToString(g->gearType);
    driven.push_back(g.get());
    base.push_back(WheelZ(g.get()));
  }
  Step(12);  // the 0.2 s fade
  for (Gear* g : driven) EXPECT_TRUE(SameColor(WheelColor(g), colors->stuckGearColor)) << ToString(g->gearType);
  EXPECT_TRUE(SameColor(WheelColor(corner), colors->idleGearColor));
  EXPECT_EQ(WheelZ(corner), cornerZ);

  // Each wheel jolts up to 5 degrees counter-clockwise from where it stood and jumps back.
  auto watch = [&](std::vector<float>& lo, std::vector<float>& hi) {
    lo.assign(base.size(), 1e9f);
    hi.assign(base.size(), -1e9f);
    for (int f = 0; f < 30; ++f) {
      Step();
      for (std::size_t i = 0; i < base.size(); ++i) {
        const float d = DeltaAngle(base[i], WheelZ(driven[i]));
        lo[i] = std::min(lo[i], d);
        hi[i] = std::max(hi[i], d);
      }
    }
  };
  std::vector<float> lo, hi;
  watch(lo, hi);
  for (std::size_t i = 0; i < base.size(); ++i) {
    EXPECT_NEAR(lo[i], 0.0f, 0.01f) << i;
    EXPECT_GT(hi[i], 3.0f) << i;
    EXPECT_LE(hi[i], 5.01f) << i;
  }
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Stuck");
  EXPECT_TRUE(box->stuckParticle->isEmitting());

  // A second check that finds the jam again leaves the running shakes alone: restarting one
  // mid-jolt would move the angle it jumps back to.
  Step(5);
  gc->DoCheckRotateGear();
  watch(lo, hi);
  for (std::size_t i = 0; i < base.size(); ++i) {
    EXPECT_NEAR(lo[i], 0.0f, 0.01f) << i;
    EXPECT_LE(hi[i], 5.01f) << i;
  }
}

TEST_F(PlaybackTest, AShakenGearDrivenAfterTheNextCheckTurnsAndNoLongerShakes) {
  Play(kJammed);
  Step(20);
  Gear* middle = At(1, 0);
  Gear* end = At(1, 1);
  Gear* other = At(2, 0);
  ASSERT_EQ(middle->gearState(), GearState::Stuck);

  // As after the second middle gear was moved away: the jam is gone, it and the corner rest.
  Check({"ca.c", ".a..", "...."});
  EXPECT_EQ(middle->gearState(), GearState::Stuck) << "nothing shows before the end of the frame";
  Step();
  EXPECT_EQ(middle->gearState(), GearState::Rotate);
  EXPECT_EQ(end->gearState(), GearState::Rotate);
  EXPECT_EQ(other->gearState(), GearState::Idle);
  EXPECT_EQ(At(3, 2)->gearState(), GearState::Idle);

  // The spin begins in the next frame from wherever the (still running) shake has put the
  // wheel; from then on it turns counter-clockwise at 100 degrees a second, every frame the
  // same step: no jolt shows through.
  Step();
  float last = WheelZ(middle);
  for (int f = 0; f < 40; ++f) {
    Step();
    const float z = WheelZ(middle);
    EXPECT_NEAR(DeltaAngle(last, z), 100.0f / 60, 0.05f) << "frame " << f;
    last = z;
  }
  EXPECT_TRUE(SameColor(WheelColor(middle), colors->rotateGearColor));
  EXPECT_TRUE(SameColor(WheelColor(end), ColorRGBA::White())) << "End gears turn white";
  EXPECT_TRUE(SameColor(WheelColor(At(0, 0)), ColorRGBA::White())) << "and so do Start gears";
  EXPECT_TRUE(SameColor(WheelColor(other), colors->idleGearColor));
  // The ex-stuck gears that nothing drives rest.
  const float rest = WheelZ(other);
  Step(10);
  EXPECT_FLOAT_EQ(WheelZ(other), rest);
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Idle");
  EXPECT_FALSE(box->stuckParticle->isEmitting());
}

TEST_F(PlaybackTest, ATurningGearThatJamsStopsAndShakesAboutTheAngleItReached) {
  Play({"SF.S", "...F"});
  Check({"ca.c", "...a"});
  Gear* f = At(1, 0);
  Step(30);
  ASSERT_EQ(f->gearState(), GearState::Rotate);
  Check({"caac", "...."}, true);
  Step();
  ASSERT_EQ(f->gearState(), GearState::Stuck);
  const float e = WheelZ(f);
  // It rests for the 0.1 s delay, then jolts up to 5 degrees from e and back, five times a second.
  for (int frame = 0; frame < 5; ++frame) {
    Step();
    EXPECT_FLOAT_EQ(WheelZ(f), e) << frame;
  }
  float lo = 1e9f, hi = -1e9f;
  for (int frame = 0; frame < 30; ++frame) {
    Step();
    const float d = DeltaAngle(e, WheelZ(f));
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_NEAR(lo, 0.0f, 0.01f);
  EXPECT_GT(hi, 3.0f);
  EXPECT_LE(hi, 5.01f);
  EXPECT_TRUE(SameColor(WheelColor(f), colors->stuckGearColor));
  EXPECT_TRUE(SameColor(WheelColor(At(0, 0)), colors->stuckGearColor)) << "the Start gear too";
}

// ---------------------------------------------------------------- turning and resting

TEST_F(PlaybackTest, ATurningGearNoLongerDrivenStopsWhereItWasAndFadesToIdle) {
  Play({"SF.", "..."});
  Check({"ca.", "..."});
  Gear* f = At(1, 0);
  Step(40);
  ASSERT_EQ(f->gearState(), GearState::Rotate);
  ASSERT_TRUE(SameColor(WheelColor(f), colors->rotateGearColor));

  Check({"c..", "..."});
  const float before = WheelZ(f);
  Step();  // the wheel still advances in this frame's animation step, then the playback stops it
  EXPECT_EQ(f->gearState(), GearState::Idle);
  const float stopped = WheelZ(f);
  EXPECT_NEAR(DeltaAngle(before, stopped), 100.0f / 60, 0.05f) << "stopped where it was, not sent to an end";
  Step(5);
  const ColorRGBA mid = WheelColor(f);
  EXPECT_FALSE(SameColor(mid, colors->rotateGearColor, 0.02f)) << "the fade has begun";
  EXPECT_FALSE(SameColor(mid, colors->idleGearColor, 0.02f)) << "a fade, not a jump";
  Step(10);
  EXPECT_TRUE(SameColor(WheelColor(f), colors->idleGearColor));
  EXPECT_FLOAT_EQ(WheelZ(f), stopped);
}

TEST_F(PlaybackTest, ATurningGearIsNotRestartedByLaterChecks) {
  Play({"SF.", "..."});
  Check({"ca.", "..."});
  Gear* f = At(1, 0);
  Step(30);
  const int tweens = Tweens::ActiveCount();
  float last = WheelZ(f);
  for (int check = 0; check < 3; ++check) {
    Check({"ca.", "..."});
    Step();
    EXPECT_NEAR(DeltaAngle(last, WheelZ(f)), 100.0f / 60, 0.05f) << "check " << check;
    last = WheelZ(f);
  }
  Step(12);
  EXPECT_EQ(Tweens::ActiveCount(), tweens) << "no spin is added on top of the running one";
}

struct TurnCase {
  char piece;
  float period;  // seconds per turn at RotateSpeed 100
};

class PlaybackTurnTest : public PlaybackTest, public ::testing::WithParamInterface<TurnCase> {};

// The first wheel is driven counter-clockwise, the second (of a two-wheel piece) clockwise.
TEST_P(PlaybackTurnTest, EachWheelTurnsInItsOwnSenseOnceEveryPeriod) {
  const TurnCase c = GetParam();
  Play({std::string(1, c.piece) + ".E"});
  Gear* g = At(0, 0);
  ASSERT_NEAR(360.0f / g->rotateSpeed(), c.period, 0.001f);
  g->IsConnectedToSource(true);
  for (std::size_t i = 0; i < g->connectDirections.size(); ++i)
    g->rotateDir.Set(g->connectDirections[i], i % 2 == 0 ? RotateDirection::CounterClockwise : RotateDirection::Clockwise);
  std::vector<float> start;
  for (std::size_t i = 0; i < g->GearTrans().size(); ++i) start.push_back(WheelZ(g, i));
  g->ApplyRotate();

  const int quarter = static_cast<int>(std::lround(c.period * 60 / 4));
  Step(quarter);
  for (std::size_t i = 0; i < start.size(); ++i) {
    const float sense = i % 2 == 0 ? 1.0f : -1.0f;  // counter-clockwise raises z
    EXPECT_NEAR(DeltaAngle(start[i], WheelZ(g, i)), sense * g->rotateSpeed() * static_cast<float>(quarter) / 60, 0.05f) << i;
  }
  // One whole period after the start the wheel is back where it began, within a frame's step.
  const int turn = static_cast<int>(std::lround(c.period * 60));
  Step(turn - quarter);
  for (std::size_t i = 0; i < start.size(); ++i)
    EXPECT_NEAR(DeltaAngle(start[i], WheelZ(g, i)), 0.0f, g->rotateSpeed() / 60) << i;
}

INSTANTIATE_TEST_SUITE_P(Pieces, PlaybackTurnTest,
                         ::testing::Values(TurnCase{'F', 3.6f}, TurnCase{'V', 1.8f}, TurnCase{'C', 360.0f / 280.0f}),
                         [](const auto& info) { return std::string(1, info.param.piece); });

// ---------------------------------------------------------------- level end

struct EndCase {
  const char* name;
  std::vector<std::string> rows;
  bool won;
};

class PlaybackEndTest : public PlaybackTest, public ::testing::WithParamInterface<EndCase> {};

// Through the level start's own check.
TEST_P(PlaybackEndTest, TheLevelIsWonExactlyWhenNothingJamsAndEveryEndTurns) {
  const EndCase& c = GetParam();
  Play(c.rows);
  EXPECT_EQ(gc->battleState, c.won ? BattleState::GameOver : BattleState::WaitForInput);
  EXPECT_EQ(box->director->state(), c.won ? PlayState::Playing : PlayState::Stopped) << "the win timeline";
  if (c.won) {
    for (auto& g : gc->CategoryList(GearCategory::End)) EXPECT_EQ(g->gearState(), GearState::Rotate) << "the End gears that won turn too";
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, PlaybackEndTest,
                         ::testing::Values(EndCase{"NoEndAtAll", {"SF"}, true}, EndCase{"NothingDrivenAndNoEnd", {"S.F"}, true},
                                           EndCase{"EveryEndDriven", {"SE", ".E"}, true},
                                           EndCase{"OneEndUndriven", {"SE.", "..E"}, false},
                                           EndCase{"SourceWithNoNeighbour", {"S.E"}, false},
                                           EndCase{"JammedWithEveryEndDriven", {"SFFS", ".E.."}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The level-end test alone, on solver states set by hand: only the End gears count.
TEST_F(PlaybackTest, CheckFinishLevelLooksOnlyAtTheEndGears) {
  Play({"S.E", "F.E"});
  ASSERT_EQ(gc->battleState, BattleState::WaitForInput);
  At(2, 0)->IsConnectedToSource(true);
  EXPECT_FALSE(gc->CheckFinishLevel()) << "one End is still undriven";
  EXPECT_EQ(gc->battleState, BattleState::WaitForInput);
  At(2, 1)->IsConnectedToSource(true);
  EXPECT_TRUE(gc->CheckFinishLevel());
  EXPECT_EQ(gc->battleState, BattleState::GameOver);
  EXPECT_EQ(box->director->state(), PlayState::Playing);
}

// ---------------------------------------------------------------- win sequence

TEST_F(PlaybackTest, FireworksStartTwoSecondsAfterTheWinATenthApartInShuffledOrder) {
  Play({"S.E"});
  const std::vector<Ref<ParticleSystem>> built = gc->fireworkEffs;
  auto* script = new ScriptedRandom({2, 2});
  {
    // The shuffle of three fireworks draws twice, at the win.
    ScopedRandomSource guard{std::unique_ptr<RandomSource>(script)};
    Check({"c.a"});
    ASSERT_EQ(script->asked.size(), 2u);
    EXPECT_EQ(script->asked[0].min, 0);
    EXPECT_EQ(script->asked[0].max, 3);
    EXPECT_EQ(script->asked[1].min, 1);
    EXPECT_EQ(script->asked[1].max, 3);
  }
  ASSERT_EQ(gc->battleState, BattleState::GameOver);
  const double winTime = Time::timeAsDouble();
  std::vector<Ref<ParticleSystem>> order = gc->fireworkEffs;
  // Scripted draws 2, 2 turn the built order a, b, c into c, a, b.
  EXPECT_EQ(order, (std::vector<Ref<ParticleSystem>>{built[2], built[0], built[1]}));
  for (auto& f : order) EXPECT_FALSE(f->isPlaying());

  std::vector<std::pair<double, ParticleSystem*>> started;
  for (int frame = 0; frame < 160 && started.size() < 3; ++frame) {
    Step();
    for (auto& f : order)
      if (f->isPlaying() && std::none_of(started.begin(), started.end(), [&](auto& s) { return s.second == f.get(); }))
        started.emplace_back(Time::timeAsDouble() - winTime, f.get());
  }
  ASSERT_EQ(started.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(started[k].first, 2.0 + 0.1 * static_cast<double>(k + 1), kDt + 1e-4) << k;
    EXPECT_EQ(started[k].second, order[k].get()) << "fireworks start in the shuffled order";
  }
}

// A level start after a win (a quick Continue, a restart) ends the win: the music box resets, and
// neither the fireworks in the sky nor those still to come reach the new board.
TEST_F(PlaybackTest, ALevelStartAfterAWinEndsItsMusicBoxAndFireworks) {
  Play({"S.E"});
  // Before the first firework, and while they burst.
  for (int frames : {60, 140}) {
    SCOPED_TRACE(frames);
    Check({"c.a"});
    ASSERT_EQ(gc->battleState, BattleState::GameOver);
    ASSERT_EQ(box->director->state(), PlayState::Playing);
    Step(frames);
    int alive = 0;
    for (auto& f : gc->fireworkEffs) alive += f->particleCount();
    EXPECT_EQ(alive > 0, frames == 140) << "the frames are before and after the bursts";
    gc->RestartGame();
    EXPECT_EQ(gc->battleState, BattleState::WaitForInput);
    EXPECT_EQ(box->director->state(), PlayState::Stopped);
    for (auto& g : gc->gearList) {
      EXPECT_EQ(g->gearState(), GearState::Idle);
      EXPECT_TRUE(SameColor(WheelColor(g.get()), ColorRGBA::White()));
      EXPECT_FALSE(Tweens::IsTweening(g->GearTrans()[0].get())) << "the rebuilt gears are still";
    }
    for (int frame = 0; frame < 200; ++frame) {
      Step();
      for (auto& f : gc->fireworkEffs) {
        ASSERT_FALSE(f->isPlaying()) << "frame " << frame;
        ASSERT_EQ(f->particleCount(), 0) << "frame " << frame;
      }
    }
  }
}

TEST_F(PlaybackTest, WithoutFireworksTheWinStillPlaysTheMusicBox) {
  Play({"S.E"}, 0);
  Check({"c.a"});
  EXPECT_EQ(gc->battleState, BattleState::GameOver);
  EXPECT_EQ(box->director->state(), PlayState::Playing);
  Step(150);
  EXPECT_EQ(gc->battleState, BattleState::GameOver);
}

// ---------------------------------------------------------------- reduced motion

TEST_F(PlaybackTest, WithReducedMotionAJamStopsTheWheelsInTheStuckColourWithoutAShake) {
  GameSettings::ReducedMotion(true);
  Play(kJammed);
  std::vector<float> base;
  for (auto& g : gc->gearList) {
    EXPECT_EQ(g->gearState(), g.get() == At(3, 2) ? GearState::Idle : GearState::Stuck) << ToString(g->gearType);
    base.push_back(WheelZ(g.get()));
  }
  Step(40);
  for (std::size_t i = 0; i < base.size(); ++i) {
    const Gear* g = gc->gearList[i].get();
    EXPECT_TRUE(SameColor(WheelColor(g), g == At(3, 2) ? colors->idleGearColor : colors->stuckGearColor)) << i;
    EXPECT_FALSE(Tweens::IsTweening(g->GearTrans()[0].get())) << i;
    EXPECT_EQ(WheelZ(g), base[i]) << i;
  }
  // Switched off again, the next jam shakes as ever.
  GameSettings::ReducedMotion(false);
  for (auto& g : gc->gearList) g->SetStateForTest(GearState::Idle);
  Check({"cccc", ".c..", "...."}, true);
  Step(2);
  EXPECT_TRUE(Tweens::IsTweening(At(1, 0)->GearTrans()[0].get()));
}

TEST_F(PlaybackTest, WithReducedMotionAWinPlaysTheMusicBoxAndSetsOffNoFireworks) {
  GameSettings::ReducedMotion(true);
  Play({"S.E"});
  Check({"c.a"});
  ASSERT_EQ(gc->battleState, BattleState::GameOver);
  EXPECT_EQ(box->director->state(), PlayState::Playing);
  Step(200);
  for (auto& f : gc->fireworkEffs) EXPECT_FALSE(f->isPlaying());
}

}  // namespace
