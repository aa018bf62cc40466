// The SDL_mixer backend on SDL's dummy driver: a working mixer without a sound card.
#include "platform/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/assets.h"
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
