// SPDX-License-Identifier: MIT
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace Engine::Sdl {

namespace {
constexpr int kFrequency = 44100;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

// ALSA prints its own lines to standard error when it finds no card (SDL's ALSA driver opens
// the default device first). The library SDL loads is the one loaded here: its error handler,
// set to one that says nothing, keeps those lines off the console. Without libasound nothing is
// done (SDL then has no ALSA driver to try either).
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&SilentAlsaError);
    // The library stays loaded for SDL, which opens it again by the same name.
    return true;
  }();
  (void)done;
}

// The driver is chosen when the subsystem starts. A device that plays to nowhere wakes its
// thread once a buffer: a large one keeps a game without sound (or hidden and paused) from
// waking 43 times a second for silence.
bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  const int frames = driver && std::strcmp(driver, "dummy") == 0 ? kDummyBufferFrames : kDeviceBufferFrames;
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, frames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<MixerAudioBackend> OpenMixerAudio() {
  QuietAlsa();
  if (!OpenDevice()) {
    const std::string first = SDL_GetError();
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Above an SDL_AUDIODRIVER of the environment, which may be the driver that just failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenDevice()) {
      Log::Warning("No sound device (" + first + "; dummy driver: " + SDL_GetError() + "): sound is off");
      return nullptr;
    }
    // The game runs on with a device that plays to nowhere (the mixer keeps its time).
    Log::Warning("No sound device (" + first + "): sound is off");
  }
  return std::make_unique<MixerAudioBackend>();
}

MixerAudioBackend::MixerAudioBackend() {
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
  const char* driver = SDL_GetCurrentAudioDriver();
  bufferFrames_ = driver && std::strcmp(driver, "dummy") == 0 ? kDummyBufferFrames : kDeviceBufferFrames;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency_, &format, &outputChannels_) == 0 || format != AUDIO_S16SYS) frequency_ = 0;
  // Samples of another format are not faded (they are only muted by the pause).
  if (frequency_ > 0) Mix_RegisterEffect(MIX_CHANNEL_POST, &MixerAudioBackend::FadeEffect, nullptr, this);
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_UnregisterEffect(MIX_CHANNEL_POST, &MixerAudioBackend::FadeEffect);
  Mix_HaltChannel(-1);
  if (leaveOpen_) {
    // Nothing of this object is reached by the audio thread any more; the device stops mixing
    // and goes with the process.
    SDL_PauseAudio(1);
    return;
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioDataLoadState MixerAudioBackend::Load(AudioClip& clip) {
  if (clip.backendData) return AudioDataLoadState::Loaded;
  if (clip.path().empty()) return AudioDataLoadState::Failed;
  Mix_Chunk* chunk = Mix_LoadWAV(clip.path().c_str());
  if (!chunk) {
    Log::Warning("Audio clip " + clip.path() + ": cannot be loaded (" + Mix_GetError() + ")");
    return AudioDataLoadState::Failed;
  }
  // Freeing a chunk also halts the channels that play it.
  clip.backendData = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
  return AudioDataLoadState::Loaded;
}

void MixerAudioBackend::Unload(AudioClip& clip) { clip.backendData.reset(); }

void* MixerAudioBackend::ChunkOf(AudioClip& clip) {
  // A clip marked loaded by another backend has no chunk yet.
  if (!clip.backendData && Load(clip) != AudioDataLoadState::Loaded) return nullptr;
  return clip.backendData.get();
}

void MixerAudioBackend::ApplyVolume(int channel, float volume) {
  int v = static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
  if (v < 0) v = 0;
  if (v > MIX_MAX_VOLUME) v = MIX_MAX_VOLUME;
  Mix_Volume(channel, v);
}

int MixerAudioBackend::Start(AudioSource& source, void* chunk, int loops, float volumeScale, bool isClip) {
  auto* c = static_cast<Mix_Chunk*>(chunk);
  // Set the volume before the sound starts so that it never begins loud.
  int channel = -1;
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (!Mix_Playing(static_cast<int>(i))) {
      channel = static_cast<int>(i);
      break;
    }
  if (channel < 0 && channels_.size() < static_cast<std::size_t>(kMaxChannels)) {
    channel = static_cast<int>(channels_.size());
    channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(channels_.size()) * 2)));
  }
  if (channel < 0) return -1;  // every channel busy: this sound is dropped
  ApplyVolume(channel, source.volume() * volumeScale);
  if (Mix_PlayChannel(channel, c, loops) < 0) return -1;
  channels_[static_cast<std::size_t>(channel)] = {&source, volumeScale, isClip};
  return channel;
}

void MixerAudioBackend::Halt(const AudioSource& source, bool clipOnly) {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    Channel& ch = channels_[i];
    if (ch.source != &source || (clipOnly && !ch.isClip)) continue;
    Mix_HaltChannel(static_cast<int>(i));
    ch = {};
  }
}

void MixerAudioBackend::Play(AudioSource& source) {
  Halt(source, true);
  if (!source.clip()) return;
  if (void* chunk = ChunkOf(*source.clip())) Start(source, chunk, source.loop() ? -1 : 0, 1.0f, true);
}

void MixerAudioBackend::Stop(AudioSource& source) { Halt(source, false); }
void MixerAudioBackend::StopClip(AudioSource& source) { Halt(source, true); }

void MixerAudioBackend::PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) {
  if (void* chunk = ChunkOf(clip)) Start(source, chunk, 0, volumeScale, false);
}

void MixerAudioBackend::SourceChanged(AudioSource& source) {
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].source == &source) ApplyVolume(static_cast<int>(i), source.volume() * channels_[i].volumeScale);
}

void MixerAudioBackend::SourceDestroyed(AudioSource& source) { Halt(source, false); }

void MixerAudioBackend::Update(float) {
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].source && !Mix_Playing(static_cast<int>(i))) channels_[i] = {};
}

void MixerAudioBackend::FadeEffect(int, void* stream, int bytes, void* self) {
  auto& me = *static_cast<MixerAudioBackend*>(self);
  const float target = me.fadeTarget_.load(std::memory_order_relaxed);
  float gain = me.gain_;
  if (gain == 1.0f && target == 1.0f) return;  // the mix as it is
  auto* samples = static_cast<Sint16*>(stream);
  const int channels = std::max(1, me.outputChannels_);
  const int frames = bytes / static_cast<int>(sizeof(Sint16)) / channels;
  const float step = 1.0f / (kFadeSeconds * static_cast<float>(me.frequency_));
  for (int f = 0; f < frames; ++f) {
    gain = gain < target ? std::min(target, gain + step) : std::max(target, gain - step);
    for (int c = 0; c < channels; ++c) {
      Sint16& v = samples[f * channels + c];
      v = static_cast<Sint16>(static_cast<float>(v) * gain);
    }
  }
  me.gain_ = gain;
  me.silent_.store(gain == 0.0f && target == 0.0f, std::memory_order_release);
}

void MixerAudioBackend::Pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!paused) {
    Mix_Resume(-1);
    fadeTarget_.store(1.0f);
    return;
  }
  fadeTarget_.store(0.0f);
  if (frequency_ > 0) {
    // The audio thread fades the next buffers it mixes; the channels hold once it has.
    const double buffer = static_cast<double>(bufferFrames_) / frequency_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFadeSeconds + 2 * buffer + 0.05);
    while (!silent_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until) SDL_Delay(2);
  }
  Mix_Pause(-1);
}

int MixerAudioBackend::ChannelsOf(const AudioSource& source) const {
  int n = 0;
  for (const Channel& ch : channels_) n += ch.source == &source;
  return n;
}

}  // namespace Engine::Sdl
