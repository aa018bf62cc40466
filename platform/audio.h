// SPDX-License-Identifier: MIT
// Audio clips and sources: the data model the game plays, animates and checks. It keeps its own
// clock: a playing source's position advances with game time in the frame's Animate phase
// (after the tweens), so a non-looping clip stops playing once its length has passed, whether a
// device plays it or not. The sound itself is the backend's business (AudioBackend below); the
// default backend is silent and loads every clip at once.
//
//   auto clip = std::make_shared<AudioClip>("place", 0.4f, "assets/sounds/place.wav");
//   source->PlayOneShot(clip, 0.8f);         // over whatever the source plays
//   source->clip(music); source->loop(true); source->Play();
//
// Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace Engine {

class AudioSource;

namespace Audio {
void Step(float dt);
}

enum class AudioDataLoadState : std::uint8_t { Unloaded, Loading, Loaded, Failed };

// A sound asset: a name, a length, where its data comes from, and whether that data is loaded.
// Shared between sources (AudioClipPtr).
class AudioClip {
 public:
  AudioClip(std::string name, float lengthSeconds, std::string path = {});

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  const std::string& path() const { return path_; }
  AudioDataLoadState loadState() const { return loadState_; }

  // Asks the backend for the data unless it is loaded or loading. False when the load failed.
  bool LoadAudioData();
  // Drops the data (the state goes back to Unloaded).
  void UnloadAudioData();
  // For backends: the outcome of a load that finished later (Loading -> Loaded or Failed).
  void SetLoadState(AudioDataLoadState state) { loadState_ = state; }

  // The backend's own data for this clip (a decoded chunk, say); opaque here.
  std::shared_ptr<void> backendData;

 private:
  std::string name_;
  float length_;
  std::string path_;
  AudioDataLoadState loadState_ = AudioDataLoadState::Unloaded;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// Plays one clip at a time (Play), plus any number of one-shots over it (PlayOneShot).
// Disabling the component or deactivating its object stops everything it plays.
class AudioSource final : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  AudioSource();
  // A clone has the same settings (clip, volume, loop) and is not playing.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  // 0..1; values outside are clamped.
  float volume() const { return volume_; }
  void volume(float v);
  const AudioClipPtr& clip() const { return clip_; }
  // Assigning a different clip stops the one playing (not the one-shots).
  void clip(AudioClipPtr c);
  bool loop() const { return loop_; }
  void loop(bool on);

  // The clip is playing (one-shots do not count).
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float time() const { return static_cast<float>(time_); }
  // One-shots still sounding.
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  // Plays the clip from its start (again, if it was playing). Asks for the clip's data when it
  // is not loaded. A disabled source logs a warning and plays nothing; no clip plays nothing.
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays `clip` once over whatever plays, at volume() * volumeScale; the clip and loop flag of
  // the source are not touched. A disabled source logs a warning; a null clip is ignored.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

  void OnDisable() override;

 private:
  friend void Audio::Step(float dt);
  void Advance(double dt);

  struct OneShot {
    AudioClipPtr clip;
    double remaining;
    float volumeScale;
  };
  AudioClipPtr clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool playing_ = false;
  double time_ = 0;
  std::vector<OneShot> oneShots_;
};

// The seam to a sound device. The model above calls it; a backend only makes (or loads) sound.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts loading the clip's data and returns its state now: Loaded, Failed, or Loading when
  // the data arrives later (the backend then calls clip.SetLoadState).
  virtual AudioDataLoadState Load(AudioClip& clip) = 0;
  virtual void Unload(AudioClip& clip) = 0;
  // The source starts its clip from the beginning, with its loop flag and volume.
  virtual void Play(AudioSource& source) = 0;
  // The source falls silent: its clip and its one-shots.
  virtual void Stop(AudioSource& source) = 0;
  // Only the source's clip stops (a new clip was assigned); its one-shots go on.
  virtual void StopClip(AudioSource& source) = 0;
  virtual void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) = 0;
  // The source's volume or loop flag changed.
  virtual void SourceChanged(AudioSource& source) = 0;
  // The source is going away: forget it.
  virtual void SourceDestroyed(AudioSource& source) = 0;
  // Once per frame, before the sources' clocks advance.
  virtual void Update(float dt) = 0;
  // The application went to the background (true) or came back (false): every sound falls
  // silent, fading out, and holds where it is until it goes on from there (AppEvents::Pause).
  virtual void Pause(bool paused) { (void)paused; }
};

// No device: every clip loads at once, nothing sounds.
class NullAudioBackend final : public AudioBackend {
 public:
  AudioDataLoadState Load(AudioClip&) override { return AudioDataLoadState::Loaded; }
  void Unload(AudioClip&) override {}
  void Play(AudioSource&) override {}
  void Stop(AudioSource&) override {}
  void StopClip(AudioSource&) override {}
  void PlayOneShot(AudioSource&, AudioClip&, float) override {}
  void SourceChanged(AudioSource&) override {}
  void SourceDestroyed(AudioSource&) override {}
  void Update(float) override {}
};

namespace Audio {
// The backend in use (not owned); nullptr puts the null backend back.
void SetBackend(AudioBackend* backend);
AudioBackend& Backend();
// Advances the backend and every source by dt seconds. The frame's Animate hook calls it
// (registered when the first source is made).
void Step(float dt);
}  // namespace Audio

}  // namespace Engine
