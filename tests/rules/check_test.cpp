// SPDX-License-Identifier: MIT
// The rule as a plain function: senses, starting angles and jams on small boards; the linear
// walk against the plain walk on random boards; the explanation of a jam; the outcome-only
// check. Nothing here has a scene.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "common/offset_tables.h"
#include "draw_board.h"
#include "plain_walk.h"
#include "puzzle/rules/check.h"
#include "puzzle/rules/game_extension.h"

namespace {

using namespace Rules;
using D = Direction;
using R = RotateDirection;
using G = GearType;
using E = GearElementType;

using DrawBoard::Draw;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Euler& a, const Euler& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

std::string Text(const Euler& e) {
  std::ostringstream s;
  s.precision(9);
  s << "(" << e.x << ", " << e.y << ", " << e.z << ")";
  return s.str();
}

std::string Text(const std::span<const Cell>& chain) {
  std::string s;
  for (const Cell& c : chain) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return s;
}

class CheckTest : public ::testing::Test {
 protected:
  const CheckResult& Run(const Board& b, std::vector<Euler> starts = {}) {
    board = b;
    startWheels = std::move(starts);
    return Check(board, config, ws, {startWheels});
  }
  GameConfiguration config = OffsetTables::Distinct();
  Board board;
  std::vector<Euler> startWheels;
  Workspace ws;
};

// ---------------------------------------------------------------------------------------------
// The rule on small boards.

TEST_F(CheckTest, StartDrivesASingleWheelAgainstItsSenseAtTheFixedAngle) {
  for (float e : {0.0f, 30.5f, 200.0f, 359.75f}) {
    SCOPED_TRACE(e);
    const CheckResult& r = Run(Draw({"SF"}), {{0, 0, e}});
    const PieceResult& f = r.At({1, 0});
    EXPECT_TRUE(f.connected);
    EXPECT_TRUE(f.driven);
    for (D d : {D::Up, D::Right, D::Down, D::Left}) EXPECT_EQ(f.RotateDir(d), R::CounterClockwise) << ToString(d);
    EXPECT_EQ(f.NearbyRotateDir(D::Left), R::Clockwise);
    EXPECT_EQ(f.NearbyRotateDir(D::Up), R::None);
    EXPECT_TRUE(SameBits(f.wheels[0], Euler{0, 0, -37.048f - e})) << Text(f.wheels[0]);
    EXPECT_FALSE(r.stuck);
    EXPECT_EQ(r.outcome, Outcome::Won) << "no End: won";
    // The source is never driven: connected and clockwise throughout, its wheel not set.
    const PieceResult& s = r.At({0, 0});
    EXPECT_TRUE(s.connected);
    EXPECT_FALSE(s.driven);
    EXPECT_EQ(s.RotateDir(D::Right), R::Clockwise);
    EXPECT_EQ(s.NearbyRotateDir(D::Right), R::None);
  }
}

TEST_F(CheckTest, TwoWheelPieceTakesTheTableAngleAndInnerOffsetAndDrivesOn) {
  const float e = 123.25f;
  const CheckResult& r = Run(Draw({"S", "V", "F"}), {{0, 0, e}});
  const PieceResult& v = r.At({0, 1});
  const PieceResult& f = r.At({0, 2});
  EXPECT_EQ(v.RotateDir(D::Up), R::CounterClockwise);
  EXPECT_EQ(v.RotateDir(D::Down), R::Clockwise);
  EXPECT_EQ(v.NearbyRotateDir(D::Up), R::Clockwise);
  EXPECT_EQ(f.RotateDir(D::Left), R::CounterClockwise);
  EXPECT_EQ(f.NearbyRotateDir(D::Up), R::Clockwise);
  const float t = config.elementGearRotateOffsetDict[E::Small][E::Big][static_cast<int>(D::Up)];
  const float o = config.insideRotateOffsetDict[G::StraightV];
  const float up = t - 2.0f * e;
  EXPECT_TRUE(SameBits(v.wheels[0], Euler{0, 0, up})) << Text(v.wheels[0]);
  EXPECT_TRUE(SameBits(v.wheels[1], Euler{0, 0, o - up})) << Text(v.wheels[1]);
  // The FourDir is driven by the Down wheel as it reads back (z brought into [0, 360), and x may
  // come back as -0: the angles carried over are the read-back ones).
  const Euler down = ReadBack(v.wheels[1]);
  EXPECT_NE(down.z, v.wheels[1].z);
  EXPECT_TRUE(SameBits(f.wheels[0], Euler{down.x, down.y, -37.048f - down.z})) << Text(f.wheels[0]);
}

TEST_F(CheckTest, LinksNeedFacingSocketsOnBothSidesAndStopAtTheEdge) {
  // A StraightV beside the source has no Left socket; a Block has none; the edge links nothing.
  const CheckResult& r = Run(Draw({"SVF", "BF.", "F.."}));
  EXPECT_FALSE(r.At({1, 0}).connected);
  EXPECT_FALSE(r.At({2, 0}).connected);
  EXPECT_FALSE(r.At({0, 1}).connected) << "a Block is never driven";
  EXPECT_FALSE(r.At({1, 1}).connected) << "not linked to the StraightV above (it has a Down socket) through the Block";
  EXPECT_FALSE(r.At({0, 2}).connected);
}

TEST_F(CheckTest, CornerDrivenTheSameWayAtBothSocketsIsStuckAWheelIsNot) {
  struct Case {
    const char* row1;
    bool stuck;
  };
  for (Case c : {Case{"F4", true}, Case{"FF", false}}) {
    SCOPED_TRACE(c.row1);
    const CheckResult& r = Run(Draw({"SF", c.row1}));
    const PieceResult& x = r.At({1, 1});
    EXPECT_TRUE(x.connected);
    EXPECT_EQ(x.NearbyRotateDir(D::Left), R::CounterClockwise);
    EXPECT_EQ(x.NearbyRotateDir(D::Up), R::CounterClockwise);
    EXPECT_EQ(r.stuck, c.stuck);
    EXPECT_EQ(r.outcome, c.stuck ? Outcome::Jammed : Outcome::Won);
    EXPECT_EQ(r.firstStuck, (c.stuck ? Cell{1, 1} : Cell{-1, -1}));
  }
}

TEST_F(CheckTest, WalksFromSeveralSourcesAddUpAndTheFirstStuckGearIsInBoardOrder) {
  {
    SCOPED_TRACE("two gears between the sources");
    const CheckResult& r = Run(Draw({"SFFS"}));
    EXPECT_EQ(r.At({1, 0}).NearbyRotateDir(D::Left), R::Clockwise);
    EXPECT_EQ(r.At({1, 0}).NearbyRotateDir(D::Right), R::CounterClockwise);
    EXPECT_EQ(r.At({2, 0}).NearbyRotateDir(D::Left), R::CounterClockwise);
    EXPECT_EQ(r.At({2, 0}).NearbyRotateDir(D::Right), R::Clockwise);
    EXPECT_EQ(r.firstStuck, (Cell{1, 0}));
    ASSERT_EQ(r.WalkStarts().size(), 2u);
    EXPECT_EQ(r.WalkOrder()[r.WalkStarts()[1]].cell, 3u) << "the second walk starts at the second source";
  }
  {
    SCOPED_TRACE("one gear between the sources");
    const CheckResult& r = Run(Draw({"SFS"}), {{0, 0, 10}, {0, 0, 50}});
    EXPECT_FALSE(r.stuck);
    EXPECT_EQ(r.At({1, 0}).NearbyRotateDir(D::Left), R::Clockwise);
    EXPECT_EQ(r.At({1, 0}).NearbyRotateDir(D::Right), R::Clockwise);
    // The second walk drives it last: its wheel follows the source on the right.
    EXPECT_TRUE(SameBits(r.At({1, 0}).wheels[0], Euler{0, 0, -37.048f - 50}));
  }
}

TEST_F(CheckTest, SourcesNeverDriveEachOtherAndALoneSourceDrivesNothing) {
  const CheckResult& touching = Run(Draw({"SS"}));
  EXPECT_FALSE(touching.stuck);
  for (int x : {0, 1}) {
    EXPECT_TRUE(touching.At({x, 0}).connected);
    EXPECT_FALSE(touching.At({x, 0}).driven);
    EXPECT_EQ(touching.At({x, 0}).NearbyRotateDir(D::Left), R::None);
  }
  const CheckResult& lone = Run(Draw({"S.F", ".BE"}));
  EXPECT_FALSE(lone.stuck);
  EXPECT_FALSE(lone.everyEndTurns);
  EXPECT_EQ(lone.outcome, Outcome::NotYet);
  for (Cell c : {Cell{2, 0}, Cell{2, 1}}) {
    EXPECT_FALSE(lone.At(c).connected);
    EXPECT_EQ(lone.At(c).RotateDir(D::Up), R::None);
  }
  ASSERT_EQ(lone.WalkOrder().size(), 1u) << "the walk holds its Start only";
}

TEST_F(CheckTest, AMissingOffsetPairOrShortListFailsOnlyWhenADriveNeedsIt) {
  GameConfiguration broken = config;
  broken.elementGearRotateOffsetDict[E::Small].erase(E::Big);
  EXPECT_THROW(Check(Draw({"S", "V"}), broken, ws), std::out_of_range);
  EXPECT_NO_THROW(Check(Draw({"SF"}), broken, ws)) << "single wheels use no table";
  EXPECT_NO_THROW(Check(Draw({"S", "V"}), broken, ws, {.startWheels = {}, .outcomeOnly = true})) << "the outcome needs no angle";
  broken = config;
  broken.elementGearRotateOffsetDict[E::Smallest][E::Big].resize(2);
  EXPECT_THROW(Check(Draw({"S4"}), broken, ws), std::out_of_range) << "a Cross_L_U is driven at its Left socket (index 4)";
  EXPECT_NO_THROW(Check(Draw({"S1"}), broken, ws)) << "no link: a Cross_U_R has no Left socket";
}

// ---------------------------------------------------------------------------------------------
// Why a board jams.

TEST_F(CheckTest, AJamNamesTheStuckGearItsTwoSocketsAndTheChainOfEachDrive) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Cell gear;
    D first, other;
    const char* firstChain;
    const char* otherChain;
    // What each drive makes of the wheel at the other socket.
    R firstSense, otherSense;
  };
  const Case cases[] = {
      // The corner piece is driven counter-clockwise at both sockets, each through one gear. Its
      // Up wheel meshes with the drive from above (so turns clockwise by it) and with its Left
      // wheel, which the drive from the left turns clockwise (so the Up wheel counter-clockwise).
      {"corner", {"SF", "F4"}, {1, 1}, D::Left, D::Up, "(0,1)(0,0)", "(1,0)(0,0)", R::CounterClockwise, R::Clockwise},
      // Each middle gear is driven from its own source and, the other way, through the other
      // middle gear by the far source: the first walk records its left socket, the second its right.
      // The gear at (2,0) turns counter-clockwise, so it would turn this one clockwise; the source
      // on the left, counter-clockwise.
      {"two sources", {"SFFS"}, {1, 0}, D::Right, D::Left, "(2,0)(3,0)", "(0,0)", R::Clockwise, R::CounterClockwise},
      // Both drives of the corner piece come through the middle gear, which two gears one link
      // nearer the source drive: the chain runs through the one whose drive came last in the
      // walk's order (the one below the source: the source lists it after the one beside it).
      {"shared middle", {"SF.", "FFF", ".F4"}, {2, 2}, D::Left, D::Up, "(1,2)(1,1)(0,1)(0,0)", "(2,1)(1,1)(0,1)(0,0)",
       R::CounterClockwise, R::Clockwise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CheckResult& r = Run(Draw(c.rows));
    ASSERT_TRUE(r.stuck);
    const JamExplanation* jam = r.Jam();
    ASSERT_NE(jam, nullptr);
    EXPECT_EQ(jam->gear, c.gear);
    EXPECT_EQ(jam->firstSocket, c.first) << ToString(jam->firstSocket);
    EXPECT_EQ(jam->otherSocket, c.other) << ToString(jam->otherSocket);
    EXPECT_EQ(Text(jam->firstChain), c.firstChain);
    EXPECT_EQ(Text(jam->otherChain), c.otherChain);
    EXPECT_EQ(jam->firstSense, c.firstSense) << ToString(jam->firstSense);
    EXPECT_EQ(jam->otherSense, c.otherSense) << ToString(jam->otherSense);
    // The two drives disagree as the jam test says.
    const PieceResult& g = r.At(c.gear);
    EXPECT_NE(g.NearbyRotateDir(c.first), R::None);
    EXPECT_NE(g.NearbyRotateDir(c.other), R::None);
  }
  EXPECT_EQ(Run(Draw({"SFF"})).Jam(), nullptr);
  EXPECT_EQ(Check(Draw({"SF", "F4"}), config, ws, {.startWheels = {}, .outcomeOnly = true}).Jam(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The linear walk leaves exactly what the plain walk leaves.

std::string Picture(const Board& b) {
  const std::string kinds = ".SEFVH1234B";
  std::string s;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) s += kinds[static_cast<std::size_t>(b.Piece({x, y}))];
    s += "\n";
  }
  return s;
}

// Empty when the check's result is the plain walk's; otherwise the first difference.
std::string Compare(const Board& b, const PlainWalk& want, const CheckResult& got) {
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) {
      const GearType type = b.Piece({x, y});
      if (type == G::None) continue;
      const PlainWalk::Piece& w = want.At({x, y});
      const PieceResult& g = got.At({x, y});
      const std::string where = std::string(ToString(type)) + " at (" + std::to_string(x) + ", " + std::to_string(y) + "): ";
      if (w.connected != g.connected) return where + "connected";
      if (w.driven != g.driven) return where + "driven";
      for (const auto& [d, v] : w.rotateDir)
        if (g.RotateDir(d) != v) return where + "rotateDir " + std::string(ToString(d));
      for (const auto& [d, v] : w.nearbyRotateDir)
        if (g.NearbyRotateDir(d) != v) return where + "nearbyRotateDir " + std::string(ToString(d));
      if (w.driven)
        for (std::size_t i = 0; i < w.wheels.size(); ++i)
          if (!SameBits(w.wheels[i], g.wheels[i])) return where + "wheel " + std::to_string(i) + " " + Text(w.wheels[i]) + " vs " + Text(g.wheels[i]);
    }
  return {};
}

TEST(CheckAgainstPlainWalk, TheLinearWalkLeavesExactlyWhatThePlainWalkLeavesOnRandomBoards) {
  std::mt19937 rng(20240611);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  GameConfiguration config;
  const G pieces[] = {G::FourDir, G::End, G::StraightV, G::StartghtH, G::Cross_U_R, G::Cross_R_D, G::Cross_D_L, G::Cross_L_U, G::Block};
  Workspace ws;  // one workspace for every board: it must carry nothing over from one to the next
  int boardsWithJam = 0, boardsWithRepeats = 0;
  for (int round = 0; round < 300; ++round) {
    // Fresh offset tables every round: any values, some inner offsets left out.
    OffsetTables::Randomise(config, rng);

    const int w = pick(1, 8), h = pick(1, 8);
    const float density = std::array<float, 3>{0.5f, 0.85f, 1.0f}[static_cast<std::size_t>(pick(0, 2))];
    // Half the boards are open fields of single wheels, where gears are reached by many routes.
    const float single = round % 2 == 0 ? 0.75f : 0.3f;
    Board board(w, h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (uniform(0, 1) < density) board.SetPiece({x, y}, uniform(0, 1) < single ? G::FourDir : pieces[pick(0, 8)]);
    const int starts = pick(1, 3);
    for (int s = 0; s < starts; ++s) board.SetPiece({pick(0, w - 1), pick(0, h - 1)}, G::Start);
    // Every source stands somewhere arbitrary; some lean out of the board's plane, so that x and
    // y are carried over too.
    std::vector<Euler> wheels;
    for (int s = 0; s < starts; ++s) {
      const bool lean = pick(0, 4) == 0;
      wheels.push_back(ReadBack({lean ? uniform(0, 30) : 0.0f, lean ? uniform(0, 30) : 0.0f, uniform(0, 360)}));
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", board:\n" + Picture(board));

    PlainWalk plain(board, config);
    const Cell plainStuck = plain.Run(wheels);
    if (plain.repeats > 0) ++boardsWithRepeats;

    const CheckResult& r = Check(board, config, ws, {wheels});
    ASSERT_EQ(Compare(board, plain, r), "");
    ASSERT_EQ(r.firstStuck, plainStuck);
    ASSERT_EQ(r.stuck, (plainStuck != Cell{-1, -1}));
    ASSERT_EQ(r.everyEndTurns, plain.EveryEndTurns());
    if (r.stuck) {
      ++boardsWithJam;
      ASSERT_NE(r.Jam(), nullptr);
      // The two drives give the wheel at the other socket opposite senses.
      EXPECT_NE(r.Jam()->firstSense, R::None);
      EXPECT_EQ(r.Jam()->otherSense, GameExtension::OppositeRotateDirection(r.Jam()->firstSense));
      // Each chain runs from the stuck gear's neighbour back to a Start, one link at a time.
      for (auto [socket, chain] : {std::pair{r.Jam()->firstSocket, r.Jam()->firstChain}, std::pair{r.Jam()->otherSocket, r.Jam()->otherChain}}) {
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(chain.front(), Neighbour(r.firstStuck, socket));
        EXPECT_EQ(board.Piece(chain.back()), G::Start);
        for (std::size_t i = 1; i < chain.size(); ++i)
          EXPECT_EQ(std::abs(chain[i].x - chain[i - 1].x) + std::abs(chain[i].y - chain[i - 1].y), 1);
      }
    }
    // Asked for the outcome only, the check decides the same.
    const Outcome full = r.outcome;
    const CheckResult& quick = Check(board, config, ws, {.startWheels = wheels, .outcomeOnly = true});
    ASSERT_EQ(quick.outcome, full);
    ASSERT_EQ(quick.firstStuck, plainStuck);
  }
  // The sample must hold both kinds of outcome and boards where the plain walk repeats gears.
  EXPECT_GT(boardsWithJam, 20);
  EXPECT_LT(boardsWithJam, 280);
  EXPECT_GT(boardsWithRepeats, 100);
}

}  // namespace
