// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/timeline.h"

using namespace Engine;

namespace {
// Sixty frames make a second, so 30 frames are half a second and the two-second timeline ends near
// frame 120.
constexpr float kDt = 1.0f / 60;

void RunFrames(int n) {
  for (int i = 0; i < n; ++i) Frame::Run(kDt);
}

class MessageLog : public Component {
  ENGINE_COMPONENT(MessageLog)
 public:
  std::vector<std::string> got;
  bool OnMessage(std::string_view name) override {
    got.emplace_back(name);
    return true;
  }
};

// A music box whose two-second win timeline slides the prince's stand (a child path), grows a
// heart elsewhere in the scene (a referenced transform), and carries three markers.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting the clock restarts the frame count as well, which the tests read back as in
    // "start@1".
    Scene::Clear();
    Time::Reset();
    box = GameObject::Create("MusicBox");
    stand = GameObject::Create("PrinceStand")->transform();
    stand->SetParent(box->transform(), false);
    messages = stand->gameObject()->AddComponent<MessageLog>();
    heart = GameObject::Create("Heart")->transform();

    auto tl = std::make_shared<TimelineAsset>();
    tl->duration = 2.0f;
    // The first track names no transform, so its path is looked up below the director's object.
    // The second brings its own transform and an empty path, so it scales the heart itself. At 0.5
    // s, a quarter of the way, x is 0.5 and the scale is 1 + 2 * 0.25 = 1.5.
    tl->tracks = {
        {"Stand", nullptr, {{"PrinceStand", TransformProperty::LocalPosition, {{0, {0, 0, 0}}, {2, {2, 0, 0}}}}}},
        {"Heart", heart, {{"", TransformProperty::LocalScale, {{0, {1, 1, 1}}, {2, {3, 3, 3}}}}}},
    };
    // Out of time order on purpose: markers fire by time.
    tl->markers = {
        {1.5f, nullptr, "PlayKissParticle", nullptr, "PrinceStand"},
        {1.0f, [this](PlayableDirector&) { fired.push_back("one@" + std::to_string(Time::frameCount())); }},
        {0.0f, [this](PlayableDirector&) { fired.push_back("start@" + std::to_string(Time::frameCount())); }},
    };
    asset = tl;
    director = box->AddComponent<PlayableDirector>();
    director->playableAsset = asset;
    // The clock is read inside the notification, so stoppedAt holds what a subscriber sees at that
    // moment, not what a later frame leaves.
    director->stopped.Add([this](PlayableDirector& d) {
      ++stops;
      stoppedAt = d.time();
    });
  }
  // The subscriber and the marker callbacks capture this fixture, so the scene is emptied before
  // the fixture goes away.
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
  }

  GameObject* box = nullptr;
  Transform* stand = nullptr;
  Transform* heart = nullptr;
  MessageLog* messages = nullptr;
  TimelineAssetPtr asset;
  PlayableDirector* director = nullptr;
  std::vector<std::string> fired;
  int stops = 0;
  // The clock never reads -1, so a notification that did not come cannot pass for a stop at 0.
  double stoppedAt = -1;
};
}  // namespace

TEST_F(TimelineTest, PlaysTracksOnChildPathsAndReferencedTransforms) {
  EXPECT_EQ(director->state(), PlayState::Stopped);
  RunFrames(5);
  EXPECT_EQ(stand->localPosition(), (Vec3{}));  // nothing plays on its own
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  RunFrames(30);
  EXPECT_NEAR(director->time(), 0.5, 1e-4);
  EXPECT_NEAR(stand->localPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(heart->localScale().x, 1.5f, 1e-3f);
  RunFrames(30);
  EXPECT_NEAR(stand->localPosition().x, 1.0f, 1e-3f);
  EXPECT_NEAR(heart->localScale().y, 2.0f, 1e-3f);
}

TEST_F(TimelineTest, MarkersFireOnceInTimeOrderAtTheirTime) {
  director->Play();
  RunFrames(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"start@1"}));
  // Frame 59 is at about 0.983 s, just short of the one-second marker.
  RunFrames(58);
  EXPECT_EQ(fired.size(), 1u);
  // 1/60 has no exact binary form, so the summed clock may land on either side of 1.0 at frame 60.
  RunFrames(2);  // the clock passes 1.0 s in frame 60 or 61
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_TRUE(fired[1] == "one@60" || fired[1] == "one@61") << fired[1];
  EXPECT_TRUE(messages->got.empty());
  // Frame 91 is at about 1.517 s. The marker at 1.5 s has no callback, so its name goes as a
  // message to the object at its path.
  RunFrames(30);
  EXPECT_EQ(messages->got, (std::vector<std::string>{"PlayKissParticle"}));
  RunFrames(60);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(messages->got.size(), 1u);
}

TEST_F(TimelineTest, NotifiesStopOnceAtTheEndAndOnceOnStop) {
  director->Play();
  // 119 frames reach about 1.983 s. The two frames after that leave room for rounding around frame
  // 120.
  RunFrames(119);
  EXPECT_EQ(stops, 0);
  RunFrames(2);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(stoppedAt, 2.0);  // Hold: the clock stays at the end
  EXPECT_NEAR(stand->localPosition().x, 2.0f, 1e-5f);
  EXPECT_NEAR(heart->localScale().x, 3.0f, 1e-5f);
  RunFrames(10);
  director->Stop();  // stopped already: nobody hears of it
  EXPECT_EQ(stops, 1);

  // Playing again after a held end starts from zero: 30 frames bring the stand to 0.5, not past 2.
  director->Play();
  RunFrames(30);
  director->Stop();
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_EQ(director->time(), 0.0);
  EXPECT_NEAR(stand->localPosition().x, 0.5f, 1e-3f);  // Stop leaves the pose where it was
  RunFrames(200);
  EXPECT_EQ(stops, 2);
}

TEST_F(TimelineTest, WrapModesAtTheEnd) {
  const struct {
    DirectorWrapMode mode;
    const char* name;
    int stops;
    PlayState state;
    // 200 frames are 3.333 s. Loop has wrapped once, to 3.333 - 2 = 1.333, and met the one-second
    // marker at 1 s and again at 3 s. Hold stays at 2 and None returns to 0.
    double timeAfter;  // after 3.33 s
    int passesOfOneSecondMarker;
  } cases[] = {
      {DirectorWrapMode::Hold, "hold", 1, PlayState::Stopped, 2.0, 1},
      {DirectorWrapMode::None, "none", 1, PlayState::Stopped, 0.0, 1},
      {DirectorWrapMode::Loop, "loop", 0, PlayState::Playing, 4.0 / 3.0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stop comes before the counters are cleared, so a notification it might send is not charged
    // to this case.
    director->Stop();
    stops = 0;
    fired.clear();
    director->extrapolationMode = c.mode;
    director->Play();
    RunFrames(200);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(director->state(), c.state);
    EXPECT_NEAR(director->time(), c.timeAfter, 1e-3);
    int ones = 0;
    // rfind from position 0 matches only at the start, so a marker counts whatever its frame
    // number; the comparison adds 0 or 1.
    for (const std::string& f : fired) ones += f.rfind("one@", 0) == 0;
    EXPECT_EQ(ones, c.passesOfOneSecondMarker);
  }
}

TEST_F(TimelineTest, PauseHoldsTheClockAndPlayResumes) {
  director->Play();
  RunFrames(30);
  director->Pause();
  EXPECT_EQ(director->state(), PlayState::Paused);
  RunFrames(30);
  EXPECT_NEAR(director->time(), 0.5, 1e-4);
  EXPECT_NEAR(stand->localPosition().x, 0.5f, 1e-3f);
  // Play on a paused director goes on from 0.5 s instead of rewinding, so 30 more frames make 1.0
  // s.
  director->Play();
  RunFrames(30);
  EXPECT_NEAR(director->time(), 1.0, 1e-4);
  director->Pause();
  director->Stop();  // a paused director stops with a notification too
  EXPECT_EQ(stops, 1);
}

TEST_F(TimelineTest, SubscribersMayReplayUnsubscribeAndAreNotCloned) {
  int replays = 0;
  // Only the first stop replays. Without the count, each end would start another run.
  const int token = director->stopped.Add([&replays](PlayableDirector& d) {
    if (++replays == 1) d.Play();
  });
  director->Play();
  RunFrames(121);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(director->state(), PlayState::Playing);  // replayed from inside the notification
  EXPECT_LT(director->time(), 0.1);
  // With the replaying subscriber gone the second run ends for good, while the fixture's own
  // subscriber still counts it.
  director->stopped.Remove(token);
  RunFrames(121);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(replays, 1);
  EXPECT_EQ(director->state(), PlayState::Stopped);

  GameObject* copy = Instantiate(box);
  auto* copyDirector = copy->GetComponent<PlayableDirector>();
  EXPECT_EQ(copyDirector->stopped.size(), 0u);
  // The clone has no subscribers, so its run to the end must leave the stop count at 2. Its track
  // path is looked up below the clone, so its own stand moves.
  copyDirector->Play();
  RunFrames(121);
  EXPECT_EQ(stops, 2);
  EXPECT_NEAR(copy->transform()->Find("PrinceStand")->localPosition().x, 2.0f, 1e-5f);
}

TEST_F(TimelineTest, AMarkerThatStopsTheTimelineEndsTheStep) {
  // The asset is copied before markers are added. At 1.0 s three markers now share a time and fire
  // in list order: "one", the stop, then the one that must be skipped.
  auto tl = std::make_shared<TimelineAsset>(*asset);
  tl->markers.push_back({1.0f, [](PlayableDirector& d) { d.Stop(); }});
  tl->markers.push_back({1.0f, [this](PlayableDirector&) { fired.push_back("after stop"); }});
  director->playableAsset = tl;
  director->Play();
  RunFrames(90);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_EQ(fired.size(), 2u);  // "start" and "one"; the marker after the stop never fires
  EXPECT_TRUE(messages->got.empty());
}

TEST_F(TimelineTest, AnInactiveDirectorWaits) {
  director->Play();
  RunFrames(30);
  // Deactivating freezes the clock at 0.5 s without a stop notification, and reactivating resumes
  // with no new Play.
  box->SetActive(false);
  RunFrames(60);
  EXPECT_NEAR(director->time(), 0.5, 1e-4);
  box->SetActive(true);
  RunFrames(30);
  EXPECT_NEAR(director->time(), 1.0, 1e-4);
  EXPECT_EQ(stops, 0);
}

TEST_F(TimelineTest, ACloneOfAPlayingDirectorAnimatesItsOwnObjects) {
  director->Play();
  RunFrames(30);
  // The clone is taken at 0.5 s while playing and goes on by itself from there, reaching 1.0 after
  // 30 frames.
  GameObject* copy = Instantiate(box);
  Transform* copyStand = copy->transform()->Find("PrinceStand");
  director->Pause();
  RunFrames(30);
  EXPECT_NEAR(stand->localPosition().x, 0.5f, 1e-3f);  // the paused original stays put
  EXPECT_NEAR(copyStand->localPosition().x, 1.0f, 1e-3f);
}
