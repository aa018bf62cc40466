// SPDX-License-Identifier: MIT
// WAV files with any sample data, the way a windowed game plays them: a file the sound set's
// reader takes (SoundFiles::WavLength: PCM, a length) is loaded by the mixer (SDL_mixer on SDL's
// dummy audio driver, as a machine without a sound card runs it) and played for a moment; it
// loads or is refused with one warning, and a clip that loads has a finite length.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/sdl/mixer_audio.h"
#include "shell/sound_data.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  static const std::unique_ptr<Engine::Sdl::MixerAudioBackend> mixer = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return Engine::Sdl::OpenMixerAudio();
  }();
  Expect(mixer != nullptr, "the dummy driver opens");
  const std::string path = FuzzSupport::Write("clip.wav", data, size);
  float length = 0;
  try {
    length = SoundFiles::WavLength(path);
  } catch (const std::runtime_error&) {
    return 0;  // refused at start-up: never handed to the mixer
  }
  Expect(std::isfinite(length) && length >= 0, "a finite length");
  Engine::AudioClip clip("clip", length, path);
  Engine::LogCapture log;
  const Engine::AudioDataLoadState state = mixer->Load(clip);
  if (state == Engine::AudioDataLoadState::Loaded) {
    auto* chunk = static_cast<Mix_Chunk*>(clip.backendData.get());
    Expect(chunk != nullptr, "a loaded clip has its samples");
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_HaltChannel(channel);
    mixer->Unload(clip);
  } else {
    Expect(log.CountLevel(Engine::LogLevel::Warning) == 1, "a clip that does not load says so once");
  }
  return 0;
}
