// SPDX-License-Identifier: MIT
// Plays the game's sound effects and music and keeps the player's audio switches ("sound",
// "music" and "vibration" in the preference store, 1 on and 0 off, on when missing).
//
// Effects are one-shots on the effect source; music plays on the music source, either once
// (PlayMusic, after which a finishing action runs: by default the previous background music
// comes back) or as looping background music that cross-fades in (ChangeBackgroundMusic).
// A disabled source ignores every play request.
//
//   SoundController::Instance()->PlayOneShot(SoundType::Place, 1.0f);
//
// The scene makes one from the template "SoundController" (RegisterTemplate) unless one lives
// already; it survives scene loads.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/singleton/singleton.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "shell/sound_data.h"
#include "shell/sound_type.h"

class SoundController : public Korvane::Core::Runtime::Singleton::Singleton<SoundController> {
  ENGINE_COMPONENT(SoundController)
 public:
  static constexpr const char* TemplateName = "SoundController";
  static const Korvane::Core::Runtime::Singleton::SingletonAttribute* GetSingletonAttribute() {
    static const Korvane::Core::Runtime::Singleton::SingletonAttribute a(TemplateName, true);
    return &a;
  }
  // Registers (or replaces) the template "SoundController": the controller with an effect
  // source and a music source on child objects, and the two sound sets.
  static Engine::GameObject* RegisterTemplate(std::shared_ptr<SoundData> effects, std::shared_ptr<SoundData> music);
  // The registered instance, or a new one made from the template and named after the type, as
  // the singleton lookup names the objects it makes. nullptr when there is no template.
  static SoundController* InstanceOrCreate();

  SoundController() = default;
  SoundController(const SoundController&) = default;

  void Init() override;

  // Editor-set.
  Engine::Ref<Engine::AudioSource> soundSource;
  Engine::Ref<Engine::AudioSource> musicSource;
  std::shared_ptr<SoundData> musicData;

  const std::shared_ptr<SoundData>& EffectSoundData() const { return effectSoundData; }
  void EffectSoundData(std::shared_ptr<SoundData> value) { effectSoundData = std::move(value); }

  // Writing stores the preference key; the sources are left as they are.
  bool IsSoundOn() const { return isSoundOn; }
  void IsSoundOn(bool value);
  bool IsMusicOn() const { return isMusicOn; }
  void IsMusicOn(bool value);
  bool IsVibrationOn() const { return isVibrationOn; }
  void IsVibrationOn(bool value);

  // A short buzz of the device's vibrator (a game controller's rumble on the desktop), when the
  // vibration switch is on; a platform that cannot vibrate is warned about once and left alone.
  void Vibrate(std::int64_t milliseconds);

  // The switch and its source.
  void SetSoundOn(bool isOn);
  void SetMusicOn(bool isOn);
  void SetVibrationOn(bool isOn);

  void PlayOneShot(SoundType soundType, float volumeScale);
  // One-shot, then the whole effect source fades out (after 0.8 s, by 0.35 a second).
  void PlayOneShotEffect(SoundType soundType, float volumeScale);
  // A random one of the list.
  void PlayOneShot(const std::vector<SoundType>& soundTypes);
  void PlayOneShot(float volumeScale, const std::vector<SoundType>& soundTypes);
  void PlayOneShot(const Engine::AudioClipPtr& sound, float volumeScale);

  // Plays the piece once, then runs finishedAction; without one, the background music that
  // played before comes back.
  void PlayMusic(SoundType soundType, std::function<void()> finishedAction = {});
  void PlayMusic(const Engine::AudioClipPtr& clip, std::function<void()> finishedAction = {});
  void StopSound();
  void StopMusic();
  // Cross-fades to new background music, which always loops (isLoop is not read).
  void ChangeBackgroundMusic(SoundType soundType, float volume, bool isLoop);
  void ChangeBackgroundMusic(const Engine::AudioClipPtr& audio, float volume, bool isLoop);
  // The background music asked for last (also while the music was off) fades in again, when the
  // music is on and nothing plays: what the music switch does when it comes back on.
  void ResumeBackgroundMusic();

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(soundSource);
    ctx.Remap(musicSource);
  }

 private:
  static bool Enabled(const Engine::Ref<Engine::AudioSource>& source) { return source && source->enabled(); }
  void PlayEffectClip(const Engine::AudioClipPtr& clip, float volumeScale);
  void StartMusicOnce(const Engine::AudioClipPtr& clip, std::function<void()> finishedAction);
  void StartBackgroundChange(const Engine::AudioClipPtr& clip, float volume);

  Engine::Routine IeSoundEffect();
  Engine::Routine WaitToFinishMusic(std::function<void()> finishedAction);
  Engine::Routine WaitToPlaySound(Engine::AudioClipPtr audioClip, float volume, bool isLoop);

  std::shared_ptr<SoundData> effectSoundData;
  // Further sets the editor may fill; nothing plays from them.
  std::shared_ptr<SoundData> musicNormalData, effectNormalSoundData, musicChinaData, effectChinaSoundData, normalMusicData,
      halloweenMusicData;
  float waitToChangeMusic = 0.0f;
  // The background music asked for last: a clip, or a type of the music set.
  Engine::AudioClipPtr backgroundClip_;
  std::optional<SoundType> backgroundType_;
  float backgroundVolume_ = 0.5f;
  bool vibrateWarned_ = false;
  bool isSoundOn = true;
  bool isMusicOn = true;
  bool isVibrationOn = true;
};
