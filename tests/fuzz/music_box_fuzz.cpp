// SPDX-License-Identifier: MIT
// The music box's files and the fireworks on any content: the first byte chooses which file the
// rest of the input is; the others stay the shipped ones. One file is parsed per input (the
// animations and the timeline against the part paths of the shipped box, read once), and each
// load succeeds within its limits or throws a DataError naming that file.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/assets.h"
#include "platform/data_file.h"
#include "puzzle/level_data.h"
#include "shell/music_box_assets.h"

using FuzzSupport::Expect;

namespace {
const MusicBoxAssets::PartPaths& ShippedPaths() {
  static const MusicBoxAssets::PartPaths paths = [] {
    MusicBoxAssets::PartPaths p;
    const std::string file = Engine::Assets::Path("music_box/music_box.json");
    MusicBoxAssets::ParseMusicBox(Engine::ReadDataFile(file, "Music box file"), file, p);
    return p;
  }();
  return paths;
}

bool WithinLimits(const ParticleData& p) {
  if (p.maxParticles < 1 || p.maxParticles > 10000 || p.subEmitterCount < 0 || p.subEmitterCount > 1000) return false;
  for (const auto& b : p.bursts)
    if (b.count < 0 || b.count > 10000) return false;
  if (p.subEmitter && !WithinLimits(*p.subEmitter)) return false;
  for (const auto& c : p.children)
    if (!WithinLimits(c)) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size == 0) return 0;
  static const char* const kFiles[] = {"music_box.json", "animations.json", "win_timeline.json", "fireworks.json"};
  const int which = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string file = kFiles[which];
  const MusicBoxAssets::PartPaths& shipped = ShippedPaths();
  try {
    switch (which) {
      case 0: {
        MusicBoxAssets::PartPaths paths;
        MusicBoxData box = MusicBoxAssets::ParseMusicBox(text, file, paths);
        Expect(!box.prince.figureParts.empty() && !box.princess.figureParts.empty(), "both figures have parts");
        Expect(WithinLimits(box.kissParticle) && WithinLimits(box.stuckParticle), "the box's particles within their limits");
        break;
      }
      case 1: {
        const auto figures = MusicBoxAssets::ParseAnimations(text, file, shipped);
        Expect(figures.prince && figures.princess, "both figures animate");
        break;
      }
      case 2:
        Expect(MusicBoxAssets::ParseWinTimeline(text, file, shipped) != nullptr, "the box has its timeline");
        break;
      default: {
        FireworksData fw = MusicBoxAssets::ParseFireworks(text, file);
        Expect(!fw.fireworks.empty(), "at least one firework");
        for (const auto& p : fw.fireworks) Expect(p.subEmitter && WithinLimits(p), "a firework bursts, within its particle limits");
      }
    }
  } catch (const DataError& e) {
    Expect(std::string(e.what()).rfind("Music box file " + file + ": ", 0) == 0, "the error names the file");
  }
  return 0;
}
