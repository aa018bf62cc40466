// SPDX-License-Identifier: MIT
// Sound sets and WAV headers on any content: the first byte chooses. A set loads (each clip
// with a finite, non-negative length) or is refused with a DataError; a WAV header gives a
// length or a std::runtime_error saying what is wrong.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/assets.h"
#include "puzzle/level_data.h"
#include "shell/sound_data.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size == 0) return 0;
  namespace fs = std::filesystem;
  if (data[0] & 1) {
    static const bool copied = [] {
      fs::copy_file(Engine::Assets::Path("sounds/place.wav"), FuzzSupport::ScratchDir() / "place.wav", fs::copy_options::overwrite_existing);
      return true;
    }();
    (void)copied;
    const std::string path = FuzzSupport::Write("set.json", data + 1, size - 1);
    try {
      auto set = SoundFiles::Load(path);
      for (const auto& [type, clip] : set->Collection())
        Expect(clip && std::isfinite(clip->length()) && clip->length() >= 0, "a clip has a length");
    } catch (const DataError&) {
    }
  } else {
    const std::string path = FuzzSupport::Write("sound.wav", data + 1, size - 1);
    try {
      const float s = SoundFiles::WavLength(path);
      Expect(std::isfinite(s) && s >= 0, "a finite length");
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
