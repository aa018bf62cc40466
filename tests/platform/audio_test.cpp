// SPDX-License-Identifier: MIT
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"

using namespace Engine;

namespace {

// Tests the playing state that audio sources keep and the calls they make to a backend. Time moves
// in frames of 1/60 s run by this helper, so clip lengths translate into exact frame counts. Tests
// of timing run without a device, while those that check the traffic install the recording backend
// and compare its list of calls in order. The last test ties sources to tweens, fading one clip
// out and another in.
void Frames(int n) {
  for (int i = 0; i < n; ++i) Frame::Run(1.0f / 60);
}

// Records what the model asks of a device; loads finish when the test says so.
class RecordingBackend final : public AudioBackend {
 public:
  // What Load returns; a test changes it to play a device that is slow, fails or has the data at
  // once.
  AudioDataLoadState loadAnswer = AudioDataLoadState::Loading;
  std::vector<std::string> calls;

  AudioDataLoadState Load(AudioClip& c) override {
    calls.push_back("Load " + c.name());
    return loadAnswer;
  }
  void Unload(AudioClip& c) override { calls.push_back("Unload " + c.name()); }
  void Play(AudioSource& s) override { calls.push_back("Play " + s.clip()->name()); }
  void Stop(AudioSource&) override { calls.push_back("Stop"); }
  void StopClip(AudioSource&) override { calls.push_back("StopClip"); }
  void PlayOneShot(AudioSource&, AudioClip& c, float scale) override {
    // Four characters keep two decimals: 0.5 becomes "0.500000" and is logged as "0.50".
    calls.push_back("OneShot " + c.name() + " " + std::to_string(scale).substr(0, 4));
  }
  void SourceChanged(AudioSource&) override { calls.push_back("Changed"); }
  void SourceDestroyed(AudioSource&) override { calls.push_back("Destroyed"); }
  // Leaves no entry, so the log does not depend on how many frames have run.
  void Update(float) override {}
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    source = GameObject::Create("speaker")->AddComponent<AudioSource>();
  }
  // The order matters: sources destroyed with the scene may still report to the device, and the
  // backend must be unset before the fixture, which owns the device, goes away.
  void TearDown() override {
    Scene::Clear();
    Time::Reset();
    Audio::SetBackend(nullptr);
  }
  // Installed by the tests that watch the device; outlives the scene's teardown.
  RecordingBackend device;
  // Belongs to the scene, so it is valid only until Scene::Clear.
  AudioSource* source = nullptr;
  // 0.5 s is 30 frames, and the quarter second below is 15.
  AudioClipPtr half = std::make_shared<AudioClip>("half", 0.5f);
  AudioClipPtr quarter = std::make_shared<AudioClip>("quarter", 0.25f);
};

}  // namespace

TEST_F(AudioTest, ClipPlaysForItsLengthUnlessItLoops) {
  struct Case {
    bool loop;
    bool playingAfter30;
    float timeAfter40;
  };
  // After 40 frames the looping source is 40/60 - 0.5 = 0.167 s into its second round; the other
  // has ended and its time reads 0.
  const Case cases[] = {{false, false, 0.0f}, {true, true, 40.0f / 60 - 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    source->Stop();
    source->clip(half);
    source->loop(c.loop);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(29);
    EXPECT_TRUE(source->isPlaying());
    Frames(1);
    EXPECT_EQ(source->isPlaying(), c.playingAfter30);
    Frames(10);
    EXPECT_NEAR(source->time(), c.timeAfter40, 1e-4f);
  }
  source->Play();  // from its start again
  EXPECT_EQ(source->time(), 0.0f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsSoundOverTheClipAndAreTrackedApart) {
  source->PlayOneShot(quarter, 0.5f);
  // isPlaying speaks for the source's own clip only, so a one-shot alone does not set it.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 1);
  // One frame short of the 15 that the quarter-second clip lasts.
  Frames(14);
  EXPECT_EQ(source->oneShotCount(), 1);
  Frames(1);
  EXPECT_EQ(source->oneShotCount(), 0);

  source->clip(half);
  source->Play();
  source->PlayOneShot(quarter);
  source->PlayOneShot(quarter);
  EXPECT_EQ(source->oneShotCount(), 2);
  source->clip(quarter);  // a new clip stops the old one, not the one-shots
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 2);
  EXPECT_EQ(source->clip(), quarter);
  source->Play();
  source->Stop();  // everything
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 0);
  // A null clip is ignored and adds no one-shot.
  source->PlayOneShot(nullptr);
  EXPECT_EQ(source->oneShotCount(), 0);
}

TEST_F(AudioTest, DisabledSourcePlaysNothingAndDisablingStopsIt) {
  source->clip(half);
  source->Play();
  source->PlayOneShot(quarter);
  // Disabling ends both the clip and the one-shots, and enabling the source again does not bring
  // them back.
  source->enabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 0);
  {
    LogCapture log;
    source->Play();
    source->PlayOneShot(quarter);
    // One message for each of the two refused calls.
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2);
  }
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotCount(), 0);

  source->enabled(true);
  // The component itself is enabled here; an inactive object is enough to refuse playing, with the
  // same message.
  source->gameObject()->SetActive(false);
  {
    LogCapture log;
    source->Play();
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 1);
  }
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ClipDataLoadsThroughTheBackend) {
  // The null backend has the data at once.
  EXPECT_EQ(half->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_TRUE(half->LoadAudioData());
  EXPECT_EQ(half->loadState(), AudioDataLoadState::Loaded);

  Audio::SetBackend(&device);
  // True means that the load was accepted, not that the data is there: the state is still Loading.
  EXPECT_TRUE(quarter->LoadAudioData());
  EXPECT_EQ(quarter->loadState(), AudioDataLoadState::Loading);
  EXPECT_TRUE(quarter->LoadAudioData());  // already on its way: not asked twice
  // Stands for the device reporting that its load has finished.
  quarter->SetLoadState(AudioDataLoadState::Loaded);
  EXPECT_EQ(device.calls, std::vector<std::string>{"Load quarter"});

  auto broken = std::make_shared<AudioClip>("broken", 1.0f);
  device.loadAnswer = AudioDataLoadState::Failed;
  EXPECT_FALSE(broken->LoadAudioData());
  EXPECT_EQ(broken->loadState(), AudioDataLoadState::Failed);
  device.loadAnswer = AudioDataLoadState::Loaded;
  EXPECT_TRUE(broken->LoadAudioData());  // a failed load may be asked for again
  EXPECT_EQ(broken->loadState(), AudioDataLoadState::Loaded);
  broken->UnloadAudioData();
  EXPECT_EQ(broken->loadState(), AudioDataLoadState::Unloaded);

  // Playing an unloaded clip asks for its data first.
  device.calls.clear();
  auto song = std::make_shared<AudioClip>("song", 2.0f);
  source->clip(song);
  source->Play();
  // Setting the clip asks nothing of the device. Play sends the load first, and the device's
  // answer is still Loaded from above, so the play follows directly.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"Load song", "Play song"}));
}

TEST_F(AudioTest, VolumeIsClampedAndReportedToTheBackend) {
  Audio::SetBackend(&device);
  source->volume(1.5f);
  EXPECT_EQ(source->volume(), 1.0f);
  EXPECT_TRUE(device.calls.empty());  // no change
  source->volume(-0.2f);
  EXPECT_EQ(source->volume(), 0.0f);
  source->volume(0.4f);
  EXPECT_EQ(source->volume(), 0.4f);
  // The clamped value is what counts as a change: 1.5 became 1, the volume it already had, and was
  // not reported, while the steps to 0 and to 0.4 were.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"Changed", "Changed"}));

  // A clone has the settings and plays nothing.
  source->clip(half);
  source->loop(true);
  source->Play();
  GameObject* copy = Instantiate(source->gameObject());
  auto* twin = copy->GetComponent<AudioSource>();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->clip(), half);
  EXPECT_EQ(twin->volume(), 0.4f);
  EXPECT_TRUE(twin->loop());
  EXPECT_FALSE(twin->isPlaying());
  device.calls.clear();
  // Takes effect at once, so the log can be checked without running a frame.
  DestroyImmediate(copy);
  EXPECT_EQ(device.calls, std::vector<std::string>{"Destroyed"});
}

TEST_F(AudioTest, VolumeTweenCrossFadesThroughItsCompletion) {
  // Down to 0.1 over a second, then switch the clip and come back up to 0.8.
  auto next = std::make_shared<AudioClip>("next", 10.0f);
  source->clip(half);
  // The fade lasts twice as long as this half-second clip, so it has to loop to sound until the
  // switch.
  source->loop(true);
  source->Play();
  int fadesDone = 0;
  // Runs inside the frame that ends the fade. Changing the clip stops the source, hence the new
  // Play, and the second fade starts on the same source from within the first one's completion.
  // Both callbacks refer to locals of the test, so both fades have to end before it returns.
  Tweens::Volume(source, 0.1f, 1.0f).OnComplete([&] {
    ++fadesDone;
    source->clip(next);
    source->Play();
    Tweens::Volume(source, 0.8f, 1.0f).OnComplete([&] { ++fadesDone; });
  });
  EXPECT_TRUE(Tweens::IsTweening(source));
  Frames(59);
  EXPECT_GT(source->volume(), 0.1f);
  EXPECT_EQ(source->clip(), half);
  Frames(1);
  EXPECT_EQ(fadesDone, 1);
  // Still exactly 0.1: the fade started in this frame's completion has not moved the volume yet,
  // and needs the next 60 frames in full.
  EXPECT_FLOAT_EQ(source->volume(), 0.1f);
  EXPECT_EQ(source->clip(), next);
  EXPECT_TRUE(source->isPlaying());
  Frames(60);
  EXPECT_EQ(fadesDone, 2);
  EXPECT_FLOAT_EQ(source->volume(), 0.8f);
  EXPECT_FALSE(Tweens::IsTweening(source));
}
