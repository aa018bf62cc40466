// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "board_fixture.h"
#include "game_controller_test_access.h"
#include "core/pool/fast_pool_manager.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/assets.h"
#include "puzzle/board_assets.h"
#include "puzzle/rules/gear_traits.h"

// Both tables are indexed [x][y], so each inner list is a column from top to bottom: {{F, H}, {V,
// B}} puts H at (0, 1) and V at (1, 0). The gears, and the tiles when given, need at least w
// columns of h numbers, since the loops index them directly.
std::string LevelJson(int w, int h, const std::vector<std::vector<int>>& gears, const std::vector<std::vector<int>>& tiles) {
  Engine::Json j;
  j["size"] = {{"x", w}, {"y", h}};
  Engine::Json t = Engine::Json::array(), g = Engine::Json::array();
  for (int x = 0; x < w; ++x) {
    Engine::Json tc = Engine::Json::array(), gc = Engine::Json::array();
    for (int y = 0; y < h; ++y) {
      // Without a tile table every cell gets 0, a Normal tile; a 1 makes it Locked.
      tc.push_back(tiles.empty() ? 0 : tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
      gc.push_back(gears[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]);
    }
    t.push_back(tc);
    g.push_back(gc);
  }
  j["Tiles"] = t;
  j["Gears"] = g;
  return j.dump();
}

namespace {

// These are the numbers written to "Gears" for a cell. A 0 leaves the cell without a piece, and 7
// has no shorthand here.
constexpr int S = 1, E = 2, F = 3, V = 4, H = 5, UR = 6, DL = 8, LU = 9, B = 10;

// The dictionary holds one link per direction; an empty link converts to false.
bool Linked(Gear* g, Direction d) { return static_cast<bool>(g->connectedGearDict.At(d)); }

TEST_F(BoardFixture, OneCellBoardHasNoNeighbours) {
  GameController* gc = Play(LevelJson(1, 1, {{S}}));
  Tile* t = gc->Grid(0, 0).get();
  for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left})
    EXPECT_EQ(gc->GetNeighborTile({0, 0}, d), nullptr);
  // Direction::None means the cell itself, so it gives a tile even where no real neighbour exists.
  EXPECT_EQ(gc->GetNeighborTile({0, 0}, Direction::None), t);
}

TEST_F(BoardFixture, GearsAreListedColumnByColumnAndLinkedWhenSocketsFace) {
  // (0,0) FourDir, (0,1) StartghtH, (1,0) StraightV, (1,1) Block.
  GameController* gc = Play(LevelJson(2, 2, {{F, H}, {V, B}}));
  // Blocks are listed here too, although they link to nothing and belong to no category.
  ASSERT_EQ(gc->gearList.size(), 4u);
  const Engine::Vec2i order[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  // The list runs through y inside x, so (0, 1) comes before (1, 0). Teardown logs the gears in
  // this same order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gc->gearList[static_cast<std::size_t>(i)]->CurTile->GridCoord(), order[i]);
  Gear* four = GearAt(gc, 0, 0);
  Gear* horiz = GearAt(gc, 0, 1);
  Gear* vert = GearAt(gc, 1, 0);
  Gear* block = GearAt(gc, 1, 1);
  // FourDir (0,0) and StraightV (1,0): the straight piece has no Left socket, so neither links.
  EXPECT_FALSE(Linked(four, Direction::Right));
  // FourDir (0,0) above StartghtH (0,1): no Up socket below, so neither links.
  EXPECT_FALSE(Linked(four, Direction::Down));
  // At the board's edge nothing links.
  EXPECT_FALSE(Linked(four, Direction::Up));
  EXPECT_FALSE(Linked(four, Direction::Left));
  // StartghtH (0,1) to the Block at (1,1): a Block has no sockets.
  EXPECT_FALSE(Linked(horiz, Direction::Right));
  EXPECT_EQ(block->connectedGearDict.Count(), 0u);
  // The straight piece has a Down socket, but the Block below it offers none: one open side is not
  // enough for a link.
  EXPECT_FALSE(Linked(vert, Direction::Down));
  EXPECT_TRUE(gc->CategoryList(GearCategory::Normal).size() == 3u);
  EXPECT_FLOAT_EQ(block->rotateSpeed(), 0.0f);

  // Two FourDir side by side link both ways.
  Engine::Scene::Clear();
  // The scene is built anew, so gc and the gears have to be fetched again; the pointers above
  // belong to the first board.
  gc = Play(LevelJson(2, 1, {{F}, {F}}));
  // A link is stored on both gears, each under its own side: Right on the left gear, Left on the
  // right one.
  EXPECT_EQ(GearAt(gc, 0, 0)->connectedGearDict.At(Direction::Right).get(), GearAt(gc, 1, 0));
  EXPECT_EQ(GearAt(gc, 1, 0)->connectedGearDict.At(Direction::Left).get(), GearAt(gc, 0, 0));
}

TEST_F(BoardFixture, CategoriesSpeedsAndMovability) {
  // Read by column: Start (0, 0) and End (0, 1), then V and DL, then the Block (2, 0) and a
  // FourDir (2, 1). The last 1 in the tile table locks the cell under that FourDir.
  GameController* gc = Play(LevelJson(3, 2, {{S, E}, {V, DL}, {B, F}}, {{0, 0}, {0, 0}, {0, 1}}));
  EXPECT_EQ(gc->CategoryList(GearCategory::Start).size(), 1u);
  EXPECT_EQ(gc->CategoryList(GearCategory::End).size(), 1u);
  EXPECT_EQ(gc->CategoryList(GearCategory::Normal).size(), 3u);  // V, DL, F; the Block in none
  EXPECT_EQ(gc->gearList.size(), 6u);
  // The speed depends on the kind of piece: 200 for this straight one, 280 for the corner, 100 for
  // the Start.
  EXPECT_FLOAT_EQ(GearAt(gc, 1, 0)->rotateSpeed(), 200.0f);
  EXPECT_FLOAT_EQ(GearAt(gc, 1, 1)->rotateSpeed(), 280.0f);
  EXPECT_FLOAT_EQ(GearAt(gc, 0, 0)->rotateSpeed(), 100.0f);
  // Two things can pin a gear: its kind (Start and End) or a Locked tile under it. The FourDir is
  // held by its tile alone.
  EXPECT_FALSE(GearAt(gc, 0, 0)->CanMove());  // Start
  EXPECT_FALSE(GearAt(gc, 0, 1)->CanMove());  // End
  EXPECT_TRUE(GearAt(gc, 2, 0)->CanMove());   // Block on a Normal tile
  EXPECT_FALSE(GearAt(gc, 2, 1)->CanMove());  // FourDir on a Locked tile
}

// A lifted gear, glows and all, is drawn above everything else in the scene (the other pieces,
// the first-time caption, every label and panel of the screens) in its own order; put down, every
// order is back and the glows hide.
TEST_F(BoardFixture, PickUpDrawsTheGearAndItsGlowsAboveEverythingAndPutsThemBack) {
  GameController* gc = Play(LevelJson(2, 1, {{F}, {F}}));
  Gear* g = GearAt(gc, 0, 0);
  ASSERT_FALSE(g->glows.empty());
  std::vector<Engine::Renderer*> mine;
  // The true asks for inactive objects too; the glows are hidden until the lift and would
  // otherwise be missing from the gear's own parts.
  g->gameObject()->GetComponentsInChildren(mine, true);
  const std::vector<Engine::Renderer*> all = Engine::FindObjectsOfType<Engine::Renderer>(true);
  std::map<const Engine::Renderer*, int> before;
  // The orders are noted before the lift, as the reference for both the differences while held and
  // the values after the gear is put down.
  for (const Engine::Renderer* r : all) before[r] = r->sortingOrder;
  // This guards the test itself: in a scene with little besides the two gears, being above
  // everything would prove nothing.
  ASSERT_GT(all.size(), mine.size() + 10) << "the screens' labels and images are in the scene";
  g->PickUp(true);
  int othersTop = INT_MIN;
  for (const Engine::Renderer* r : all)
    if (std::find(mine.begin(), mine.end(), r) == mine.end()) othersTop = std::max(othersTop, r->sortingOrder);
  for (const Engine::Renderer* r : mine) {
    EXPECT_GT(r->sortingOrder, othersTop) << r->gameObject()->name();
    // Every pair must keep its difference, so the lift has to add the same amount to all parts:
    // orders 2 and 5 may become 102 and 105, but not 102 and 103.
    for (const Engine::Renderer* o : mine)
      EXPECT_EQ(r->sortingOrder - o->sortingOrder, before[r] - before[o]) << "the gear's own parts keep their order";
  }
  for (auto& glow : g->glows) EXPECT_TRUE(glow->gameObject()->activeSelf());
  for (bool lift : {false, false}) {  // a second put-down changes nothing more
    g->PickUp(lift);
    for (const Engine::Renderer* r : all) EXPECT_EQ(r->sortingOrder, before[r]) << r->gameObject()->name();
    for (auto& glow : g->glows) EXPECT_FALSE(glow->gameObject()->activeSelf());
  }
  // Held when the board is rebuilt: the gear back from its pool is among the pieces again.
  g->PickUp(true);
  // The gear is still lifted here and no put-down follows. The restart itself has to restore the
  // orders, or the reused gear would stay above the other pieces.
  gc->RestartGame();
  for (const Engine::Renderer* r : mine) EXPECT_EQ(r->sortingOrder, before[r]) << r->gameObject()->name();
}

TEST_F(BoardFixture, RestartsReuseEveryTileAndGearFromTheirPools) {
  GameController* gc = Play(LevelJson(3, 3, {{S, F, V}, {H, B, UR}, {LU, DL, E}}));
  // Inactive objects are counted as well, so one waiting in a pool is seen too. An extra object
  // made by a restart would add a new id and make the set differ.
  auto collect = [] {
    std::set<int> ids;
    for (Gear* g : Engine::FindObjectsOfType<Gear>(true)) ids.insert(g->GetInstanceID());
    for (Tile* t : Engine::FindObjectsOfType<Tile>(true)) ids.insert(t->GetInstanceID());
    return ids;
  };
  // The reference is taken after one restart, so that the later ones are compared with a board
  // that has already been through its pools.
  gc->RestartGame();
  const std::set<int> afterFirst = collect();
  for (int i = 0; i < 25; ++i) {
    gc->RestartGame();
    Engine::Frame::Run(1.0f / 60.0f);
    EXPECT_EQ(collect(), afterFirst) << "restart " << i;
    // Equal ids alone would not show that the gears are on the board, since pooled ones count too;
    // all nine cells must also be listed.
    EXPECT_EQ(gc->gearList.size(), 9u);
  }
}

TEST_F(BoardFixture, ARestartBuildsEveryCellFromTheObjectsItHadAndLogsTheGearsInBoardOrder) {
  // Several gears of one kind share a pool: each must come back to its own cell; the tiles of
  // two kinds each go back to their own pool.
  GameController* gc = Play(LevelJson(3, 3, {{S, F, F}, {F, B, V}, {F, F, E}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}));
  // The pairs hold addresses, so comparing them checks that each cell has the very same tile and
  // gear objects, not just ones of the same kind.
  auto cells = [gc] {
    std::vector<std::pair<const Tile*, const Gear*>> out;
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) out.emplace_back(gc->Grid(x, y).get(), GearAt(gc, x, y));
    return out;
  };
  const auto before = cells();
  // The names are collected before any restart. As the gears return to their own cells, the same
  // list serves for all three rounds.
  std::vector<std::string> names;
  for (const auto& g : gc->gearList) names.push_back("destroy ship " + g->gameObject()->name());
  for (int i = 0; i < 3; ++i) {
    Engine::LogCapture log;
    gc->RestartGame();
    Engine::Frame::Run(1.0f / 60.0f);
    std::vector<std::string> lines;
    // rfind with position 0 matches only at the start of the text, so it works as a prefix test
    // and other log lines are passed over.
    for (const auto& t : log.Texts())
      if (t.rfind("destroy ship ", 0) == 0) lines.push_back(t);
    EXPECT_EQ(lines, names) << "restart " << i;
    EXPECT_EQ(cells(), before) << "restart " << i;
  }
}

TEST_F(BoardFixture, AGearBackFromItsPoolNeitherGlowsNorWobbles) {
  struct Case {
    const char* name;
    bool nudge;
    bool pickUp;
  };
  // The nudge leaves a tween behind and the lift leaves glows; the cases try each alone, both
  // together, and neither as the control.
  const Case cases[] = {{"nudged", true, false}, {"picked up", false, true}, {"both", true, true}, {"neither", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Scene::Clear();
    GameController* gc = Play(LevelJson(2, 1, {{S}, {F}}));
    Gear* g = GearAt(gc, 1, 0);
    if (c.nudge) g->Nudge();
    if (c.pickUp) g->PickUp(true);
    Engine::Frame::Run(1.0f / 60.0f);
    // This confirms the starting point: after a frame a nudged gear really is in motion, and a
    // lift alone starts no tween on its transform.
    ASSERT_EQ(Engine::Tweens::IsTweening(g->transform()), c.nudge);
    gc->RestartGame();
    // Only if the same object returns can leftovers of its earlier life show, so the checks below
    // depend on this one.
    ASSERT_EQ(GearAt(gc, 1, 0), g) << "the same gear comes back to its cell";
    EXPECT_FALSE(Engine::Tweens::IsTweening(g->transform()));
    for (auto& glow : g->glows) EXPECT_FALSE(glow->gameObject()->activeSelf());
    // Ten frames give a surviving tween time to turn the gear; the angle then has to be still at
    // zero.
    for (int i = 0; i < 10; ++i) Engine::Frame::Run(1.0f / 60.0f);
    EXPECT_NEAR(g->transform()->localEulerAngles().z, 0.0f, 1e-4f);
  }
}

TEST_F(BoardFixture, AColourFadeOfTheOldBoardDoesNotTintTheGearOnTheNewOne) {
  // The unlinked piece stays idle after a restart and starts no fade of its own: a fade to the
  // jam's colour begun just before the restart must not carry on over it.
  GameController* gc = Play(LevelJson(3, 1, {{S}, {0}, {F}}));
  Gear* g = GearAt(gc, 2, 0);
  // The settled colour is taken after a restart and 30 frames, the same steps as in the second
  // half, so the two colours can be compared exactly.
  gc->RestartGame();
  for (int i = 0; i < 30; ++i) Engine::Frame::Run(1.0f / 60.0f);
  ASSERT_EQ(GearAt(gc, 2, 0), g);
  // This is a copy, not a reference: the material's colour changes below and the old value is
  // still needed.
  const Engine::ColorRGBA settled = g->meshRenderers.at(0)->material()->color;

  g->PlayStuck();
  Engine::Frame::Run(1.0f / 60.0f);  // the fade is under way
  // The fade must already have changed the colour, or the restart would have nothing to stop and
  // the test would pass for no reason.
  ASSERT_NE(g->meshRenderers.at(0)->material()->color, settled);
  gc->RestartGame();
  for (int i = 0; i < 30; ++i) Engine::Frame::Run(1.0f / 60.0f);
  ASSERT_EQ(GearAt(gc, 2, 0), g);
  EXPECT_EQ(g->meshRenderers.at(0)->material()->color, settled);
}

TEST_F(BoardFixture, TearDownEmptiesTheBoardAndReturnsEveryGear) {
  GameController* gc = Play(LevelJson(2, 2, {{S, F}, {0, E}}));
  Engine::LogCapture log;
  // This runs the teardown alone, without the rebuild that follows it in a restart, so the empty
  // state can be looked at.
  GameControllerTestAccess::RemoveAllObject(gc);
  int lines = 0;
  // Each comparison adds 0 or 1. The 2 x 2 level has one empty cell, so three gears give three
  // lines.
  for (const auto& t : log.Texts()) lines += t.rfind("destroy ship ", 0) == 0;
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(gc->gridSize(), (Engine::Vec2i{0, 0}));
  EXPECT_TRUE(gc->gearList.empty());
  EXPECT_TRUE(gc->CategoryList(GearCategory::Start).empty());
  EXPECT_TRUE(gc->Grid.IsMissing());
  // Both a corner that was on the board and its opposite are asked. Even None, which gives the
  // cell's own tile on a live board, must give null now and not reach into the missing grid.
  for (Engine::Vec2i p : {Engine::Vec2i{0, 0}, Engine::Vec2i{1, 1}})
    for (Direction d : {Direction::None, Direction::Up, Direction::Right, Direction::Down, Direction::Left})
      EXPECT_EQ(gc->GetNeighborTile(p, d), nullptr);
  // Every gear and tile went back to its pool: none is active any more.
  for (Gear* g : Engine::FindObjectsOfType<Gear>(true)) EXPECT_FALSE(g->gameObject()->activeSelf());
  // The search includes inactive objects, as a pooled tile is switched off rather than gone.
  for (Tile* t : Engine::FindObjectsOfType<Tile>(true)) EXPECT_FALSE(t->gameObject()->activeSelf());
}

// It builds on the board fixture for its clean folder, into which the tests write their own
// template, pooler and level files.
class AssetCheckTest : public BoardFixture {
 protected:
  // Loading dir/pooler.json fails with a message naming g.json and holding `expect`.
  void Refused(const std::string& expect);
};

TEST_F(AssetCheckTest, GearTemplatesThatCannotBeDrivenAreRefused) {
  BoardAssets::RegisterComponentReaders();
  App::GameData probe;
  probe.levels = std::make_shared<LevelDatabase>();
  // The empty level database keeps levels out of this: the call is made for its readers, without
  // which the component types in the JSON below would be unknown.
  App::LoadGameData(probe);  // registers every reader
  struct Case { const char* gear; const char* expect; };
  // Each case pairs a template with a part of the message it must cause. That text matters: a
  // template refused for some other reason would not count as a pass.
  const Case cases[] = {
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Up"], "gearTrans": [""], "meshRenderers": ["W"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}]})", "socket Up is listed twice"},
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Down"], "gearTrans": ["W", "W"], "meshRenderers": ["W"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}]})", "1 renderers for 2 wheels"},
      // A turn badge is a sprite, filled while the gear turns; a wheel's mark is one of three.
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Down"], "gearTrans": ["W", "X"],
           "meshRenderers": ["W", "X"], "turnBadges": ["W"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}, {"name": "X", "components": [{"type": "WheelRenderer"}]}]})",
       "field \"turnBadges[0]\""},
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Down"], "gearTrans": ["W", "X"], "meshRenderers": ["W", "X"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer", "mark": "Spinning"}]},
                        {"name": "X", "components": [{"type": "WheelRenderer"}]}]})",
       "expected None, RimTick or HatchedCentre"},
      // The pooler's index 4 is StraightV: its template must show a StraightV.
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Down", "Up"], "gearTrans": ["W", "X"], "meshRenderers": ["W", "X"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}, {"name": "X", "components": [{"type": "WheelRenderer"}]}]})",
       "field \"connectDirections\": expected [Up, Down], the sockets of StraightV in that order"},
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Down", "Left"], "gearTrans": ["W", "X"], "meshRenderers": ["W", "X"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}, {"name": "X", "components": [{"type": "WheelRenderer"}]}]})",
       "expected [Up, Down]"},
      {R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Down", "Left"], "gearTrans": ["W", "X", "Y"], "meshRenderers": ["W", "X", "Y"]}],
           "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}, {"name": "X", "components": [{"type": "WheelRenderer"}]},
                        {"name": "Y", "components": [{"type": "WheelRenderer"}]}]})",
       "expected [Up, Down]"},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Refused loads it.
    std::ofstream(dir / "g.json") << c.gear;
    // The position in gearList decides which kind a template must show: four nulls put g.json at
    // index 4. The template's own name, G, plays no part in that.
    std::ofstream(dir / "pooler.json") << R"({"tileList": [], "gearList": [null, null, null, null, "g.json"], "effectList": []})";
    Refused(c.expect);
  }
  // At index 3, a FourDir: one wheel.
  std::ofstream(dir / "g.json") << R"({"name": "G", "components": [{"type": "Gear", "connectDirections": ["Up", "Right", "Down", "Left"],
      "gearTrans": ["W", "X"], "meshRenderers": ["W", "X"]}],
      "children": [{"name": "W", "components": [{"type": "WheelRenderer"}]}, {"name": "X", "components": [{"type": "WheelRenderer"}]}]})";
  // With three nulls the file lands at index 3. Its four sockets are right for a FourDir, which
  // leaves the second wheel as the reason for the refusal.
  std::ofstream(dir / "pooler.json") << R"({"tileList": [], "gearList": [null, null, null, "g.json"], "effectList": []})";
  Refused("field \"gearTrans\": FourDir has 1 wheel, found 2");
}

// Passing takes a DataError whose text holds both the reason and the file name. ADD_FAILURE
// records a load that went through without ending the test, so the remaining cases still run.
void AssetCheckTest::Refused(const std::string& expect) {
  SCOPED_TRACE(expect);
  try {
    BoardAssets::LoadObjectPooler((dir / "pooler.json").string());
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("g.json"), std::string::npos) << e.what();
  }
}

TEST_F(AssetCheckTest, TheGearTraitsThePoolerAndTheTemplatesAgree) {
  // Every kind but None has a template at the index of its value, named after it, showing the
  // sockets (in order) and the wheels its traits give; a Start and an End have the fixed wheel art.
  std::ifstream in(Engine::Assets::Path("board/object_pooler.json"));
  // The raw JSON is read beside the loaded pooler, to check that the file itself has one slot per
  // kind and a null at index 0.
  const Engine::Json data = Engine::Json::parse(in);
  ASSERT_EQ(data["gearList"].size(), kAllGearTypes.size());
  EXPECT_TRUE(data["gearList"][0].is_null());
  App::GameData probe;
  probe.levels = std::make_shared<LevelDatabase>();
  App::LoadGameData(probe);
  // LoadGameData has filled in the pooler; probe must outlive this reference.
  const ObjectPooler& pooler = *probe.pooler;
  ASSERT_EQ(pooler.gearList.size(), kAllGearTypes.size());
  for (GearType type : kAllGearTypes) {
    const GearTraits& traits = Traits(type);
    SCOPED_TRACE(traits.name);
    // The enum value is the index, so adding or reordering a kind means changing the pooler file
    // in step with it.
    Engine::GameObject* tmpl = pooler.gearList[static_cast<std::size_t>(type)];
    if (type == GearType::None) {
      EXPECT_EQ(tmpl, nullptr);
      // None has no template, and the checks below would go through a null pointer.
      continue;
    }
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->name(), "Gear_" + std::string(traits.name));
    const Gear* g = tmpl->GetComponent<Gear>();
    ASSERT_NE(g, nullptr);
    // The traits keep sockets in a longer array of which only the first socketCount count. The
    // vectors compare in order, so the same sockets listed differently fail.
    EXPECT_EQ(g->connectDirections, std::vector<Direction>(traits.sockets.begin(), traits.sockets.begin() + traits.socketCount));
    EXPECT_EQ(g->gearTrans.size(), traits.wheels);
    EXPECT_EQ(g->meshRenderers.size(), traits.wheels);
  }
}

TEST_F(AssetCheckTest, LevelsUsingAKindWithoutTemplateAreRefused) {
  ObjectPooler pooler;
  // A non-null entry stands for a template that exists. There is no object behind the value 1, so
  // the check may compare these pointers with null but not follow them.
  pooler.tileList = {reinterpret_cast<Engine::GameObject*>(1)};  // Normal only
  // Index 0 is None and index 1 is Start; FourDir, number 3, lies past the end of the list.
  pooler.gearList = {nullptr, reinterpret_cast<Engine::GameObject*>(1)};  // Start only
  // The text goes through a real file and the level reader, which is how the error can name l.json
  // as the place of the trouble.
  auto write = [&](const std::string& text) {
    std::ofstream(dir / "l.json") << text;
    LevelDatabase db;
    db.levels.push_back(LevelFiles::LoadLevel((dir / "l.json").string()));
    return db;
  };
  // The Start has its template, so the Locked tile is the one thing left to refuse.
  auto lockedTile = write(LevelJson(1, 1, {{S}}, {{1}}));
  try {
    BoardAssets::CheckLevelsAgainstTemplates(lockedTile, pooler);
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("TileType Locked"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("l.json"), std::string::npos) << e.what();
  }
  // Here it is the other way round: the tile is Normal and has its template, and the piece does
  // not.
  auto fourDir = write(LevelJson(1, 1, {{F}}));
  try {
    BoardAssets::CheckLevelsAgainstTemplates(fourDir, pooler);
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("GearType FourDir"), std::string::npos) << e.what();
  }
}

}  // namespace
