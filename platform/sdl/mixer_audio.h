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
// already sounds. Main thread only.
#pragma once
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

  // Mixer channels sounding for `source` now (tests).
  int ChannelsOf(const AudioSource& source) const;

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

  std::vector<Channel> channels_;
};

// Opens the audio device. When the system's driver fails, tries SDL's "dummy" driver (no
// sound, but a working mixer); when that fails too, logs one warning and returns nullptr.
std::unique_ptr<MixerAudioBackend> OpenMixerAudio();

}  // namespace Engine::Sdl
