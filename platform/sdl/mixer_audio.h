// SPDX-License-Identifier: MIT
// Sound through SDL_mixer: the AudioBackend of windowed runs. Clips are loaded whole into memory
// (WAV files), every clip and one-shot plays on a mixer channel of its own, and a source's
// volume reaches all its channels at once (a fade lowers everything the source plays).
//
//   auto audio = Engine::Sdl::OpenMixerAudio();   // nullptr: no device at all, stay silent
//   if (audio) Engine::Audio::SetBackend(audio.get());
//   ...
//   Engine::Audio::SetBackend(nullptr);           // before `audio` goes away
//
// A source's loop flag is taken when its clip starts; changing it later changes nothing that
// already sounds. Paused (the application in the background), the whole mix fades out over
// kFadeSeconds and every channel holds where it is; resumed, it fades back in from there. Main
// thread only.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio.h"

namespace Engine::Sdl {

class MixerAudioBackend final : public AudioBackend {
 public:
  // Call through OpenMixerAudio: the device must be open.
  MixerAudioBackend();
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  AudioDataLoadState Load(AudioClip& clip) override;
  void Unload(AudioClip& clip) override;
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  void StopClip(AudioSource& source) override;
  void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) override;
  void SourceChanged(AudioSource& source) override;
  void SourceDestroyed(AudioSource& source) override;
  void Update(float dt) override;
  // Returns once the mix has faded out (at most a fade and two of the device's buffers later).
  void Pause(bool paused) override;

  // The process is about to end: going away, the backend silences the device but leaves it open
  // for the process's end. Closing it waits for the audio thread's current buffer (with the
  // dummy driver up to twice 186 ms), which a quitting game need not wait for.
  void LeaveOpenAtExit() { leaveOpen_ = true; }

  // Mixer channels sounding for `source` now (tests).
  int ChannelsOf(const AudioSource& source) const;
  // The device's buffer in sample frames: the audio thread wakes once per buffer.
  int bufferFrames() const { return bufferFrames_; }
  bool paused() const { return paused_; }
  static constexpr float kFadeSeconds = 0.1f;

 private:
  struct Channel {
    const AudioSource* source = nullptr;  // nullptr: free
    float volumeScale = 1.0f;
    bool isClip = false;
  };
  void* ChunkOf(AudioClip& clip);
  int Start(AudioSource& source, void* chunk, int loops, float volumeScale, bool isClip);
  void Halt(const AudioSource& source, bool clipOnly);
  static void ApplyVolume(int channel, float volume);
  // The mix times the fade's gain, on the audio thread.
  static void FadeEffect(int channel, void* stream, int bytes, void* self);

  std::vector<Channel> channels_;
  int bufferFrames_ = 0;
  int frequency_ = 0;
  int outputChannels_ = 2;
  bool paused_ = false;
  // The gain goes toward its target by 1 / (kFadeSeconds * frequency) a sample frame; `silent`
  // says that it is 0 and the target too (set by the audio thread).
  std::atomic<float> fadeTarget_{1.0f};
  std::atomic<bool> silent_{false};
  float gain_ = 1.0f;  // audio thread only
  bool leaveOpen_ = false;
};

// Opens the audio device. When the system's driver fails, tries SDL's "dummy" driver (no
// sound, but a working mixer); when that fails too, logs one warning and returns nullptr. The
// dummy driver (chosen by the environment or as the fallback) gets kDummyBufferFrames.
std::unique_ptr<MixerAudioBackend> OpenMixerAudio();
inline constexpr int kDeviceBufferFrames = 1024;
inline constexpr int kDummyBufferFrames = 8192;

}  // namespace Engine::Sdl
