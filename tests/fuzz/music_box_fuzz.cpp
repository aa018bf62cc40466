// The music box's files and the fireworks on any content: the first byte chooses which file
// is replaced (the others are the shipped ones); each load succeeds or throws a DataError.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/assets.h"
#include "puzzle/level_data.h"
#include "shell/music_box_assets.h"

using FuzzSupport::Expect;

namespace {
const char* const kFiles[] = {"music_box.json", "animations.json", "win_timeline.json", "fireworks.json"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size == 0) return 0;
  const int which = data[0] % 4;
  namespace fs = std::filesystem;
  const fs::path dir = FuzzSupport::ScratchDir() / "box";
  // The shipped files, copied once; each run replaces one and puts it back afterwards.
  static const std::vector<std::string> shipped = [&] {
    fs::create_directories(dir);
    std::vector<std::string> texts;
    for (const char* f : kFiles) {
      texts.push_back(FuzzSupport::Read(Engine::Assets::Path(std::string("music_box/") + f)));
      FuzzSupport::Write(std::string("box/") + f, texts.back());
    }
    return texts;
  }();
  const std::string file = FuzzSupport::Write(std::string("box/") + kFiles[which], data + 1, size - 1);
  struct Restore {
    int which;
    ~Restore() { FuzzSupport::Write(std::string("box/") + kFiles[which], shipped[static_cast<std::size_t>(which)]); }
  } restore{which};
  try {
    if (which == 3) {
      FireworksData fw = MusicBoxAssets::LoadFireworks(file);
      Expect(!fw.fireworks.empty(), "at least one firework");
      for (const auto& p : fw.fireworks)
        Expect(p.subEmitter && p.maxParticles >= 1 && p.maxParticles <= 10000, "a firework bursts, within its particle limit");
    } else {
      MusicBoxData box = MusicBoxAssets::LoadMusicBox(dir.string());
      Expect(box.prince.controller && box.princess.controller && box.winTimeline, "both figures animate and the box has its timeline");
    }
  } catch (const DataError&) {
  }
  return 0;
}
