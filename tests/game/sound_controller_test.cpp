// SPDX-License-Identifier: MIT
// The sound controller on a recording backend: switches, effect calls, fades and music changes,
// stepped frame by frame; and the sound set files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "puzzle/level_data.h"
#include "recording_audio.h"
#include "shell/sound_controller.h"
#include "shell/sound_data.h"

namespace {

// Steps the sound controller through frames of a sixtieth of a second and reads the outcome from
// its two audio sources and from the calls the backend recorded. The fixture fills one set of
// effect clips and one of music, Make hands both to the controller's template, and Seconds lets
// waits and fades run. Stored switches and replaced sets have to be in place before Make, since
// the controller starts from them. The tests at the end leave the controller aside and load sound
// sets and WAV files from a temporary directory.
constexpr float kDt = 1.0f / 60.0f;

Engine::AudioClipPtr Clip(const std::string& name, float length) { return std::make_shared<Engine::AudioClip>(name, length); }

class SoundControllerTest : public ::testing::Test {
 protected:
  // The process id and the test name keep the stored preferences of tests that run at the same
  // time apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("cogsong_sound_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  RecordingAudio audio;
  Engine::AudioClipPtr takeOff = Clip("take_off", 0.3f);
  Engine::AudioClipPtr place = Clip("place", 0.2f);
  Engine::AudioClipPtr melody = Clip("melody", 3.0f);
  // The lengths matter to the timing below: the jingle ends after one second, and the melody's
  // three seconds are short enough to see it loop.
  Engine::AudioClipPtr jingle = Clip("jingle", 1.0f);
  std::shared_ptr<SoundData> effects = std::make_shared<SoundData>();
  std::shared_ptr<SoundData> music = std::make_shared<SoundData>();

  // Scene, clock and preferences are global, so they are reset on both sides of a test. The
  // directory is removed before the preferences open, so nothing left by an aborted run is read.
  void SetUp() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    std::filesystem::remove_all(dir);
    Engine::PlayerPrefs::Open((dir / "data").string());
    effects->Set(SoundType::TakeOff, takeOff);
    effects->Set(SoundType::Place, place);
    // The music set uses the same SoundType keys as the effects, so TakeOff means the jingle here
    // and the take-off sound in the other set.
    music->Set(SoundType::None, melody);
    music->Set(SoundType::TakeOff, jingle);
  }
  void TearDown() override {
    Engine::Scene::Clear();
    Engine::Time::Reset();
    Engine::PlayerPrefs::Reset();
    std::filesystem::remove_all(dir);
  }

  // Made the way the game makes it: from the template, by the singleton lookup's rules.
  SoundController* Make() {
    SoundController::RegisterTemplate(effects, music);
    return SoundController::InstanceOrCreate();
  }
  static void Seconds(float s) {
    // Rounds to the nearest whole frame, so 0.75 seconds are 45 frames even if the division comes
    // out slightly below 45.
    const int n = static_cast<int>(s / kDt + 0.5f);
    for (int i = 0; i < n; ++i) Engine::Frame::Run(kDt);
  }
};

// What is written to the preferences before the controller exists, and the three switch states
// expected from it.
struct StoredSwitches {
  const char* name;
  std::vector<std::pair<const char*, int>> stored;
  bool sound, music, vibration;
};

class SoundSwitchesTest : public SoundControllerTest, public ::testing::WithParamInterface<StoredSwitches> {};

TEST_P(SoundSwitchesTest, InitReadsTheSwitchesAndEnablesTheSourcesToMatch) {
  const StoredSwitches& c = GetParam();
  // Stored before Make, because the sources are enabled or disabled to match when the controller
  // is set up.
  for (const auto& [key, value] : c.stored) Engine::PlayerPrefs::SetInt(key, value);
  SoundController* s = Make();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->IsSoundOn(), c.sound);
  EXPECT_EQ(s->IsMusicOn(), c.music);
  EXPECT_EQ(s->IsVibrationOn(), c.vibration);
  EXPECT_EQ(s->soundSource->enabled(), c.sound);
  EXPECT_EQ(s->musicSource->enabled(), c.music);
  // Reading writes nothing.
  EXPECT_EQ(Engine::PlayerPrefs::All().size(), c.stored.size());
}

// The empty store shows that a switch never written counts as on, and each single "off" case shows
// that the other two keep that default.
INSTANTIATE_TEST_SUITE_P(Store, SoundSwitchesTest,
                         ::testing::Values(StoredSwitches{"Empty", {}, true, true, true},
                                           StoredSwitches{"SoundOff", {{"sound", 0}}, false, true, true},
                                           StoredSwitches{"MusicOff", {{"music", 0}}, true, false, true},
                                           StoredSwitches{"VibrationOff", {{"vibration", 0}}, true, true, false},
                                           // Only 1 means on.
                                           StoredSwitches{"TwoIsOff", {{"sound", 2}, {"music", 1}}, false, true, true}),
                         [](const ::testing::TestParamInfo<StoredSwitches>& i) { return std::string(i.param.name); });

TEST_F(SoundControllerTest, TemplateMakesOneNamedInstanceKeptAcrossSceneLoads) {
  SoundController* s = Make();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject()->name(), "SoundController");
  EXPECT_EQ(s->EffectSoundData(), effects);
  // The new scene builds nothing, so a controller found after the load can only be the one that
  // survived it.
  Engine::Scene::Register("Other", [] {});
  Engine::Scene::Load("Other");
  EXPECT_EQ(SoundController::Instance(), s);
  EXPECT_EQ(SoundController::InstanceOrCreate(), s);
  // Playing a sound after the load shows that the effect source and the set survived with the
  // object.
  s->PlayOneShot(SoundType::Place, 1.0f);
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"place"}));
}

TEST_F(SoundControllerTest, SwitchesStoreOneOrZeroAndOnlyTheSettersTouchTheSources) {
  SoundController* s = Make();
  s->SetSoundOn(false);
  s->SetMusicOn(false);
  s->SetVibrationOn(false);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("sound", -1), 0);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("music", -1), 0);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("vibration", -1), 0);
  EXPECT_FALSE(s->soundSource->enabled());
  EXPECT_FALSE(s->musicSource->enabled());
  // Called with a value, the Is... forms change only the stored switch. The sources stay disabled
  // although the store now says on, until SetSoundOn brings the two together again.
  s->IsSoundOn(true);
  s->IsMusicOn(true);
  s->IsVibrationOn(true);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("sound", -1), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("music", -1), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("vibration", -1), 1);
  EXPECT_FALSE(s->soundSource->enabled());
  EXPECT_FALSE(s->musicSource->enabled());
  s->SetSoundOn(true);
  EXPECT_TRUE(s->soundSource->enabled());
}

// Goes through each form of the effect call: by type, from a list with and without a volume, by
// clip, and with the fade. The capture starts after the switch is set, so it holds only what these
// calls log.
TEST_F(SoundControllerTest, SoundSwitchedOffSilencesEveryEffectCall) {
  SoundController* s = Make();
  s->SetSoundOn(false);
  Engine::LogCapture log;
  s->PlayOneShot(SoundType::TakeOff, 1.0f);
  s->PlayOneShot(SoundType::Place, 1.0f);
  s->PlayOneShot({SoundType::Place});
  s->PlayOneShot(0.5f, {SoundType::TakeOff});
  s->PlayOneShot(place, 1.0f);
  s->PlayOneShotEffect(SoundType::Place, 1.0f);
  EXPECT_TRUE(audio.shots.empty());
  // Nothing even asked the disabled source.
  EXPECT_TRUE(log.Lines().empty());
  s->SetSoundOn(true);
  s->PlayOneShot(SoundType::TakeOff, 1.0f);
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"take_off"}));
}

// Only the call by type looks at the stored switch. The list, clip and fading forms depend on the
// source being enabled, and the property leaves that alone, so those four calls still play.
TEST_F(SoundControllerTest, PropertyOffSilencesOnlyTheTypedOneShotSinceTheSourceStaysEnabled) {
  SoundController* s = Make();
  s->IsSoundOn(false);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("sound", -1), 0);
  s->PlayOneShot(SoundType::TakeOff, 1.0f);
  EXPECT_TRUE(audio.shots.empty());
  // Supplies index 0 for each of the two list calls, which is the only entry of their one-item
  // lists.
  Engine::ScopedRandomSource pick(std::make_unique<Engine::ScriptedRandom>(std::vector<int>{0, 0}));
  s->PlayOneShot({SoundType::Place});
  s->PlayOneShot(0.5f, {SoundType::TakeOff});
  s->PlayOneShot(place, 0.7f);
  s->PlayOneShotEffect(SoundType::TakeOff, 0.9f);
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"place", "take_off", "place", "take_off"}));
}

TEST_F(SoundControllerTest, OneShotSetsTheSourceVolumeAndPlaysAtThatScale) {
  SoundController* s = Make();
  s->PlayOneShot(SoundType::Place, 0.6f);
  ASSERT_EQ(audio.shots.size(), 1u);
  EXPECT_EQ(audio.shots[0].source, s->soundSource.get());
  // The volume goes to two places, the scale of the shot and the source itself, so each effect
  // call also changes the level the source is left at.
  EXPECT_FLOAT_EQ(audio.shots[0].volumeScale, 0.6f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 0.6f);
  // The list form without a volume plays at 1.0.
  s->PlayOneShot({SoundType::TakeOff});
  EXPECT_FLOAT_EQ(audio.shots.back().volumeScale, 1.0f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 1.0f);
  // Effects never touch the music source.
  EXPECT_TRUE(audio.plays.empty());
}

TEST_F(SoundControllerTest, RandomOneOfTheListIsDrawnOverTheWholeList) {
  SoundController* s = Make();
  // The scoped source takes ownership in the next line; the plain pointer is kept to read the
  // requests afterwards and is valid only while that scope lasts.
  auto* random = new Engine::ScriptedRandom({1, 0, 2});
  Engine::ScopedRandomSource scoped{std::unique_ptr<Engine::RandomSource>(random)};
  const std::vector<SoundType> list{SoundType::TakeOff, SoundType::Place, SoundType::TakeOff};
  s->PlayOneShot(list);
  s->PlayOneShot(0.4f, list);
  s->PlayOneShot(list);
  // Draws 1, 0 and 2 pick place, take_off and the second take_off, so a type listed twice has two
  // chances.
  EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"place", "take_off", "take_off"}));
  ASSERT_EQ(random->asked.size(), 3u);
  EXPECT_EQ(random->asked[0].min, 0);
  // The upper bound is the size of the list and not its last index, so index 2 can be drawn and 3
  // cannot.
  EXPECT_EQ(random->asked[0].max, 3);
  // An empty list draws nothing and plays nothing.
  s->PlayOneShot(std::vector<SoundType>{});
  EXPECT_EQ(random->asked.size(), 3u);
  EXPECT_EQ(audio.shots.size(), 3u);
}

TEST_F(SoundControllerTest, MissingClipLogsItsTypeAndPlaysNothing) {
  // Both sets are replaced before Make: the effects lose Place and the music is left empty, so
  // each of the four calls below looks up a type its set lacks.
  effects = std::make_shared<SoundData>();
  effects->Set(SoundType::TakeOff, takeOff);
  music = std::make_shared<SoundData>();
  SoundController* s = Make();
  Engine::LogCapture log;
  s->PlayOneShot(SoundType::Place, 1.0f);
  s->PlayOneShotEffect(SoundType::Place, 1.0f);
  s->PlayMusic(SoundType::None);
  s->ChangeBackgroundMusic(SoundType::TakeOff, 0.5f, true);
  EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
            (std::vector<std::string>{"SoundCollection does not have Place", "SoundCollection does not have Place",
                                      "SoundCollection does not have None", "SoundCollection does not have TakeOff"}));
  // None clips and empty lists are silent without a message.
  s->PlayOneShot(Engine::AudioClipPtr{}, 1.0f);
  s->PlayMusic(Engine::AudioClipPtr{});
  s->ChangeBackgroundMusic(Engine::AudioClipPtr{}, 1.0f, true);
  // Longer than the 0.8 second hold of an effect fade. Had a failed call started one, the volume
  // would be near 0.4 by now, after 1.7 seconds at 0.35 a second.
  Seconds(2.5f);
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 4);
  EXPECT_TRUE(audio.shots.empty());
  EXPECT_TRUE(audio.plays.empty());
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 1.0f);  // the failed effect call started no fade
}

// The fall is linear from a volume of 1: 0.65 after one second, 0.30 after two, about 0.04 after
// 2.75, and zero at roughly 2.86. One frame is worth about 0.006, so the tolerance of 0.015 allows
// the fade to start a frame or two off.
TEST_F(SoundControllerTest, EffectFadeHoldsForPoint8SecondsThenFallsByPoint35APerSecond) {
  SoundController* s = Make();
  s->PlayOneShotEffect(SoundType::TakeOff, 1.0f);
  ASSERT_EQ(audio.OneShots(), (std::vector<std::string>{"take_off"}));
  Seconds(0.75f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 1.0f);
  // The first 0.05 seconds finish the hold, since 0.75 of its 0.8 seconds have already passed.
  Seconds(0.05f + 1.0f);  // 1 s into the fade
  EXPECT_NEAR(s->soundSource->volume(), 0.65f, 0.015f);
  Seconds(1.0f);
  EXPECT_NEAR(s->soundSource->volume(), 0.30f, 0.015f);
  Seconds(0.75f);  // 2.75 s into the fade: nearly silent, not yet
  EXPECT_GT(s->soundSource->volume(), 0.0f);
  Seconds(0.25f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 0.0f);
  // It stays at 0 until an effect call sets a volume again.
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 0.0f);
  s->PlayOneShot(SoundType::Place, 0.8f);
  EXPECT_FLOAT_EQ(s->soundSource->volume(), 0.8f);
}

TEST_F(SoundControllerTest, BackgroundChangeEndsLoopingAtTheTargetAboutTwoSecondsAfterTheLoad) {
  // With this set a clip stays in loading until the test changes its state, so the wait for the
  // data can be stretched as long as needed.
  audio.loadLater = true;
  SoundController* s = Make();
  s->ChangeBackgroundMusic(SoundType::None, 0.8f, false);
  s->ChangeBackgroundMusic(SoundType::None, 0.8f, false);
  // The second call finds the data loading and asks for nothing more.
  EXPECT_EQ(audio.loads, (std::vector<std::string>{"melody"}));
  // Three seconds would be enough for a whole change, yet neither clip nor volume moves: the fade
  // starts only when the data is there.
  Seconds(3.0f);
  EXPECT_EQ(s->musicSource->clip(), nullptr);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 1.0f);
  melody->SetLoadState(Engine::AudioDataLoadState::Loaded);
  Seconds(0.5f);
  // Fading down, the new clip not yet in.
  EXPECT_EQ(s->musicSource->clip(), nullptr);
  EXPECT_LT(s->musicSource->volume(), 1.0f);
  EXPECT_GT(s->musicSource->volume(), 0.1f);
  // 1.1 seconds after the load the old level has faded out, the clip has been switched, and the
  // volume is climbing towards 0.8.
  Seconds(0.6f);
  EXPECT_EQ(s->musicSource->clip(), melody);
  EXPECT_TRUE(s->musicSource->isPlaying());
  EXPECT_TRUE(s->musicSource->loop());  // whatever isLoop said
  EXPECT_LT(s->musicSource->volume(), 0.8f);
  // At 2.1 seconds both halves of the change, about one second each, are over and the volume rests
  // on its target.
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.8f);
  // It loops: still playing after several lengths of the clip.
  Seconds(7.0f);
  EXPECT_TRUE(s->musicSource->isPlaying());
  EXPECT_EQ(audio.plays, (std::vector<std::string>{"melody", "melody"}));  // both changes switched the clip
}

TEST_F(SoundControllerTest, FailedLoadLeavesThePreviousMusicPlaying) {
  SoundController* s = Make();
  s->ChangeBackgroundMusic(melody, 0.5f, true);
  // Slightly more than the two seconds of a change, so the melody is settled at 0.5 before the
  // failing request comes.
  Seconds(2.2f);
  ASSERT_EQ(s->musicSource->clip(), melody);
  // Set only now, so that the melody could load at once and just the broken clip is held back.
  audio.loadLater = true;
  auto broken = Clip("broken", 2.0f);
  s->ChangeBackgroundMusic(broken, 0.9f, true);
  broken->SetLoadState(Engine::AudioDataLoadState::Failed);
  Seconds(4.0f);
  EXPECT_EQ(s->musicSource->clip(), melody);
  EXPECT_TRUE(s->musicSource->isPlaying());
  // Still exactly 0.5 after four seconds: a failed load must not even start the fade down.
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.5f);
}

TEST_F(SoundControllerTest, PieceWithoutActionPlaysOnceThenCrossFadesBackToTheBackground) {
  SoundController* s = Make();
  s->ChangeBackgroundMusic(SoundType::None, 0.5f, true);
  Seconds(2.2f);
  ASSERT_EQ(s->musicSource->clip(), melody);
  // A piece replaces the background at once, without a fade and without looping, and takes over
  // the volume it finds.
  s->PlayMusic(SoundType::TakeOff);
  EXPECT_EQ(s->musicSource->clip(), jingle);
  EXPECT_FALSE(s->musicSource->loop());
  EXPECT_TRUE(s->musicSource->isPlaying());
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.5f);  // at the source's current volume
  Seconds(0.9f);
  EXPECT_EQ(s->musicSource->clip(), jingle);
  // 0.9 and 0.2 seconds pass the end of the one-second jingle, and the remaining 2.2 leave time
  // for the change back.
  Seconds(0.2f + 2.2f);  // the piece ended, then the cross-fade
  EXPECT_EQ(s->musicSource->clip(), melody);
  EXPECT_TRUE(s->musicSource->isPlaying());
  EXPECT_TRUE(s->musicSource->loop());
  // After a piece the background comes back at 0.3, not at the 0.5 it was first asked for.
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 0.3f);
}

TEST_F(SoundControllerTest, PieceWithoutBackgroundLeavesTheMusicSilent) {
  SoundController* s = Make();
  s->PlayMusic(jingle);
  EXPECT_TRUE(s->musicSource->isPlaying());
  // Covers the one-second piece and a full change after it. The single recorded play shows that,
  // with no background ever asked for, nothing is started.
  Seconds(4.0f);
  EXPECT_FALSE(s->musicSource->isPlaying());
  EXPECT_EQ(audio.plays, (std::vector<std::string>{"jingle"}));
}

TEST_F(SoundControllerTest, PieceWithItsOwnActionRunsItAtTheEndAndRestoresNothing) {
  SoundController* s = Make();
  s->ChangeBackgroundMusic(melody, 0.5f, true);
  Seconds(2.2f);
  int ran = 0;
  s->PlayMusic(SoundType::TakeOff, [&] { ++ran; });
  Seconds(0.5f);
  EXPECT_EQ(ran, 0);
  // Stopped early: the wait ends the same way.
  s->StopMusic();
  Seconds(0.1f);
  EXPECT_EQ(ran, 1);
  Seconds(3.0f);
  // Still one: the action does not run again when the jingle's full length has passed. Because the
  // caller gave its own action, the background is not restored and the stopped jingle stays on the
  // source.
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(s->musicSource->clip(), jingle);
  EXPECT_FALSE(s->musicSource->isPlaying());
}

TEST_F(SoundControllerTest, MusicSwitchedOffIgnoresMusicCallsAndOnAgainStartsNothing) {
  SoundController* s = Make();
  s->SetMusicOn(false);
  s->PlayMusic(SoundType::TakeOff);
  s->ChangeBackgroundMusic(SoundType::None, 0.5f, true);
  s->StopMusic();
  Seconds(3.0f);
  EXPECT_EQ(s->musicSource->clip(), nullptr);
  s->SetMusicOn(true);
  Seconds(1.0f);
  EXPECT_TRUE(audio.plays.empty());
  // No stop was recorded either, so with the music off StopMusic does not reach the backend.
  EXPECT_EQ(audio.stops, 0);
}

TEST_F(SoundControllerTest, ResumeBringsBackTheBackgroundAskedForLastEvenWhileTheMusicWasOff) {
  SoundController* s = Make();
  s->SetMusicOn(false);
  // Nothing plays while the switch is off, but the clip and its volume are remembered as the
  // background wanted last.
  s->ChangeBackgroundMusic(SoundType::None, 0.5f, true);
  Seconds(3.0f);
  EXPECT_TRUE(audio.plays.empty());
  s->ResumeBackgroundMusic();  // still off: nothing
  Seconds(1.0f);
  EXPECT_TRUE(audio.plays.empty());

  s->SetMusicOn(true);
  // Turning the switch on is not enough; this call starts the remembered background, which then
  // fades in to the 0.5 asked for earlier.
  s->ResumeBackgroundMusic();
  Seconds(2.5f);
  ASSERT_EQ(s->musicSource->clip(), melody);
  EXPECT_TRUE(s->musicSource->isPlaying());
  EXPECT_TRUE(s->musicSource->loop());
  EXPECT_NEAR(s->musicSource->volume(), 0.5f, 1e-3f);
  // While it plays, a resume starts nothing more.
  const std::size_t plays = audio.plays.size();
  // Safe to repeat: with the background already playing, the number of plays stays as it was.
  s->ResumeBackgroundMusic();
  Seconds(2.5f);
  EXPECT_EQ(audio.plays.size(), plays);
}

TEST_F(SoundControllerTest, StopSoundStopsTheEffectsOnlyWhenEnabled) {
  SoundController* s = Make();
  s->PlayOneShot(SoundType::TakeOff, 1.0f);
  s->StopSound();
  EXPECT_EQ(s->soundSource->oneShotCount(), 0);
  EXPECT_EQ(audio.stops, 1);
  s->PlayOneShot(SoundType::TakeOff, 1.0f);
  s->soundSource->enabled(false);  // stops what it plays
  // Disabling the source has just stopped it and may have been recorded, so the count is taken
  // afterwards and shows only what StopSound adds.
  const int stops = audio.stops;
  s->StopSound();
  EXPECT_EQ(audio.stops, stops);
}

// --- Sound set files ---

class SoundFilesTest : public ::testing::Test {
 protected:
  // The directory is named by process only, so the tests of one run share it one after another,
  // and SetUp rebuilds it each time.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cogsong_soundfiles_" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(Engine::Assets::Path("sounds/place.wav"), dir / "place.wav");
    // Has the right extension but no WAV header, for the case where the content decides. The
    // temporary stream closes at the end of the statement, so the text is on disk before a test
    // reads it.
    std::ofstream(dir / "text.wav") << "not a sound";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Writes the set beside the sound files, since the cases name their clips without a directory. A
  // second call in the same test would replace the first file.
  std::string Write(const std::string& text) {
    const auto p = dir / "set.json";
    std::ofstream(p) << text;
    return p.string();
  }
};

TEST_F(SoundFilesTest, ShippedSetsLoadEveryClipWithItsLength) {
  auto fx = SoundFiles::Load(Engine::Assets::Path("sounds/effects.json"));
  auto mu = SoundFiles::Load(Engine::Assets::Path("sounds/music.json"));
  struct Want {
    std::shared_ptr<SoundData> set;
    SoundType type;
    float minLength, maxLength;
  };
  for (const Want& w : {Want{fx, SoundType::TakeOff, 0.05f, 1.0f}, Want{fx, SoundType::Place, 0.05f, 1.0f},
                        Want{mu, SoundType::None, 3.0f, 30.0f}}) {
    Engine::AudioClipPtr c = w.set->GetSound(w.type);
    ASSERT_NE(c, nullptr) << ToString(w.type);
    EXPECT_GE(c->length(), w.minLength);
    EXPECT_LE(c->length(), w.maxLength);
    EXPECT_TRUE(std::filesystem::exists(c->path()));
    // The length is already known while the audio data is still unloaded, so loading a set does
    // not pull the sound data in.
    EXPECT_EQ(c->loadState(), Engine::AudioDataLoadState::Unloaded);
  }
  EXPECT_EQ(fx->GetSound(SoundType::TakeOff)->name(), "take_off");
}

TEST_F(SoundFilesTest, WavLengthIsTheDataOverTheByteRate) {
  // 11025 Hz, 16-bit mono: 22050 bytes a second; 11025 bytes of data are half a second.
  const auto p = dir / "half.wav";
  std::ofstream out(p, std::ios::binary);
  // WAV numbers are stored with the low byte first, so the bytes are put out one by one and do not
  // depend on the machine's own order.
  auto u32 = [&](std::uint32_t v) { out.put(char(v & 255)).put(char(v >> 8 & 255)).put(char(v >> 16 & 255)).put(char(v >> 24)); };
  auto u16 = [&](std::uint16_t v) { out.put(char(v & 255)).put(char(v >> 8)); };
  out << "RIFF";
  // The size counts what follows this field: "WAVE", the format chunk, the padded LIST chunk and
  // the data chunk, 11075 bytes in all.
  u32(4 + 8 + 16 + 8 + 6 + 8 + 11025);
  out << "WAVE" << "LIST";
  // The chunk states 5 bytes but fills 6. A reader that skips only the stated size would start one
  // byte early and miss the format chunk.
  u32(5);  // an odd chunk before the format: padded to 6
  out << "abcde" << '\0';
  out << "fmt ";
  u32(16);
  u16(1), u16(1), u32(11025), u32(22050), u16(2), u16(16);
  out << "data";
  u32(11025);
  out << std::string(11025, '\0');
  // Closed before measuring, so that buffered bytes reach the file.
  out.close();
  EXPECT_FLOAT_EQ(SoundFiles::WavLength(p.string()), 0.5f);
  // Cut short, it claims more samples than it holds: the mixer would allocate what it claims
  // (the WAV fuzz harness found 51 bytes claiming 4 GiB), so it is no sound.
  std::filesystem::resize_file(p, std::filesystem::file_size(p) - 10925);
  // The file was 11083 bytes, 58 of them before the samples. Cutting 10925 leaves 158, so the
  // header is whole and 100 bytes of data remain against the 11025 it states.
  try {
    SoundFiles::WavLength(p.string());
    ADD_FAILURE() << "a cut file was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "WAV data chunk of 11025 bytes, but the file holds 100 after its header");
  }
}

struct BrokenSet {
  const char* name;
  const char* text;
  const char* field;  // named in the error, or "" when the file as a whole is wrong
  const char* what;
};

class SoundFilesBrokenTest : public SoundFilesTest, public ::testing::WithParamInterface<BrokenSet> {};

TEST_P(SoundFilesBrokenTest, RefusedWithOneErrorNamingFileAndField) {
  const BrokenSet& c = GetParam();
  const std::string path = Write(c.text);
  try {
    SoundFiles::Load(path);
    FAIL() << "loaded";
  } catch (const DataError& e) {
    // Only DataError is caught, so a JSON or file system exception that escaped the loader would
    // fail the test.
    const std::string msg = e.what();
    EXPECT_NE(msg.find(path), std::string::npos) << msg;
    // An empty field means the file as a whole is at fault, and then only the path and the reason
    // are looked for.
    if (*c.field) {
      EXPECT_NE(msg.find(std::string("field \"") + c.field + "\""), std::string::npos) << msg;
    }
    EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
  }
}

// Fields are named by their dotted path, such as soundCollection.Bang. That case also holds a
// valid Place entry, so one bad entry is enough to refuse the whole set, and the error must point
// at the right one.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundFilesBrokenTest,
    ::testing::Values(BrokenSet{"NotJson", "{\"soundCollection\": ", "", "not valid JSON"},
                      BrokenSet{"NoCollection", "{\"sounds\": {}}", "soundCollection", "missing"},
                      BrokenSet{"CollectionNotObject", "{\"soundCollection\": [\"place.wav\"]}", "soundCollection", "expected an object"},
                      BrokenSet{"UnknownType", "{\"soundCollection\": {\"Place\": \"place.wav\", \"Bang\": \"place.wav\"}}",
                                "soundCollection.Bang", "unknown SoundType \"Bang\""},
                      BrokenSet{"FileNameNotString", "{\"soundCollection\": {\"Place\": 3}}", "soundCollection.Place", "expected a file name"},
                      BrokenSet{"MissingFile", "{\"soundCollection\": {\"TakeOff\": \"gone.wav\"}}", "soundCollection.TakeOff", "cannot be read (No such file or directory)"},
                      BrokenSet{"NotAWav", "{\"soundCollection\": {\"Place\": \"text.wav\"}}", "soundCollection.Place", "not a WAV file"}),
    [](const ::testing::TestParamInfo<BrokenSet>& i) { return std::string(i.param.name); });

TEST_F(SoundFilesTest, UnreadableSetFileIsRefused) {
  // A set file that does not exist ends in the same error type as a malformed one, so callers need
  // only one handler.
  EXPECT_THROW(SoundFiles::Load((dir / "absent.json").string()), DataError);
}

}  // namespace
