// SPDX-License-Identifier: MIT
// The rotation check as the scene shows it: senses, starting angles and jams on small boards built
// through the real controller and pooler; every gear against the plain walk on random boards;
// the offset tables against the wheel art; the offset tables' lookups and their loader. (The
// rule alone, without a scene: tests/rules.)
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board_rig.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/shapes.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "common/offset_tables.h"
#include "rules/plain_walk.h"

namespace {

using namespace Engine;
using D = Direction;
using R = RotateDirection;
using G = GearType;
using E = GearElementType;

// One frame at 60 frames a second. The tests count time in frames of this length: 6 frames make
// 0.1 s and 13 make about 0.217 s, just past the 0.2 s colour fade.
constexpr float kDt = 1.0f / 60;

// A new configuration on each call, so a test may change the tables of its own copy without
// touching another test's.
std::shared_ptr<GameConfiguration> DistinctConfig() { return std::make_shared<GameConfiguration>(OffsetTables::Distinct()); }

// Stricter than comparing the numbers: 0.0f and -0.0f differ here, and so do q and -q, although
// they stand for the same rotation. The expected value therefore has to go through the same float
// operations, in the same order, as the code under test.
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

// Nine significant digits are enough to tell any two different floats apart, so a mismatch in the
// last bit reported by SameBits is still visible in the message. The z angle is added only for
// reading.
std::string Describe(const Quat& q) {
  std::ostringstream s;
  s.precision(9);
  s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") z=" << q.EulerAngles().z;
  return s.str();
}

// A test calls Build, sets wheel angles or senses, calls Check and reads the gears at once, before
// another frame runs. Scene, clock and preferences are global state, so they are reset on both
// sides of a test. The rig is kept between Build calls within one test and made anew for the next
// test.
class RotationSolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    PlayerPrefs::Reset();
  }
  void TearDown() override {
    // The rig goes first, while the scene its gears and wheels belong to still exists; only then
    // is the scene cleared.
    rig.reset();
    Scene::Clear();
    Time::Reset();
    PlayerPrefs::Reset();
  }

  // Builds a level and runs its first frame; the tests run the checks they look at themselves.
  BoardRig& Build(std::shared_ptr<LevelData> level, std::shared_ptr<GameConfiguration> config = DistinctConfig()) {
    // The rig is created by the first Build of a test only, so a `config` passed to a later call
    // in the same test is ignored. A test that needs other tables has to change the shared object
    // it passed first, as the random-board test does, or replace the manager's GameConfig.
    if (!rig) rig = std::make_unique<BoardRig>(config);
    rig->Build(std::move(level));
    Frame::Run(kDt);
    return *rig;
  }
  // One more check after the test has arranged the board. What it leaves is read at once: at
  // the end of the next frame the playback sets the wheels turning.
  void Check() { rig->gc->DoCheckRotateGear(); }
  // The first gear of gearList that is stuck, as a cell; (-1, -1) when none is.
  Vec2i FirstStuck() const {
    // CheckStuck judges the senses the gears hold now, so this starts no check of its own: the
    // answer belongs to the last Check(), or to whatever senses a test has written since.
    for (auto& g : rig->gc->gearList)
      if (g->CheckStuck()) return g->CurTile->GridCoord();
    return {-1, -1};
  }

  // Keeps the level starts' lines ("Stuck", "destroy ship ...") off the test output; tests that
  // count lines open their own capture.
  LogCapture quiet;
  std::unique_ptr<BoardRig> rig;
};

// Only the listed directions are compared. An empty list checks nothing, so a direction left out
// is unchecked rather than expected to be None. `rotate` holds the gear's own senses, `nearby` the
// senses of the neighbours that drive it.
void ExpectSenses(const Gear* g, std::vector<std::pair<D, R>> rotate, std::vector<std::pair<D, R>> nearby) {
  for (auto [d, r] : rotate) EXPECT_EQ(g->rotateDir.At(d), r) << "rotateDir[" << ToString(d) << "]";
  for (auto [d, r] : nearby) EXPECT_EQ(g->nearbyRotateDir.At(d), r) << "nearbyRotateDir[" << ToString(d) << "]";
}

// ---------------------------------------------------------------------------------------------
// The rule on small boards.

TEST_F(RotationSolverTest, StartDrivesSingleWheelAgainstItsSenseAtTheFixedAngle) {
  // The rig stays the same across the angles, but the board is rebuilt for each, so no senses or
  // wheel rotations are carried from one angle to the next.
  for (float e : {0.0f, 30.5f, 200.0f, 359.75f}) {
    SCOPED_TRACE(e);
    BoardRig& r = Build(BoardRig::Level(2, 1, {{0, 0, G::Start}, {1, 0, G::FourDir}}));
    r.Wheel(0, 0)->localEulerAngles({0, 0, e});
    LogCapture log;
    Check();
    const Gear* f = r.At(1, 0);
    EXPECT_TRUE(f->IsConnectedToSource());
    // A FourDir gear is one wheel, so being driven at Left gives it the same sense at all four
    // sides. Only the Left entry of nearbyRotateDir is filled, because the source is its only
    // neighbour.
    ExpectSenses(f, {{D::Up, R::CounterClockwise}, {D::Right, R::CounterClockwise}, {D::Down, R::CounterClockwise}, {D::Left, R::CounterClockwise}},
                 {{D::Left, R::Clockwise}, {D::Up, R::None}, {D::Right, R::None}, {D::Down, R::None}});
    // The source's angles are read back instead of using `e`: going through a quaternion can
    // change the last bits, and the comparison below is exact. For e = 30.5 the driven wheel
    // stands at about -37.048 - 30.5 = -67.548 degrees, with x and y copied from the source.
    const Vec3 s = r.Wheel(0, 0)->localEulerAngles();
    EXPECT_TRUE(SameBits(r.Wheel(1, 0)->localRotation(), Quat::Euler(s.x, s.y, -37.048f - s.z))) << Describe(r.Wheel(1, 0)->localRotation());
    EXPECT_EQ(log.Count("Stuck"), 0);
    // The source itself is never driven: connected and clockwise throughout.
    const Gear* start = r.At(0, 0);
    EXPECT_TRUE(start->IsConnectedToSource());
    ExpectSenses(start, {{D::Right, R::Clockwise}, {D::Down, R::Clockwise}}, {{D::Right, R::None}});
  }
}

TEST_F(RotationSolverTest, TwoWheelPieceTakesTableAngleAndInnerOffsetAndDrivesOn) {
  auto config = DistinctConfig();
  BoardRig& r = Build(BoardRig::Level(1, 3, {{0, 0, G::Start}, {0, 1, G::StraightV}, {0, 2, G::FourDir}}), config);
  const float e = 123.25f;
  r.Wheel(0, 0)->localEulerAngles({0, 0, e});
  Check();
  const Gear* v = r.At(0, 1);
  const Gear* f = r.At(0, 2);
  // The source turns clockwise, so the Up wheel turns the other way, and the Down wheel, meshed
  // with it inside the piece, turns clockwise again. That makes the FourDir gear below
  // counter-clockwise. The Down entry of nearbyRotateDir stays None, since a gear does not drive
  // back the one that drives it.
  ExpectSenses(v, {{D::Up, R::CounterClockwise}, {D::Down, R::Clockwise}}, {{D::Up, R::Clockwise}, {D::Down, R::None}});
  ExpectSenses(f, {{D::Up, R::CounterClockwise}, {D::Left, R::CounterClockwise}}, {{D::Up, R::Clockwise}, {D::Down, R::None}});

  // A Big wheel driving a Small one has the ratio 14 / 7 = 2, so with the source at about 123.25
  // the Up wheel stands at t - 246.5. The Down wheel takes the inner offset less the Up wheel's
  // angle. `up` is kept as computed, not read back, so that both expected rotations match to the
  // bit.
  const float ez = r.Wheel(0, 0)->localEulerAngles().z;
  const float t = config->elementGearRotateOffsetDict[E::Small][E::Big][static_cast<int>(D::Up)];
  const float o = config->insideRotateOffsetDict[G::StraightV];
  const float up = t - 2.0f * ez;
  EXPECT_TRUE(SameBits(v->gearTrans[0]->localRotation(), Quat::Euler(0, 0, up))) << Describe(v->gearTrans[0]->localRotation());
  EXPECT_TRUE(SameBits(v->gearTrans[1]->localRotation(), Quat::Euler(0, 0, o - up))) << Describe(v->gearTrans[1]->localRotation());
  // The FourDir piece is driven by the Down wheel, by the fixed rule.
  const float down = v->gearTrans[1]->localEulerAngles().z;
  EXPECT_TRUE(SameBits(f->gearTrans[0]->localRotation(), Quat::Euler(0, 0, -37.048f - down)));
}

// The source at (0, 0) drives (1, 0) and (0, 1) counter-clockwise, and these two reach (1, 1) from
// Up and Left with the same sense. A corner has two wheels meshed with each other, which must turn
// in opposite senses, so it jams. A FourDir is a single wheel and needs equal senses, so it turns.
TEST_F(RotationSolverTest, CornerDrivenTheSameWayAtBothSocketsIsStuckAWheelIsNot) {
  struct Case {
    G corner;
    bool stuck;
  };
  for (Case c : {Case{G::Cross_L_U, true}, Case{G::FourDir, false}}) {
    SCOPED_TRACE(ToString(c.corner));
    BoardRig& r = Build(BoardRig::Level(2, 2, {{0, 0, G::Start}, {1, 0, G::FourDir}, {0, 1, G::FourDir}, {1, 1, c.corner}}));
    LogCapture log;
    Check();
    EXPECT_EQ(log.Count("Stuck"), c.stuck ? 1 : 0);
    const Gear* x = r.At(1, 1);
    EXPECT_TRUE(x->IsConnectedToSource());
    ExpectSenses(x, {}, {{D::Left, R::CounterClockwise}, {D::Up, R::CounterClockwise}});
    EXPECT_EQ(FirstStuck(), (c.stuck ? Vec2i{1, 1} : Vec2i{-1, -1}));
  }
}

TEST_F(RotationSolverTest, WalksFromSeveralSourcesAddUp) {
  {
    SCOPED_TRACE("two gears between the sources");
    BoardRig& r = Build(BoardRig::Level(4, 1, {{0, 0, G::Start}, {1, 0, G::FourDir}, {2, 0, G::FourDir}, {3, 0, G::Start}}));
    LogCapture log;
    Check();
    // Both middle gears are jammed, yet one check writes a single "Stuck" line, so the count tells
    // whether there is a jam and not how many gears are in it.
    EXPECT_EQ(log.Count("Stuck"), 1);
    // Each middle gear is driven clockwise from its own source and counter-clockwise through
    // the other middle gear; the first of them in build order is the one reported.
    ExpectSenses(r.At(1, 0), {}, {{D::Left, R::Clockwise}, {D::Right, R::CounterClockwise}});
    ExpectSenses(r.At(2, 0), {}, {{D::Left, R::CounterClockwise}, {D::Right, R::Clockwise}});
    EXPECT_EQ(FirstStuck(), (Vec2i{1, 0}));
  }
  {
    SCOPED_TRACE("one gear between the sources");
    BoardRig& r = Build(BoardRig::Level(3, 1, {{0, 0, G::Start}, {1, 0, G::FourDir}, {2, 0, G::Start}}));
    r.Wheel(0, 0)->localEulerAngles({0, 0, 10});
    r.Wheel(2, 0)->localEulerAngles({0, 0, 50});
    LogCapture log;
    Check();
    EXPECT_EQ(log.Count("Stuck"), 0);
    ExpectSenses(r.At(1, 0), {{D::Up, R::CounterClockwise}}, {{D::Left, R::Clockwise}, {D::Right, R::Clockwise}});
    // The second walk drives it last: its wheel follows the source on the right.
    const float ez = r.Wheel(2, 0)->localEulerAngles().z;
    // With the sources at 10 and 50 the wheel ends near -37.048 - 50 = -87.048. Had the left
    // source's drive lasted, it would be near -47.048, so this pins the order in which the sources
    // are walked.
    EXPECT_TRUE(SameBits(r.Wheel(1, 0)->localRotation(), Quat::Euler(0, 0, -37.048f - ez)));
  }
}

TEST_F(RotationSolverTest, SourcesNeverDriveEachOtherAndALoneSourceDrivesNothing) {
  {
    SCOPED_TRACE("touching sources");
    BoardRig& r = Build(BoardRig::Level(2, 1, {{0, 0, G::Start}, {1, 0, G::Start}}));
    r.Wheel(0, 0)->localEulerAngles({0, 0, 10});
    r.Wheel(1, 0)->localEulerAngles({0, 0, 20});
    LogCapture log;
    Check();
    EXPECT_EQ(log.Count("Stuck"), 0);
    for (int x : {0, 1}) {
      const Gear* s = r.At(x, 0);
      EXPECT_TRUE(s->IsConnectedToSource());
      // A source keeps its own clockwise sense even when another source touches it, and records no
      // driving neighbour. Opposing drives between two sources therefore never reach the jam test.
      ExpectSenses(s, {{D::Left, R::Clockwise}, {D::Right, R::Clockwise}}, {{D::Left, R::None}, {D::Right, R::None}});
    }
    // Compared with a tolerance because 20 is the angle that was set, not one read back from the
    // wheel's rotation.
    EXPECT_NEAR(r.Wheel(1, 0)->localEulerAngles().z, 20.0f, 1e-3f);
  }
  {
    SCOPED_TRACE("a source with no linked neighbour");
    // The cell (1, 0) is empty and the Block is only diagonal to the source, so no link leaves the
    // source. The FourDir and End gears touch each other but must stay without any sense, because
    // no walk starts from them.
    BoardRig& r = Build(BoardRig::Level(3, 2, {{0, 0, G::Start}, {2, 0, G::FourDir}, {2, 1, G::End}, {1, 1, G::Block}}));
    LogCapture log;
    Check();
    EXPECT_EQ(log.Count("Stuck"), 0);
    for (Gear* g : {r.At(2, 0), r.At(2, 1)}) {
      EXPECT_FALSE(g->IsConnectedToSource());
      for (const auto& [d, v] : g->rotateDir) EXPECT_EQ(v, R::None);
      for (const auto& [d, v] : g->nearbyRotateDir) EXPECT_EQ(v, R::None);
    }
    EXPECT_FALSE(r.At(1, 1)->IsConnectedToSource());
  }
}

TEST_F(RotationSolverTest, BrokenOffsetTableStopsTheCheckBeforeAnyPlayback) {
  struct Case {
    const char* name;
    void (*breakIt)(GameConfiguration&);
  };
  const Case cases[] = {
      {"missing pair", [](GameConfiguration& c) { c.elementGearRotateOffsetDict[E::Small].erase(E::Big); }},
      {"missing driven class", [](GameConfiguration& c) { c.elementGearRotateOffsetDict.erase(E::Small); }},
      {"short list", [](GameConfiguration& c) { c.elementGearRotateOffsetDict[E::Small][E::Big].resize(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardRig& r = Build(BoardRig::Level(1, 3, {{0, 0, G::Start}, {0, 1, G::StraightV}, {0, 2, G::End}}));
    // Taken before the failing check, so that the same count afterwards shows that no playback
    // routine was started.
    const std::size_t routines = Routines::CountOwnedBy(r.gc);
    // The damage is done to a copy, which leaves the working configuration intact and ready to be
    // put back at the end of the case.
    auto broken = std::make_shared<GameConfiguration>(*r.gm->GameConfig);
    c.breakIt(*broken);
    auto good = r.gm->GameConfig;
    r.gm->GameConfig = broken;
    // The build's own check has already connected the End gear. Without this the expectations
    // below, that the earlier result is still shown, would prove nothing.
    ASSERT_TRUE(r.At(0, 2)->IsConnectedToSource());
    LogCapture log;
    // The throw has to come before any gear is changed. A check that reset the gears first and
    // then met the missing entry would leave them disconnected, and the expectations below would
    // fail.
    EXPECT_THROW(r.gc->DoCheckRotateGear(), std::out_of_range);
    EXPECT_EQ(Routines::CountOwnedBy(r.gc), routines);
    EXPECT_EQ(log.Count("Stuck"), 0);
    // Nothing on screen changed: the gears still show the last check that went through.
    EXPECT_TRUE(r.At(0, 1)->IsConnectedToSource());
    EXPECT_TRUE(r.At(0, 2)->IsConnectedToSource());
    EXPECT_EQ(r.At(0, 2)->nearbyRotateDir.At(D::Up), R::Clockwise);
    // The rig outlives this case, and the next one builds with it and takes its copy from the same
    // manager, so the working tables have to be back in place.
    r.gm->GameConfig = good;
  }
}

TEST_F(RotationSolverTest, ResetRotateClearsTheSolverStateAndForcedStopsAndFadesOnce) {
  struct Case {
    G type;
    bool force;
    bool rotating;
  };
  const Case cases[] = {
      {G::FourDir, true, true}, {G::End, true, true}, {G::FourDir, false, true}, {G::FourDir, true, false}};
  // The senses and the connection are cleared in all four cases. Stopping the wheel and fading the
  // colour need both a forced reset and a turning gear, so only the first two cases do that.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.type)) + (c.force ? " forced" : " not forced") + (c.rotating ? " turning" : " idle"));
    BoardRig& r = Build(BoardRig::Level(2, 1, {{0, 0, G::Start}, {1, 0, c.type}}));
    Check();
    Frame::Run(kDt);  // the check's playback acts before the gear is arranged below
    Gear* g = r.At(1, 0);
    ASSERT_TRUE(g->IsConnectedToSource());
    Transform* wheel = r.Wheel(1, 0);
    Material* mat = g->meshRenderers[0]->material();
    // Whatever the playback of the build started is taken back first.
    Tweens::Kill(wheel);
    Tweens::Kill(mat);
    // A colour different from both fade targets, so that an untouched, a half-faded and a finished
    // material can be told apart below.
    const ColorRGBA before{0.1f, 0.2f, 0.3f, 1};
    mat->color = before;
    g->SetStateForTest(c.rotating ? GearState::Rotate : GearState::Idle);
    if (c.rotating) {
      // Loops without end, so if the wheel no longer has a tween after the reset, it was
      // ResetRotate that stopped it and not the tween running out.
      Tweens::LocalRotate(wheel, {0, 0, -360}, 100, RotateMode::LocalAxisAdd).SetLoops(-1, LoopType::Incremental).SetSpeedBased(true);
    }
    g->ResetRotate(c.force);
    EXPECT_FALSE(g->IsConnectedToSource());
    for (const auto& [d, v] : g->rotateDir) EXPECT_EQ(v, R::None);
    for (const auto& [d, v] : g->nearbyRotateDir) EXPECT_EQ(v, R::None);

    const bool stops = c.force && c.rotating;
    // The gear ends Idle either because the reset stopped it or because it was Idle already. A
    // turning gear that is reset without force keeps its Rotate state and its tween.
    EXPECT_EQ(g->gearState(), stops || !c.rotating ? GearState::Idle : GearState::Rotate);
    EXPECT_EQ(Tweens::IsTweening(wheel), c.rotating && !stops);
    const ColorRGBA target = c.type == G::End ? ColorRGBA::White() : r.gm->SpriteCollection->idleGearColor;
    for (int i = 0; i < 6; ++i) Frame::Run(kDt);  // 0.1 s: half way
    if (stops) {
      EXPECT_NE(mat->color, before);
      EXPECT_NE(mat->color, target);
    } else {
      EXPECT_EQ(mat->color, before);
    }
    for (int i = 0; i < 7; ++i) Frame::Run(kDt);  // past 0.2 s
    EXPECT_EQ(mat->color, stops ? target : before);
    // In the case that is not forced the endless tween is still running on this wheel; it is ended
    // here before the next case rebuilds the board.
    Tweens::Kill(wheel);
  }
}

// The first socket with a sense is the reference, and sockets at None are skipped. A single wheel
// is stuck when a later sense differs from it, a two-wheel piece when the later sense equals it.
// In {cw, cw, no, ccw} the second socket agrees and only the fourth shows the jam, so stopping
// after two driven sockets would miss it.
TEST_F(RotationSolverTest, JamTestComparesEveryDrivenSocketWithTheFirst) {
  struct Case {
    G type;
    std::vector<R> nearby;  // per socket, in socket order
    bool stuck;
  };
  const R cw = R::Clockwise, ccw = R::CounterClockwise, no = R::None;
  const Case cases[] = {
      {G::FourDir, {cw, no, cw, no}, false},
      {G::FourDir, {no, ccw, no, cw}, true},
      {G::FourDir, {cw, cw, no, ccw}, true},
      {G::End, {no, no, ccw, no}, false},
      {G::Start, {cw, ccw, no, no}, true},
      {G::StraightV, {cw, ccw}, false},
      {G::Cross_D_L, {ccw, ccw}, true},
      {G::StartghtH, {no, cw}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.type));
    Build(BoardRig::Level(1, 1, {{0, 0, c.type}}));
    Gear* g = rig->At(0, 0);
    // The senses are written directly, without a check. On a board of one cell nothing else can
    // drive the gear, so the listed senses are the whole input. `nearby` must not be longer than
    // the gear's connectDirections, which it is matched with by index.
    for (std::size_t i = 0; i < c.nearby.size(); ++i) g->nearbyRotateDir.Set(g->connectDirections[i], c.nearby[i]);
    EXPECT_EQ(g->CheckStuck(), c.stuck);
  }
  Build(BoardRig::Level(1, 1, {{0, 0, G::Block}}));
  EXPECT_FALSE(rig->At(0, 0)->CheckStuck());
}

// ---------------------------------------------------------------------------------------------
// On screen, every gear shows what the plain walk decides, to the last bit of its wheels.

struct GearSnapshot {
  bool connected = false;
  std::vector<std::pair<D, R>> rotate;
  std::vector<std::pair<D, R>> nearby;
  std::vector<Quat> wheels;
};

// Copies values in gearList order, so a snapshot keeps its contents when a later check changes the
// gears. Expected and Compare pair entry i with gearList[i], so the board must not be rebuilt
// between taking a snapshot and comparing it.
std::vector<GearSnapshot> Snapshot(const GameController& gc) {
  std::vector<GearSnapshot> out;
  for (const auto& g : gc.gearList) {
    GearSnapshot s;
    s.connected = g->IsConnectedToSource();
    for (const auto& [d, v] : g->rotateDir) s.rotate.emplace_back(d, v);
    for (const auto& [d, v] : g->nearbyRotateDir) s.nearby.emplace_back(d, v);
    for (const auto& w : g->gearTrans) s.wheels.push_back(w->localRotation());
    out.push_back(std::move(s));
  }
  return out;
}

// What the plain walk says the gears must show, starting from `before`: the wheels of a gear no
// walk reached keep their rotations; a driven wheel stands at the engine's rotation of the
// walk's Euler angles.
std::vector<GearSnapshot> Expected(const GameController& gc, const PlainWalk& walk, const std::vector<GearSnapshot>& before) {
  // Starting from the earlier state is what makes an undriven gear's wheels expected unchanged;
  // connection and senses are overwritten for every gear.
  std::vector<GearSnapshot> out = before;
  for (std::size_t i = 0; i < gc.gearList.size(); ++i) {
    const Gear* g = gc.gearList[i].get();
    const Vec2i at = g->CurTile->GridCoord();
    // The walk's pieces are found by cell and not by index, so the result does not depend on the
    // order of gearList.
    const PlainWalk::Piece& p = walk.At({at.x, at.y});
    GearSnapshot& s = out[i];
    s.connected = p.connected;
    for (auto& [d, v] : s.rotate) v = p.rotateDir.at(d);
    for (auto& [d, v] : s.nearby) v = p.nearbyRotateDir.at(d);
    if (p.driven)
      for (std::size_t w = 0; w < s.wheels.size(); ++w) s.wheels[w] = Quat::Euler(p.wheels[w].x, p.wheels[w].y, p.wheels[w].z);
  }
  return out;
}

// Empty when equal; otherwise the first difference.
std::string Compare(const GameController& gc, const std::vector<GearSnapshot>& want, const std::vector<GearSnapshot>& got) {
  // Both lists must come from the board `gc` holds now. Connection is compared first, then senses,
  // then wheels, so the message names the earliest stage that differs: a wrong sense is reported
  // before the wheel angles it may have spoiled.
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Gear* g = gc.gearList[i].get();
    const Vec2i at = g->CurTile->GridCoord();
    std::string where = std::string(ToString(g->gearType)) + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + "): ";
    if (want[i].connected != got[i].connected) return where + "IsConnectedToSource";
    if (want[i].rotate != got[i].rotate) return where + "rotateDir";
    if (want[i].nearby != got[i].nearby) return where + "nearbyRotateDir";
    for (std::size_t w = 0; w < want[i].wheels.size(); ++w)
      if (!SameBits(want[i].wheels[w], got[i].wheels[w]))
        return where + "wheel " + std::to_string(w) + " " + Describe(want[i].wheels[w]) + " vs " + Describe(got[i].wheels[w]);
  }
  return {};
}

std::string Picture(const LevelData& level) {
  std::string s;
  for (int y = 0; y < level.size.y; ++y) {
    for (int x = 0; x < level.size.x; ++x) s += std::to_string(static_cast<int>(level.Gears(x, y))) + (x + 1 < level.size.x ? "," : "");
    s += "\n";
  }
  return s;
}

TEST_F(RotationSolverTest, EveryGearShowsWhatThePlainWalkDecidesOnRandomBoards) {
  // The fixed seed repeats the same boards on every run with one standard library; another
  // library's distributions may turn the same numbers into other values. All draws share this one
  // generator, so adding or removing a draw changes every board after it.
  std::mt19937 rng(20240611);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // One object for all rounds. The rig keeps the configuration from the first Build, so the tables
  // are randomised in place, and both the controller and the plain walk see the new values.
  auto config = std::make_shared<GameConfiguration>();
  const G pieces[] = {G::FourDir, G::End, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U, G::Block};
  int boardsWithJam = 0;
  for (int round = 0; round < 120; ++round) {
    // Fresh offset tables every round: any values, some inner offsets left out.
    OffsetTables::Randomise(*config, rng);

    const int w = pick(1, 7), h = pick(1, 7);
    std::vector<BoardRig::Piece> layout;
    std::vector<G> grid(static_cast<std::size_t>(w * h), G::None);
    // About one cell in five stays empty. Half of the filled cells are FourDir outright and the
    // rest are drawn from the nine types, FourDir among them, so it takes about 0.8 * (0.5 + 0.5 /
    // 9) = 44% of the cells. That many single wheels link up long routes and loops.
    for (auto& cell : grid)
      if (uniform(0, 1) < 0.8f) cell = uniform(0, 1) < 0.5f ? G::FourDir : pieces[pick(0, 8)];
    const int starts = pick(1, 3);
    // Two draws may hit the same cell, so a board can have fewer sources than `starts`, but it has
    // at least one. A source replaces whatever piece the cell held.
    for (int s = 0; s < starts; ++s) grid[static_cast<std::size_t>(pick(0, w * h - 1))] = G::Start;
    // The grid is stored column by column: cell (x, y) is at x * h + y, so on a 3 by 2 board (2,
    // 1) is entry 5. The source angles collected below follow the same order, x outside and y
    // inside.
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (grid[static_cast<std::size_t>(x * h + y)] != G::None) layout.push_back({x, y, grid[static_cast<std::size_t>(x * h + y)]});
    auto level = BoardRig::Level(w, h, layout);
    SCOPED_TRACE("round " + std::to_string(round) + ", board (type values, row by row):\n" + Picture(*level));

    BoardRig& r = Build(level, config);
    // Every wheel starts somewhere arbitrary, so that a drive the check misses shows; some
    // sources lean out of the board's plane, so that x and y are carried over too.
    for (auto& g : r.gc->gearList)
      for (auto& wheel : g->gearTrans) {
        const bool lean = g->gearType == G::Start && pick(0, 4) == 0;
        wheel->localEulerAngles({lean ? uniform(0, 30) : 0.0f, lean ? uniform(0, 30) : 0.0f, uniform(0, 360)});
      }
    // Has to come after the wheels are set at random and before the check, since it supplies the
    // expected rotations of the wheels that are not driven.
    const auto before = Snapshot(*r.gc);
    // The sources' wheels as the scene reads them back, in board order.
    std::vector<Rules::Euler> startWheels;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (r.At(x, y) && r.At(x, y)->gearType == G::Start) {
          const Vec3 e = r.Wheel(x, y)->localEulerAngles();
          startWheels.push_back({e.x, e.y, e.z});
        }
    PlainWalk walk(r.gc->CurrentBoard(), *config);
    const Rules::Cell walkStuck = walk.Run(startWheels);

    LogCapture log;
    r.gc->DoCheckRotateGear();
    // Read before any frame runs, as playback would turn the wheels away from the angles the check
    // gave them. ASSERT ends the test at the first differing board, whose layout the trace above
    // prints.
    ASSERT_EQ(Compare(*r.gc, Expected(*r.gc, walk, before), Snapshot(*r.gc)), "");
    const bool jammed = walkStuck != Rules::Cell{-1, -1};
    // The walk's result, the log line and the gears' own CheckStuck must agree on whether the
    // board is jammed. The cell of the jam is not compared.
    ASSERT_EQ(log.Count("Stuck"), jammed ? 1 : 0);
    ASSERT_EQ(FirstStuck() != (Vec2i{-1, -1}), jammed);
    boardsWithJam += jammed;
  }
  // Guards the board generator: if nearly none or nearly all of the 120 boards jammed, one of the
  // two outcomes would hardly be tested.
  EXPECT_GT(boardsWithJam, 10);
  EXPECT_LT(boardsWithJam, 110);
}

// ---------------------------------------------------------------------------------------------
// The shipped offsets against the shipped wheel art.

// How far, in teeth, the contact of two wheels is from a tooth of one sitting in a gap of the
// other (0 = interlocked, 0.5 = tooth on tooth). Tooth counts and phases come from the wheels'
// renderers, the art itself.
double ToothPhaseError(const Transform* a, const Transform* b) {
  const auto* ra = a->gameObject()->GetComponent<WheelRenderer>();
  const auto* rb = b->gameObject()->GetComponent<WheelRenderer>();
  EXPECT_TRUE(ra && rb) << "a wheel without a WheelRenderer";
  // Larger than any bound AllowedError gives, so a wheel without a renderer also fails the
  // caller's comparison.
  if (!ra || !rb) return 1;
  const Vec3 pa = a->position(), pb = b->position();
  const double phi = std::atan2(pb.y - pa.y, pb.x - pa.x) * 180.0 / std::numbers::pi;
  // Uses floor, so negative values wrap into the same range as well: -0.25 gives 0.75.
  auto frac = [](double v) { return v - std::floor(v); };
  // fA is the place of the contact direction within one tooth pitch of wheel a, from 0 to 1; fB is
  // the same for b, seen from the opposite side. With 12 teeth, 45 degrees from the phase is 1.5
  // pitches, so 0.5. The wheels interlock when the two add up to a half plus a whole number: 0.1
  // and 0.4 give an error of 0, while 0 and 0 give 0.5.
  const double fA = frac((phi - a->localEulerAngles().z - ra->phaseDegrees) * ra->teeth / 360.0);
  const double fB = frac((phi + 180.0 - b->localEulerAngles().z - rb->phaseDegrees) * rb->teeth / 360.0);
  const double e = fA + fB - 0.5;
  return std::fabs(e - std::round(e));
}

double ContactAngle(const Transform* a, const Transform* b) {
  const Vec3 pa = a->position(), pb = b->position();
  return std::atan2(pb.y - pa.y, pb.x - pa.x) * 180.0 / std::numbers::pi;
}

constexpr double kInterlocked = 0.002;  // teeth
// Negative, so it cannot be mistaken for a real bound; the caller has to test for it before
// comparing, because no error is ever below zero.
constexpr double kNoBound = -1;

// The largest tooth-phase error the shipped tables allow at a contact (see
// assets/config/game_configuration.md), or kNoBound where the fixed rule cannot interlock.
double AllowedError(G driven, G driver, double phi) {
  const E b = GameConfiguration::ElementType(driven), a = GameConfiguration::ElementType(driver);
  // The fixed rule turns a single wheel degree for degree with its driver. That fits only a driver
  // of the same size, so smaller drivers get no bound.
  if (IsSingleWheel(driven)) return a == E::Big ? kInterlocked : kNoBound;
  if (b == E::Small && (a == E::Big || a == E::Small)) return kInterlocked;
  if (b == E::Smallest && a == E::Smallest) {
    // The distance from the nearest multiple of 90 degrees: phi = 89 gives 1, and phi = -180 gives
    // 0. Only contacts along an axis are held to the tight bound.
    const double off = std::fabs(std::remainder(phi, 90.0));
    return off < 0.01 ? kInterlocked : 0.258;
  }
  return 0.151;
}

Vec2i Step(Vec2i c, D d) {
  const Rules::Cell n = Rules::Neighbour({c.x, c.y}, d);
  return {n.x, n.y};
}

TEST_F(RotationSolverTest, ShippedOffsetsInterlockTeethWhereverTheRuleAllows) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(0, 360);
  const G driven[] = {G::End, G::FourDir, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U};
  const G drivers[] = {G::Start, G::FourDir, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U};
  int contacts = 0, exact = 0;
  for (G b : driven)
    for (D d : BoardRig::Sockets(b))
      for (G a : drivers) {
        const auto aSockets = BoardRig::Sockets(a);
        const D facing = GameExtension::GetOppositeDirection(d);
        // A driver without a socket towards the driven piece would not be linked to it, so that
        // pairing is left out.
        if (std::find(aSockets.begin(), aSockets.end(), facing) == aSockets.end()) continue;
        // The driven piece in the middle, its driver beside it, and the source driving the
        // driver through its far socket.
        const Vec2i cb{2, 2}, ca = Step(cb, d);
        std::vector<BoardRig::Piece> layout{{cb.x, cb.y, b}, {ca.x, ca.y, a}};
        if (a != G::Start) {
          // A single-wheel driver gets its source straight behind it; a two-wheel driver gets it
          // at its other socket. For StraightV.Up driven by Cross_R_D the driver is at (2, 1),
          // facing is Down and far is Right, so the source stands at (3, 1). Two steps from (2, 2)
          // always stay inside the 5 by 5 board.
          D far = d;
          for (D s : aSockets)
            if (s != facing && IsTwoWheel(a)) far = s;
          const Vec2i cs = Step(ca, far);
          layout.push_back({cs.x, cs.y, G::Start});
        }
        const std::string name = std::string(ToString(b)) + "." + std::string(ToString(d)) + " <- " + std::string(ToString(a));
        SCOPED_TRACE(name);
        // Bypasses the fixture's Build, whose default tables are made up for the tests; here the
        // offsets and the wheel art both have to be the shipped ones.
        if (!rig) rig = std::make_unique<BoardRig>(BoardRig::ShippedConfig(), BoardRig::ShippedTemplates());
        rig->Build(BoardRig::Level(5, 5, layout));
        for (int k = 0; k < 4; ++k) {
          for (auto& s : rig->gc->CategoryList(GearCategory::Start)) s->gearTrans[0]->localEulerAngles({0, 0, angle(rng)});
          Check();
          // Every contact on the board: each driven socket with its driver, and the two wheels
          // inside each two-wheel piece.
          for (auto& gear : rig->gc->gearList) {
            if (gear->gearType == G::Start) continue;
            ASSERT_TRUE(gear->IsConnectedToSource());
            for (const auto& [socket, sense] : gear->nearbyRotateDir) {
              if (sense == R::None) continue;
              Gear* driver = gear->connectedGearDict.At(socket).get();
              // The two wheels that touch are the driver's wheel at the socket facing this gear
              // and this gear's wheel at `socket`. In a two-wheel piece the sockets belong to
              // different wheels, so both lookups go by direction.
              const Transform* wa = driver->GetInsideGearTrans(GameExtension::GetOppositeDirection(socket));
              const Transform* wb = gear->GetInsideGearTrans(socket);
              const double phi = ContactAngle(wa, wb);
              const double allowed = AllowedError(gear->gearType, driver->gearType, phi);
              const double err = ToothPhaseError(wa, wb);
              ++contacts;
              if (allowed == kNoBound) continue;
              if (allowed == kInterlocked) ++exact;
              EXPECT_LE(err, allowed) << ToString(gear->gearType) << "." << ToString(socket) << " <- " << ToString(driver->gearType)
                                      << " phi " << phi;
            }
            if (IsTwoWheel(gear->gearType)) {
              // The inner pair must always interlock, even where the contact with the driver has a
              // looser bound or none.
              EXPECT_LE(ToothPhaseError(gear->gearTrans[0].get(), gear->gearTrans[1].get()), kInterlocked)
                  << "inside " << ToString(gear->gearType);
            }
          }
        }
      }
  // Make sure the loops above did reach contacts: a skip condition that is too wide would
  // otherwise let the test pass without comparing anything.
  EXPECT_GT(contacts, 300);
  EXPECT_GT(exact, 100);
}

// ---------------------------------------------------------------------------------------------
// The offset tables.

TEST(GameConfigurationLookup, DrivenAngleIsTableEntryLessRatioTimesDriverAngle) {
  struct Case {
    G driven;
    G driver;
    float ratio;
  };
  // Ratio = driver size / driven size for Big : Small : Smallest = 14 : 7 : 5.
  const Case cases[] = {
      {G::FourDir, G::Start, 1.0f},       {G::End, G::StartghtH, 0.5f},          {G::Block, G::Cross_U_R, 0.35714287f},
      {G::StraightV, G::End, 2.0f},       {G::StartghtH, G::StraightV, 1.0f},    {G::StraightV, G::Cross_L_U, 0.71428573f},
      {G::Cross_R_D, G::FourDir, 2.8f},   {G::Cross_D_L, G::StartghtH, 1.4f},    {G::Cross_U_R, G::Cross_L_U, 1.0f},
  };
  GameConfiguration c;
  // Entry 1 changes with the driven class and entry 3 with the driver class, so a lookup that
  // swaps the two keys gives a different angle.
  for (E driven : {E::Big, E::Small, E::Smallest})
    for (E driver : {E::Big, E::Small, E::Smallest})
      c.elementGearRotateOffsetDict[driven][driver] = {-1.0f, 10.0f * (1 + static_cast<float>(driven)), 20.5f, 30.25f + static_cast<float>(driver), 40.0f};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(ToString(k.driven)) + " <- " + std::string(ToString(k.driver)));
    const auto& list = c.elementGearRotateOffsetDict[GameConfiguration::ElementType(k.driven)][GameConfiguration::ElementType(k.driver)];
    for (D d : {D::Up, D::Right, D::Down, D::Left})
      for (float z : {0.0f, 77.7f, 359.9f}) {
        const float want = list[static_cast<std::size_t>(d)] - k.ratio * z;
        // Exact equality, so the ratios above are written with enough digits to reach the nearest
        // float: 5 / 14 as 0.35714287 and 5 / 7 as 0.71428573. For Cross_R_D driven by FourDir at
        // 77.7 the entry is lowered by 2.8 * 77.7 = 217.56.
        EXPECT_EQ(c.GetRotationZ(k.driven, k.driver, d, z), want);
      }
  }
}

TEST(GameConfigurationLookup, MissingPairOrShortListIsOutOfRangeMissingInnerOffsetIsZero) {
  GameConfiguration c;
  c.elementGearRotateOffsetDict[E::Small][E::Big] = {0, 1, 2, 3};
  c.insideRotateOffsetDict[G::StraightV] = 12.5f;
  // Down reads the entry with index 3, and a Big driver counts double for a Small wheel: 3 - 2 * 1
  // = 1. Left needs index 4, which this list of four does not have, hence the range error expected
  // below.
  EXPECT_EQ(c.GetRotationZ(G::StraightV, G::FourDir, D::Down, 1.0f), 1.0f);
  auto message = [&](G driven, G driver, D d) {
    try {
      c.GetRotationZ(driven, driver, d, 0);
    } catch (const std::out_of_range& e) {
      return std::string(e.what());
    }
    // Returned when nothing was thrown. It contains neither expected phrase, so a missing error
    // fails the expectation instead of passing unnoticed.
    return std::string("no error");
  };
  // The first call lacks the driver class within an existing table, the second the whole table of
  // the driven class; both have to report a missing key.
  EXPECT_NE(message(G::StraightV, G::Cross_U_R, D::Up).find("key not found"), std::string::npos);
  EXPECT_NE(message(G::Cross_U_R, G::Start, D::Up).find("key not found"), std::string::npos);
  EXPECT_NE(message(G::StartghtH, G::Start, D::Left).find("index out of range"), std::string::npos);
  EXPECT_EQ(c.GetInsideRotateOffset(G::StraightV), 12.5f);
  EXPECT_EQ(c.GetInsideRotateOffset(G::Cross_D_L), 0.0f);
}

class GameConfigurationFile : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side from writing to, or removing, each
  // other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cogsong_config_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& text) {
    const std::string path = (dir / "game_configuration.json").string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the caller loads it. A second Write replaces the earlier text.
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(GameConfigurationFile, ShippedTablesLoadWithEveryPairATwoWheelPieceNeeds) {
  auto c = GameConfigurationFiles::Load(GameConfigurationFiles::DefaultPath());
  // at() throws on a missing pair, where operator[] would add an empty one. Five entries are
  // needed because Left reads index 4.
  for (E driven : {E::Small, E::Smallest})
    for (E driver : {E::Big, E::Small, E::Smallest}) EXPECT_EQ(c->elementGearRotateOffsetDict.at(driven).at(driver).size(), 5u);
  EXPECT_FLOAT_EQ(c->GetInsideRotateOffset(G::StraightV), 180.0f / 14);
  // One inner offset for each two-wheel type: two straight pieces and four corners.
  EXPECT_EQ(c->insideRotateOffsetDict.size(), 6u);
}

TEST_F(GameConfigurationFile, BrokenFileIsRefusedWithOneErrorNamingFileAndField) {
  std::ifstream in(GameConfigurationFiles::DefaultPath());
  const Json shipped = Json::parse(in);
  struct Case {
    const char* field;  // expected in the message; empty: a whole-file error
    std::string text;
  };
  // Each edit works on a new copy of the shipped file, so a case has exactly one broken field, and
  // the error cannot come from anything else.
  auto edited = [&](auto edit) {
    Json j = shipped;
    edit(j);
    return j.dump();
  };
  const Case cases[] = {
      {"", "{\"elementGearRotateOffsetDict\": "},
      {"", "[1, 2]"},
      {"elementGearRotateOffsetDict", edited([](Json& j) { j.erase("elementGearRotateOffsetDict"); })},
      {"elementGearRotateOffsetDict.Tiny", edited([](Json& j) { j["elementGearRotateOffsetDict"]["Tiny"] = Json::object(); })},
      {"elementGearRotateOffsetDict.Small.Big", edited([](Json& j) { j["elementGearRotateOffsetDict"]["Small"]["Big"].erase(4); })},
      {"elementGearRotateOffsetDict.Small.Small[2]", edited([](Json& j) { j["elementGearRotateOffsetDict"]["Small"]["Small"][2] = "ten"; })},
      {"elementGearRotateOffsetDict.Smallest.Small", edited([](Json& j) { j["elementGearRotateOffsetDict"]["Smallest"].erase("Small"); })},
      {"insideRotateOffsetDict.Wheel", edited([](Json& j) { j["insideRotateOffsetDict"]["Wheel"] = 1; })},
      {"insideRotateOffsetDict.FourDir", edited([](Json& j) { j["insideRotateOffsetDict"]["FourDir"] = 1; })},
      {"offsets", edited([](Json& j) { j["offsets"] = 1; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write(c.text);
    try {
      GameConfigurationFiles::Load(path);
      // Reached only when Load returns normally, so a broken file that is accepted fails its case
      // while the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      if (*c.field) {
        EXPECT_NE(what.find("field \"" + std::string(c.field) + "\""), std::string::npos) << what;
      } else {
        // When the file as a whole cannot be used there is no field to blame, so the message must
        // name the path alone.
        EXPECT_EQ(what.find("field"), std::string::npos) << what;
      }
    }
  }
  // A file that does not exist is reported with the same error type as a malformed one, so a
  // caller needs only one handler.
  EXPECT_THROW(GameConfigurationFiles::Load((dir / "absent.json").string()), DataError);
}

}  // namespace
