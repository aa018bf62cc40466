// SPDX-License-Identifier: MIT
// A sound set: which clip plays for each SoundType. Designers write one per file
// (assets/sounds/*.json):
//
//   { "soundCollection": { "TakeOff": "take_off.wav", "Place": "place.wav" } }
//
// File names are relative to the set's own folder and must be PCM WAV files; a clip's length
// is read from its header when the set loads, its audio data is loaded on first play.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "shell/sound_type.h"

class SoundData {
 public:
  // The clip of the type, or nullptr after logging "SoundCollection does not have " + its name.
  Engine::AudioClipPtr GetSound(SoundType soundType) const;

  // For loaders and tests.
  void Set(SoundType soundType, Engine::AudioClipPtr clip) { soundCollection[soundType] = std::move(clip); }
  const std::map<SoundType, Engine::AudioClipPtr>& Collection() const { return soundCollection; }

 private:
  std::map<SoundType, Engine::AudioClipPtr> soundCollection;
};

namespace SoundFiles {
// Reads a sound set; a file that does not fit is refused with one DataError naming the file
// and the field.
std::shared_ptr<SoundData> Load(const std::string& path);
// Seconds of sound in a PCM WAV file; throws std::runtime_error saying what is wrong.
float WavLength(const std::string& path);
}  // namespace SoundFiles
