// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "effects_test_canvas.h"
#include "platform/frame.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/trail.h"

using namespace Engine;

namespace {
constexpr float kDt = 1.0f / 60;

class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    go = GameObject::Create("comet");
    trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.05f;
  }
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }
  // Moves the object along x, one frame per step.
  void MoveAlongX(int steps, float stepLength, float startX = 0) {
    for (int i = 0; i < steps; ++i) {
      go->transform()->position({startX + stepLength * static_cast<float>(i), 0, 0});
      Frame::Run(kDt);
    }
  }

  GameObject* go = nullptr;
  TrailRenderer* trail = nullptr;
};
}  // namespace

TEST_F(TrailTest, RecordsMovesAndForgetsPointsAfterItsTime) {
  MoveAlongX(10, 0.1f);
  ASSERT_EQ(trail->positionCount(), 10);
  EXPECT_EQ(trail->GetPosition(0), (Vec3{0, 0, 0}));
  EXPECT_NEAR(trail->GetPosition(9).x, 0.9f, 1e-5f);
  EXPECT_NEAR(trail->GetAge(0), 9 * kDt, 1e-5f);

  MoveAlongX(3, 0.01f, 0.91f);  // closer than minVertexDistance to the last point
  EXPECT_EQ(trail->positionCount(), 10);

  for (int i = 0; i < 30; ++i) Frame::Run(kDt);  // standing still: the oldest expire first
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_THROW(trail->GetPosition(0), std::out_of_range);
}

TEST_F(TrailTest, ClearRemovesEveryPointAndRecordingGoesOn) {
  MoveAlongX(5, 0.1f);
  ASSERT_EQ(trail->positionCount(), 5);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  EffectsTest::RecordingCanvas canvas;
  trail->Draw(canvas);
  EXPECT_TRUE(canvas.paints.empty());

  MoveAlongX(2, 0.1f, 5.0f);  // a pooled effect reappearing elsewhere: no line back to the old place
  ASSERT_EQ(trail->positionCount(), 2);
  EXPECT_NEAR(trail->GetPosition(0).x, 5.0f, 1e-5f);
}

TEST_F(TrailTest, FullRingDropsTheOldestPoints) {
  trail->maxPoints = 4;
  go->SetActive(false);
  go->SetActive(true);  // the ring is sized when the trail is enabled
  MoveAlongX(10, 0.1f);
  ASSERT_EQ(trail->positionCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(trail->GetPosition(i).x, 0.6f + 0.1f * static_cast<float>(i), 1e-5f);
}

TEST_F(TrailTest, RecordsOnlyWhileEmittingAndActive) {
  trail->emitting = false;
  MoveAlongX(5, 0.1f);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  MoveAlongX(5, 0.1f);
  EXPECT_EQ(trail->positionCount(), 5);
  go->SetActive(false);
  MoveAlongX(5, 0.1f, 1.0f);
  EXPECT_EQ(trail->positionCount(), 5);
}

TEST_F(TrailTest, DrawsATaperingFadingRibbonFromTheObject) {
  trail->startWidth = 0.4f;
  trail->endWidth = 0.0f;
  trail->startColor = {1, 1, 0, 1};
  trail->endColor = {1, 0, 0, 0};
  MoveAlongX(28, 0.1f);  // x = 0 .. 2.7; the oldest points are close to expiring
  EffectsTest::RecordingCanvas canvas;
  trail->Draw(canvas);
  ASSERT_GE(canvas.paints.size(), 10u);
  // The first quad starts at the object (local 0) and is the widest and most opaque.
  float lastWidth = 1e9f, lastAlpha = 2;
  for (const EffectsTest::Paint& quad : canvas.paints) {
    ASSERT_EQ(quad.points.size(), 4u);
    const float width = std::fabs(quad.points[0].y - quad.points[3].y);
    EXPECT_LE(width, lastWidth + 1e-5f);
    EXPECT_LE(quad.color.a, lastAlpha + 1e-5f);
    lastWidth = width;
    lastAlpha = quad.color.a;
  }
  EXPECT_NEAR(canvas.paints.front().points[0].x, 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(canvas.paints.front().points[0].y - canvas.paints.front().points[3].y), 0.4f, 0.02f);
  EXPECT_LT(canvas.paints.back().points[1].x, -1.5f);  // the tail lies behind, toward the start
  EXPECT_LT(lastWidth, 0.1f);
  EXPECT_LT(lastAlpha, 0.25f);
}
