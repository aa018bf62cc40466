// The music box's files and the fireworks on any content: the first byte chooses which file
// is replaced (the others are the shipped ones); each load succeeds or throws a DataError.
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/assets.h"
#include "puzzle/level_data.h"
#include "shell/music_box_assets.h"

using FuzzSupport::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size == 0) return 0;
  static const char* kFiles[] = {"music_box.json", "animations.json", "win_timeline.json", "fireworks.json"};
  const int which = data[0] % 4;
  namespace fs = std::filesystem;
  const fs::path dir = FuzzSupport::ScratchDir() / "box";
  fs::create_directories(dir);
  for (const char* f : kFiles)
    fs::copy_file(Engine::Assets::Path(std::string("music_box/") + f), dir / f, fs::copy_options::overwrite_existing);
  const std::string file = FuzzSupport::Write(std::string("box/") + kFiles[which], data + 1, size - 1);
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
