// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;

namespace {

// Checks raycasts against box colliders, and the bounds those colliders report, in small scenes
// whose distances can be worked out by hand. The fixture empties the shared scene around each
// test, Box and Board fill it, and HitName turns a cast into the name of the object hit, or an
// empty string for a miss. Later tests cover ties, scaled and parented boxes, a camera ray and the
// flat 2D box. The two masks carry the bits of layers 1 and 8, where Board puts its surface and
// its tiles.
constexpr int kFxMask = 1 << 1;
constexpr int kTileMask = 1 << 8;

class PhysicsTest : public ::testing::Test {
 protected:
  // Scene and Time are reached through static calls, so their state outlives a test; a collider
  // left by an earlier one could be hit here.
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
  }
  void TearDown() override { Scene::Clear(); }

  static BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer) {
    GameObject* go = GameObject::Create(name);
    go->layer = layer;
    go->transform()->position(position);
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    return c;
  }

  // Two tiles on layer 8 standing on a thin drag surface on layer 1, behind them as seen from a
  // camera at z = -10 looking along +z.
  void Board() {
    // With half of each depth taken off, the tile fronts lie at z = -0.1 and the surface front at
    // z = 0.45. From z = -10 that gives the distances 9.9 and 10.45 expected below.
    Box("tileA", {0, 0, 0}, {1, 1, 0.2f}, 8);
    Box("tileB", {3, 0, 0}, {1, 1, 0.2f}, 8);
    Box("surface", {0, 0, 0.5f}, {10, 10, 0.1f}, 1);
  }

  // Besides naming the hit, this checks that a miss writes nothing to it and that point and
  // distance agree. On a miss the caller's distance is left unchanged.
  static std::string HitName(const Ray& ray, float maxDistance, int mask, float* distance = nullptr) {
    RaycastHit hit;
    // No hit can have a negative distance, so -1 still being there after a miss shows that the
    // field was not written.
    hit.distance = -1;
    if (!Physics::Raycast(ray, maxDistance, mask, hit)) {
      EXPECT_EQ(hit.collider, nullptr) << "a miss leaves the hit alone";
      EXPECT_EQ(hit.distance, -1);
      return "";
    }
    if (distance) *distance = hit.distance;
    // Normalizing makes distance a length in world units whatever the length of the ray's
    // direction.
    EXPECT_NEAR((ray.origin + ray.direction.Normalized() * hit.distance - hit.point).Length(), 0, 1e-4f);
    return hit.collider->gameObject()->name();
  }
};

}  // namespace

TEST_F(PhysicsTest, RaycastFindsTheNearestBoxOnTheMaskedLayersWithinReach) {
  Board();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Ray ray;
    float maxDistance;
    int mask;
    std::string hit;
    float distance;
  };
  // Tiles span x from -0.5 to 0.5 and from 2.5 to 3.5, so x = 1.6 passes between them. The slanted
  // ray crosses x = -0.5 after 9.5 steps but z = -0.1 only after 9.9; the later crossing is the
  // entry, and each step is sqrt(2) long. Reach and box edges are inclusive, while a box that
  // holds the ray's origin is passed over.
  const Case cases[] = {
      {"tile under the ray", {{0, 0, -10}, {0, 0, 1}}, 100, kTileMask, "tileA", 9.9f},
      {"the other tile", {{3.4f, -0.4f, -10}, {0, 0, 1}}, 100, kTileMask, "tileB", 9.9f},
      {"drag surface only", {{0, 0, -10}, {0, 0, 1}}, 100, kFxMask, "surface", 10.45f},
      {"both layers: the nearer", {{0, 0, -10}, {0, 0, 1}}, 100, kTileMask | kFxMask, "tileA", 9.9f},
      {"between the tiles", {{1.6f, 0, -10}, {0, 0, 1}}, 100, kTileMask, "", 0},
      {"between the tiles, surface behind", {{1.6f, 0, -10}, {0, 0, 1}}, 100, kTileMask | kFxMask, "surface", 10.45f},
      {"just short of reach", {{0, 0, -10}, {0, 0, 1}}, 9.8f, kTileMask, "", 0},
      {"exactly in reach", {{0, 0, -10}, {0, 0, 1}}, 9.9f, kTileMask, "tileA", 9.9f},
      {"negative reach", {{0, 0, -10}, {0, 0, 1}}, -1, kTileMask, "", 0},
      {"no layer in the mask", {{0, 0, -10}, {0, 0, 1}}, inf, 1 << 9, "", 0},
      {"away from the board", {{0, 0, -10}, {0, 0, -1}}, inf, Physics::AllLayers, "", 0},
      {"direction not of unit length", {{0, 0, -10}, {0, 0, 5}}, 100, kTileMask, "tileA", 9.9f},
      {"zero direction", {{0, 0, -10}, {0, 0, 0}}, 100, Physics::AllLayers, "", 0},
      {"slanted", {{-10, 0, -10}, {1, 0, 1}}, 100, kTileMask, "tileA", 9.9f * std::sqrt(2.0f)},
      {"parallel to faces, along x", {{-5, 0, 0}, {1, 0, 0}}, 100, kTileMask, "tileA", 4.5f},
      {"parallel to faces, outside the slab", {{-5, 0, 0.3f}, {1, 0, 0}}, 100, kTileMask, "", 0},
      {"starting inside a box", {{0, 0, 0.5f}, {0, 0, 1}}, 100, kFxMask, "", 0},
      {"starting inside one box, the next is hit", {{0, 0, 0}, {0, 0, 1}}, 100, kTileMask | kFxMask, "surface", 0.45f},
      {"grazing an edge", {{0.5f, 0.5f, -10}, {0, 0, 1}}, 100, kTileMask, "tileA", 9.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float d = -1;
    EXPECT_EQ(HitName(c.ray, c.maxDistance, c.mask, &d), c.hit);
    // HitName sets d only on a hit, so the 0 in the miss rows is a filler and is not compared.
    if (!c.hit.empty()) {
      EXPECT_NEAR(d, c.distance, 1e-4f);
    }
  }
}

// The back box is reached only when the front one is passed over. Each change is undone before the
// next, so a single cause is at work in each check.
TEST_F(PhysicsTest, InactiveDisabledAndOutOfRangeLayerCollidersAreNotHit) {
  const Ray down{{0, 0, -10}, {0, 0, 1}};
  BoxCollider* front = Box("front", {0, 0, 0}, {1, 1, 1}, 8);
  Box("back", {0, 0, 5}, {1, 1, 1}, 8);
  EXPECT_EQ(HitName(down, 100, kTileMask), "front");

  front->enabled(false);
  EXPECT_EQ(HitName(down, 100, kTileMask), "back");
  front->enabled(true);

  GameObject* parent = GameObject::Create("parent");
  front->transform()->SetParent(parent->transform());
  parent->SetActive(false);
  EXPECT_EQ(HitName(down, 100, kTileMask), "back");
  parent->SetActive(true);

  front->gameObject()->layer = 40;  // no bit of a mask names it
  // AllLayers still misses layer 40: an int mask of 32 bits has only bits 0 to 31, and shifting a
  // 32-bit 1 by 40 is undefined, so the range matters before any shift.
  EXPECT_EQ(HitName(down, 100, Physics::AllLayers), "back");
  front->gameObject()->layer = 8;

  // No frame passes before the next cast, so the collider must be gone at once. The front pointer
  // must not be used after this.
  DestroyImmediate(front->gameObject());
  EXPECT_EQ(HitName(down, 100, kTileMask), "back");
}

// Both front faces are at z = -0.5, a distance of 9.5. The second box is wider, so neither size
// nor a later place in the scene may win the tie.
TEST_F(PhysicsTest, EqualDistancesGoToTheEarlierCollider) {
  Box("first", {0, 0, 0}, {1, 1, 1}, 8);
  Box("second", {0, 0, 0}, {2, 2, 1}, 8);
  EXPECT_EQ(HitName({{0, 0, -10}, {0, 0, 1}}, 100, kTileMask), "first");
}

TEST_F(PhysicsTest, BoundsFollowPositionAndScaleButNotRotation) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->position({10, 0, 0});
  parent->transform()->localScale({2, -3, 1});
  BoxCollider* box = Box("box", {0, 0, 0}, {1, 2, 0.5f}, 8);
  // With false the box keeps its local scale of 1, so the parent's scale reaches the bounds, as
  // the extents below expect.
  box->transform()->SetParent(parent->transform(), false);
  box->transform()->localPosition({1, 1, 0});
  box->center = {0.5f, 0, 0};
  box->transform()->localEulerAngles({0, 0, 45});  // ignored: the box stays axis-aligned

  const Bounds b = box->bounds();
  // The object stands at (10, 0, 0) + (2, -3, 1) * (1, 1, 0) = (12, -3, 0). The local centre is a
  // point of the object, so it turns with it: (2, -3, 1) * (0.5, 0, 0) = (1, 0, 0) turned by 45
  // degrees. The box itself is not turned.
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR((b.center - Vec3{12 + r, -3 + r, 0}).Length(), 0, 1e-4f);
  EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);  // |2 * 1| / 2
  EXPECT_NEAR(b.extents.y, 3.0f, 1e-5f);  // |-3 * 2| / 2, never negative
  EXPECT_NEAR(b.extents.z, 0.25f, 1e-5f);

  float d = 0;
  // The top edge is at -3 + r + 3, about 0.707. One ray passes 0.01 below it and the other 0.01
  // above, which would fail if the negative scale swapped min and max.
  EXPECT_EQ(HitName({{b.center.x, b.max().y - 0.01f, -10}, {0, 0, 1}}, 100, kTileMask, &d), "box");
  EXPECT_NEAR(d, 10 - 0.25f, 1e-4f);
  EXPECT_EQ(HitName({{b.center.x, b.max().y + 0.01f, -10}, {0, 0, 1}}, 100, kTileMask), "");
}

// World to screen and back to a ray must agree. The tiles differ in the sign of both x and y, so
// an axis flipped in just one of the conversions leads to empty space, and both flipped lead to
// the wrong name.
TEST_F(PhysicsTest, ARayFromTheMainCameraThroughATilesScreenPointHitsThatTile) {
  Screen::Set(540, 960, 160);
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->transform()->position({0, 0, -10});
  auto* cam = camGo->AddComponent<Camera>();
  cam->isMain = true;
  cam->orthographicSize = 5;
  Box("near", {-1, 2, 0}, {1, 1, 0.2f}, 8);
  Box("far", {1, -2, 0}, {1, 1, 0.2f}, 8);

  for (const char* name : {"near", "far"}) {
    SCOPED_TRACE(name);
    // Comparing with a std::string compares the text; two plain char pointers would compare
    // addresses.
    const Vec3 world = name == std::string("near") ? Vec3{-1, 2, 0} : Vec3{1, -2, 0};
    const Vec3 screen = Camera::main()->WorldToScreenPoint(world);
    RaycastHit hit;
    // This has to be an ASSERT, because the lines after it dereference hit.collider.
    ASSERT_TRUE(Physics::Raycast(Camera::main()->ScreenPointToRay(screen), 100, kTileMask, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), name);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
    EXPECT_NEAR(hit.point.x, world.x, 1e-3f);
    EXPECT_NEAR(hit.point.y, world.y, 1e-3f);
    // The ray was aimed at the tile's centre at z = 0 but stops at its front face, half the 0.2
    // depth nearer.
    EXPECT_NEAR(hit.point.z, -0.1f, 1e-4f);
  }
}

TEST_F(PhysicsTest, BoxCollider2DBoundsAreAFlatRectangleOfTheScaledSize) {
  GameObject* go = GameObject::Create("cameraBox");
  go->transform()->position({1, 2, 3});
  go->transform()->localScale({2, 0.5f, 7});
  auto* box = go->AddComponent<BoxCollider2D>();
  box->offset = {1, -2};
  box->size = {4, 6};
  const Bounds b = box->bounds();
  // Offset and size are scaled per axis: x is 1 + 2 * 1 = 3 and y is 2 + 0.5 * -2 = 1. Half sizes
  // are 4 * 2 / 2 = 4 and 6 * 0.5 / 2 = 1.5. The z scale of 7 adds no depth. These values are
  // exact in binary, so plain equality works.
  EXPECT_EQ(b.center, (Vec3{3, 1, 3}));
  EXPECT_EQ(b.extents, (Vec3{4, 1.5f, 0}));
  EXPECT_EQ(b.size(), (Vec3{8, 3, 0}));
  // This is the minimum corner, (3 - 4, 1 - 1.5), so the border counts as inside; with no depth, a
  // z off by 0.01 is already outside.
  EXPECT_TRUE(b.Contains({-1, -0.5f, 3}));
  EXPECT_FALSE(b.Contains({-1, -0.5f, 3.01f}));

  RaycastHit hit;
  // The ray runs through the rectangle's centre with all layers allowed, so neither aim nor mask
  // explains the miss.
  EXPECT_FALSE(Physics::Raycast({{3, 1, -10}, {0, 0, 1}}, 100, Physics::AllLayers, hit))
      << "2D boxes are not seen by raycasts";
}
