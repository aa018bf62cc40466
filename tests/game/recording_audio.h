// SPDX-License-Identifier: MIT
// An audio backend that only writes down what it is asked to play, for tests of the sound calls.
//
//   RecordingAudio audio;   // installed while it lives
//   ...
//   EXPECT_EQ(audio.OneShots(), (std::vector<std::string>{"take_off"}));
#pragma once
#include <string>
#include <vector>

#include "platform/audio.h"

class RecordingAudio final : public Engine::AudioBackend {
 public:
  struct Shot {
    const Engine::AudioSource* source;
    std::string clip;
    float volumeScale;
  };

  RecordingAudio() { Engine::Audio::SetBackend(this); }
  ~RecordingAudio() override { Engine::Audio::SetBackend(nullptr); }
  RecordingAudio(const RecordingAudio&) = delete;
  RecordingAudio& operator=(const RecordingAudio&) = delete;

  // Loads: Loaded at once unless `loadLater` is set, then Loading until the test says.
  bool loadLater = false;

  Engine::AudioDataLoadState Load(Engine::AudioClip& clip) override {
    loads.push_back(clip.name());
    return loadLater ? Engine::AudioDataLoadState::Loading : Engine::AudioDataLoadState::Loaded;
  }
  void Unload(Engine::AudioClip&) override {}
  void Play(Engine::AudioSource& source) override { plays.push_back(source.clip() ? source.clip()->name() : std::string()); }
  void Stop(Engine::AudioSource&) override { ++stops; }
  void StopClip(Engine::AudioSource&) override {}
  void PlayOneShot(Engine::AudioSource& source, Engine::AudioClip& clip, float volumeScale) override {
    shots.push_back({&source, clip.name(), volumeScale});
  }
  void SourceChanged(Engine::AudioSource&) override {}
  void SourceDestroyed(Engine::AudioSource&) override {}
  void Update(float) override {}

  std::vector<std::string> OneShots() const {
    std::vector<std::string> names;
    for (const Shot& s : shots) names.push_back(s.clip);
    return names;
  }

  std::vector<Shot> shots;
  std::vector<std::string> plays;
  std::vector<std::string> loads;
  int stops = 0;
};
