// SPDX-License-Identifier: MIT
// The SDL_mixer backend on SDL's dummy driver: a working mixer without a sound card.
#include "platform/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

class MixerAudioTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine::Sdl::MixerAudioBackend> audio;

  void SetUp() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    // A driver that does not exist: opening falls back to the dummy driver.
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Engine::LogCapture log;
    audio = Engine::Sdl::OpenMixerAudio();
    ASSERT_NE(audio, nullptr) << (log.Lines().empty() ? std::string() : log.Texts().front());
    // One line says so, and the sound library's own lines stay off the console.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.Texts()[0].rfind("No sound device (", 0), 0u) << log.Texts()[0];
    EXPECT_NE(log.Texts()[0].find("): sound is off"), std::string::npos) << log.Texts()[0];
    Engine::Audio::SetBackend(audio.get());
  }
  void TearDown() override {
    Engine::Scene::Clear();
    Engine::Audio::SetBackend(nullptr);
    audio.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    // The fallback's driver choice outlives the backend: the next case falls back afresh.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }

  static Engine::AudioClipPtr Shipped(const char* file, float length) {
    return std::make_shared<Engine::AudioClip>(file, length, Engine::Assets::Path(std::string("sounds/") + file));
  }
  static Engine::AudioSource* Source() { return Engine::GameObject::Create("S")->AddComponent<Engine::AudioSource>(); }
};

TEST_F(MixerAudioTest, FailingDriverFallsBackToTheDummyDriver) {
  ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
}

TEST_F(MixerAudioTest, ClipsLoadFromWavFilesAndAMissingFileFailsWithAWarning) {
  auto place = Shipped("place.wav", 0.2f);
  EXPECT_TRUE(place->LoadAudioData());
  EXPECT_EQ(place->loadState(), Engine::AudioDataLoadState::Loaded);
  EXPECT_NE(place->backendData, nullptr);
  Engine::LogCapture log;
  auto gone = std::make_shared<Engine::AudioClip>("gone", 1.0f, "/nonexistent/gone.wav");
  EXPECT_FALSE(gone->LoadAudioData());
  EXPECT_EQ(gone->loadState(), Engine::AudioDataLoadState::Failed);
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);
  auto noPath = std::make_shared<Engine::AudioClip>("nothing", 1.0f);
  EXPECT_FALSE(noPath->LoadAudioData());
}

TEST_F(MixerAudioTest, ClipAndOneShotsSoundOnChannelsOfTheirSource) {
  Engine::AudioSource* music = Source();
  Engine::AudioSource* fx = Source();
  music->clip(Shipped("music_box.wav", 6.4f));
  music->loop(true);
  music->Play();
  fx->PlayOneShot(Shipped("take_off.wav", 0.28f));
  fx->PlayOneShot(Shipped("place.wav", 0.22f));
  EXPECT_EQ(audio->ChannelsOf(*music), 1);
  EXPECT_EQ(audio->ChannelsOf(*fx), 2);
  // Playing again restarts the clip on one channel, not two.
  music->Play();
  EXPECT_EQ(audio->ChannelsOf(*music), 1);
  // A new clip stops only the old clip; one-shots go on.
  fx->clip(Shipped("place.wav", 0.22f));
  fx->Play();
  fx->clip(Shipped("take_off.wav", 0.28f));
  EXPECT_EQ(audio->ChannelsOf(*fx), 2);
  fx->Stop();
  EXPECT_EQ(audio->ChannelsOf(*fx), 0);
  EXPECT_EQ(audio->ChannelsOf(*music), 1);
  Engine::DestroyImmediate(music->gameObject());
  audio->Update(0);
  EXPECT_EQ(audio->ChannelsOf(*fx), 0);
}

TEST_F(MixerAudioTest, ManyOneShotsGetMoreChannels) {
  Engine::AudioSource* fx = Source();
  auto click = Shipped("take_off.wav", 0.28f);
  for (int i = 0; i < 40; ++i) fx->PlayOneShot(click);
  EXPECT_EQ(audio->ChannelsOf(*fx), 40);
}

}  // namespace

// What the mix sends to the device, seen after every effect (SDL_mixer's post-mix hook).
struct MixWatch {
  std::atomic<int> buffers{0};
  std::atomic<int> lastFrames{0};
  std::atomic<int> loudBuffers{0};  // buffers with a sample away from silence
  static void Hook(void* self, Uint8* stream, int bytes) {
    auto& w = *static_cast<MixWatch*>(self);
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    int peak = 0;
    for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    w.lastFrames = bytes / 4;  // 16-bit stereo
    if (peak > 0) ++w.loudBuffers;
    ++w.buffers;
  }
  // Waits (real time: the device runs on) until `n` more buffers were mixed.
  void Wait(int n) {
    const int until = buffers + n;
    for (int i = 0; i < 400 && buffers < until; ++i) SDL_Delay(5);
  }
};

TEST_F(MixerAudioTest, PausingFadesEverySoundOutAndHoldsItUntilTheResume) {
  Engine::AudioSource* music = Source();
  music->clip(Shipped("music_box.wav", 6.4f));
  music->loop(true);
  music->Play();
  Engine::AudioSource* fx = Source();
  fx->PlayOneShot(Shipped("take_off.wav", 0.28f));
  MixWatch watch;
  Mix_SetPostMix(&MixWatch::Hook, &watch);
  watch.Wait(2);
  ASSERT_GT(watch.loudBuffers.load(), 0) << "the music never sounded";

  // The application's pause notice, as the window driver sends it: silent once it returns.
  Engine::AppEvents::Pause(true);
  EXPECT_TRUE(audio->paused());
  watch.Wait(1);  // (the one being mixed as the pause came)
  const int loud = watch.loudBuffers;
  watch.Wait(3);
  EXPECT_EQ(watch.loudBuffers.load(), loud) << "sound went on while paused";
  // Held, not stopped: the sources keep their channels.
  EXPECT_EQ(audio->ChannelsOf(*music), 1);
  EXPECT_TRUE(Mix_Paused(-1) > 0);

  Engine::AppEvents::Pause(false);
  EXPECT_FALSE(audio->paused());
  watch.Wait(3);
  EXPECT_GT(watch.loudBuffers.load(), loud) << "the music did not come back";
  EXPECT_EQ(audio->ChannelsOf(*music), 1);
  Mix_SetPostMix(nullptr, nullptr);
}

// The stand-in device (SDL's dummy driver) takes the large buffer whether the environment asks
// for it or it is the fallback: its thread wakes about 5 times a second, not 43.
TEST(MixerAudioDevice, TheStandInDeviceAlwaysTakesTheLargeBuffer) {
  for (const char* driver : {"dummy", "no_such_driver"}) {
    SCOPED_TRACE(driver);
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    Engine::LogCapture log;
    auto audio = Engine::Sdl::OpenMixerAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(audio->bufferFrames(), Engine::Sdl::kDummyBufferFrames);
    MixWatch watch;
    Mix_SetPostMix(&MixWatch::Hook, &watch);
    watch.Wait(1);
    EXPECT_EQ(watch.lastFrames.load(), Engine::Sdl::kDummyBufferFrames);
    Mix_SetPostMix(nullptr, nullptr);
    audio.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
}
