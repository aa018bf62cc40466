// SPDX-License-Identifier: MIT
#include "shell/sound_controller.h"

#include "core/utils/vibration_utils.h"
#include "core/utils/wait_utils.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/tween.h"

using Korvane::Core::Runtime::Utils::WaitUtils;

namespace {
// Plays effects and music through two audio sources and keeps the sound, music and vibration
// switches in the preferences. Init reads the switches and enables the sources to match; the Set
// methods change flag, preference and source together. Effects start at once, while a background
// change waits in a coroutine for its clip to load and then cross-fades. The background last asked
// for is remembered even while music is off, so that ResumeBackgroundMusic can start it later.
constexpr const char* kSoundKey = "sound";
constexpr const char* kMusicKey = "music";
constexpr const char* kVibrationKey = "vibration";
// The restored background music after a piece played once.
constexpr float kRestoredMusicVolume = 0.3f;
// A cross-fade: down to this volume, then the clip switch, then up; each leg this long.
constexpr float kFadeDownVolume = 0.1f;
constexpr float kFadeSeconds = 1.0f;
// Volume lost per second in IeSoundEffect: from 1.0 down to 0 takes about 2.9 seconds.
constexpr float kEffectFadePerSecond = 0.35f;

// A key not stored yet counts as on; a stored value other than 1 counts as off.
bool ReadSwitch(const char* key) { return Engine::PlayerPrefs::GetInt(key, 1) == 1; }
}  // namespace

// Both sources sit on children of the template, so they come along when InstanceOrCreate
// instantiates it. Registering under TemplateName is what lets that method find it.
Engine::GameObject* SoundController::RegisterTemplate(std::shared_ptr<SoundData> effects, std::shared_ptr<SoundData> music) {
  Engine::GameObject* tmpl = Engine::GameObject::CreateTemplate(TemplateName);
  auto* controller = tmpl->AddComponent<SoundController>();
  Engine::GameObject* sound = Engine::GameObject::CreateTemplate("SoundSource");
  sound->transform()->SetParent(tmpl->transform(), false);
  controller->soundSource = sound->AddComponent<Engine::AudioSource>();
  Engine::GameObject* musicObject = Engine::GameObject::CreateTemplate("MusicSource");
  musicObject->transform()->SetParent(tmpl->transform(), false);
  controller->musicSource = musicObject->AddComponent<Engine::AudioSource>();
  controller->effectSoundData = std::move(effects);
  controller->musicData = std::move(music);
  Engine::Resources::Register(TemplateName, tmpl);
  return tmpl;
}

// Returns null when no instance exists and no template is registered, so RegisterTemplate has to
// run first.
SoundController* SoundController::InstanceOrCreate() {
  if (SoundController* s = Instance()) return s;
  Engine::GameObject* tmpl = Engine::Resources::Load(TemplateName);
  if (!tmpl) return nullptr;
  Engine::Instantiate(tmpl)->name(StaticTypeName());
  return Instance();
}

void SoundController::Init() {
  isSoundOn = ReadSwitch(kSoundKey);
  isMusicOn = ReadSwitch(kMusicKey);
  isVibrationOn = ReadSwitch(kVibrationKey);
  if (soundSource) soundSource->enabled(isSoundOn);
  if (musicSource) musicSource->enabled(isMusicOn);
}

// Changes the flag and the stored preference only; SetSoundOn also switches the source.
void SoundController::IsSoundOn(bool value) {
  isSoundOn = value;
  Engine::PlayerPrefs::SetInt(kSoundKey, value ? 1 : 0);
}
void SoundController::IsMusicOn(bool value) {
  isMusicOn = value;
  Engine::PlayerPrefs::SetInt(kMusicKey, value ? 1 : 0);
}
void SoundController::IsVibrationOn(bool value) {
  isVibrationOn = value;
  Engine::PlayerPrefs::SetInt(kVibrationKey, value ? 1 : 0);
}

void SoundController::SetSoundOn(bool isOn) {
  IsSoundOn(isOn);
  if (soundSource) soundSource->enabled(isOn);
}
void SoundController::SetMusicOn(bool isOn) {
  IsMusicOn(isOn);
  if (musicSource) musicSource->enabled(isOn);
}
void SoundController::SetVibrationOn(bool isOn) { IsVibrationOn(isOn); }

void SoundController::Vibrate(std::int64_t milliseconds) {
  if (!isVibrationOn) return;
  try {
    Korvane::Core::Runtime::Utils::VibrationUtils::Vibrate(milliseconds);
  } catch (const Engine::Android::JavaException& e) {
    // Warns on the first failure only, since a device that cannot vibrate would otherwise log at
    // every call.
    if (!vibrateWarned_) Engine::Log::Warning(std::string("Cannot vibrate: ") + e.what());
    vibrateWarned_ = true;
  }
}

// Callers check the source first; it is used here unguarded. The volume is set anew each time
// because IeSoundEffect may have faded the shared source down.
void SoundController::PlayEffectClip(const Engine::AudioClipPtr& clip, float volumeScale) {
  soundSource->volume(volumeScale);
  soundSource->PlayOneShot(clip, volumeScale);
}

void SoundController::PlayOneShot(SoundType soundType, float volumeScale) {
  if (!Enabled(soundSource) || !isSoundOn || !effectSoundData) return;
  if (Engine::AudioClipPtr clip = effectSoundData->GetSound(soundType)) PlayEffectClip(clip, volumeScale);
}

void SoundController::PlayOneShot(const Engine::AudioClipPtr& sound, float volumeScale) {
  if (!Enabled(soundSource) || !sound) return;
  PlayEffectClip(sound, volumeScale);
}

void SoundController::PlayOneShot(const std::vector<SoundType>& soundTypes) { PlayOneShot(1.0f, soundTypes); }

void SoundController::PlayOneShot(float volumeScale, const std::vector<SoundType>& soundTypes) {
  if (!Enabled(soundSource) || soundTypes.empty() || !effectSoundData) return;
  // The pick indexes the list directly, so it has to stay below the size: three types give 0, 1 or
  // 2.
  const int index = Engine::Random::Range(0, static_cast<int>(soundTypes.size()));
  if (Engine::AudioClipPtr clip = effectSoundData->GetSound(soundTypes[static_cast<std::size_t>(index)]))
    PlayEffectClip(clip, volumeScale);
}

// Plays an effect that fades out: IeSoundEffect waits, then lowers the volume of the whole source,
// so other effects playing on it fade too.
void SoundController::PlayOneShotEffect(SoundType soundType, float volumeScale) {
  if (!Enabled(soundSource) || !effectSoundData) return;
  Engine::AudioClipPtr clip = effectSoundData->GetSound(soundType);
  if (!clip) return;
  soundSource->volume(volumeScale);
  StartCoroutine(IeSoundEffect());
  soundSource->PlayOneShot(clip, volumeScale);
}

Engine::Routine SoundController::IeSoundEffect() {
  co_await WaitUtils::Wait0p8Sec;
  // The source may go away while the routine waits (its object is a child of ours).
  while (soundSource && soundSource->volume() > 0.0f) {
    // Scaled by the frame time, so the fade lasts equally long at any frame rate.
    soundSource->volume(soundSource->volume() - Engine::Time::deltaTime() * kEffectFadePerSecond);
    co_await WaitUtils::WaitForFrame;
  }
}

void SoundController::StartMusicOnce(const Engine::AudioClipPtr& clip, std::function<void()> finishedAction) {
  // Taken before the clip is replaced, so that the default action below can bring the earlier
  // music back.
  Engine::AudioClipPtr background = musicSource->clip();
  musicSource->clip(clip);
  musicSource->loop(false);
  musicSource->Play();
  if (!finishedAction)
    finishedAction = [this, background] { ChangeBackgroundMusic(background, kRestoredMusicVolume, false); };
  StartCoroutine(WaitToFinishMusic(std::move(finishedAction)));
}

void SoundController::PlayMusic(SoundType soundType, std::function<void()> finishedAction) {
  if (!Enabled(musicSource) || !musicData) return;
  if (Engine::AudioClipPtr clip = musicData->GetSound(soundType)) StartMusicOnce(clip, std::move(finishedAction));
}

void SoundController::PlayMusic(const Engine::AudioClipPtr& clip, std::function<void()> finishedAction) {
  if (!Enabled(musicSource) || !clip) return;
  StartMusicOnce(clip, std::move(finishedAction));
}

Engine::Routine SoundController::WaitToFinishMusic(std::function<void()> finishedAction) {
  // A named wait: g++ 12 destroys a temporary awaited in a coroutine twice.
  const Engine::WaitUntil finished{[this] { return !musicSource || !musicSource->isPlaying(); }};
  // Ends when the source stops for whatever reason or is gone, so StopMusic also leads to the
  // finished action.
  co_await finished;
  if (finishedAction) finishedAction();
}

void SoundController::StopSound() {
  if (Enabled(soundSource)) soundSource->Stop();
}
void SoundController::StopMusic() {
  if (Enabled(musicSource)) musicSource->Stop();
}

// The clip must not be null. Loading is requested only when it is unloaded or has failed, so a
// load under way is not started again; WaitToPlaySound waits for the result.
void SoundController::StartBackgroundChange(const Engine::AudioClipPtr& clip, float volume) {
  const auto state = clip->loadState();
  if (state == Engine::AudioDataLoadState::Unloaded || state == Engine::AudioDataLoadState::Failed) clip->LoadAudioData();
  StartCoroutine(WaitToPlaySound(clip, volume, true));
}

void SoundController::ChangeBackgroundMusic(SoundType soundType, float volume, bool /*isLoop*/) {
  // Recorded before the checks below, so a request made while music is off is kept for later.
  // Clearing the clip leaves one remembered background, as ResumeBackgroundMusic tries the clip
  // first.
  backgroundType_ = soundType;
  backgroundClip_ = nullptr;
  backgroundVolume_ = volume;
  if (!Enabled(musicSource) || !musicData) return;
  if (Engine::AudioClipPtr clip = musicData->GetSound(soundType)) StartBackgroundChange(clip, volume);
}

void SoundController::ChangeBackgroundMusic(const Engine::AudioClipPtr& audio, float volume, bool /*isLoop*/) {
  // A null clip leaves the remembered background as it was.
  if (audio) {
    backgroundClip_ = audio;
    backgroundType_.reset();
    backgroundVolume_ = volume;
  }
  if (!Enabled(musicSource) || !audio) return;
  StartBackgroundChange(audio, volume);
}

void SoundController::ResumeBackgroundMusic() {
  // Music already playing is left alone, so it does not restart from its beginning.
  if (!Enabled(musicSource) || musicSource->isPlaying()) return;
  if (backgroundClip_)
    ChangeBackgroundMusic(backgroundClip_, backgroundVolume_, true);
  else if (backgroundType_)
    ChangeBackgroundMusic(*backgroundType_, backgroundVolume_, true);
}

// The clip is taken by value, so the coroutine holds its own pointer while it waits, after the
// caller has returned.
Engine::Routine SoundController::WaitToPlaySound(Engine::AudioClipPtr audioClip, float volume, bool isLoop) {
  const Engine::WaitUntil loaded{[audioClip] { return audioClip->loadState() == Engine::AudioDataLoadState::Loaded; }};
  co_await loaded;
  if (!musicSource) co_return;
  musicSource->loop(isLoop);
  Engine::Ref<Engine::AudioSource> source = musicSource;
  // The callback runs after this coroutine has ended, so it captures copies and checks the source
  // again. With a volume of 0.3, the music falls to 0.1 in one second, the clip changes, and it
  // rises to 0.3 in another.
  Engine::Tweens::Volume(musicSource.get(), kFadeDownVolume, kFadeSeconds).OnComplete([source, audioClip, volume] {
    if (!source) return;
    source->clip(audioClip);
    // Music switched off during the fade-down: the clip is set, nothing plays.
    if (source->isActiveAndEnabled()) source->Play();
    Engine::Tweens::Volume(source.get(), volume, kFadeSeconds);
  });
}
