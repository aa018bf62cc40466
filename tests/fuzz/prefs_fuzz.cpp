// The preference store on any prefs.json. A file it accepts saves and reopens with the same
// values; a file it refuses as corrupt ends up whole, byte for byte, in exactly one place:
// prefs.json.bad (prefs.json is gone), and the defaults apply.
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/prefs.h"

using FuzzSupport::Expect;
namespace Prefs = Engine::PlayerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  namespace fs = std::filesystem;
  const fs::path dir = FuzzSupport::ScratchDir() / "prefs";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string old(reinterpret_cast<const char*>(data), size);
  FuzzSupport::Write("prefs/prefs.json", data, size);
  Expect(Prefs::Open(dir.string()), "a regular file is either read or kept aside");
  const bool kept = fs::exists(dir / "prefs.json.bad");
  if (kept) {
    Expect(!fs::exists(dir / "prefs.json"), "the corrupt file was moved, not copied");
    Expect(FuzzSupport::Read((dir / "prefs.json.bad").string()) == old, "the kept file holds the old bytes");
    Expect(Prefs::All().empty(), "the defaults apply");
  } else {
    Expect(FuzzSupport::Read((dir / "prefs.json").string()) == old, "an accepted file is not touched by opening");
    const auto values = Prefs::All();
    Prefs::SetInt("fuzz_extra", static_cast<int>(size));
    Expect(Prefs::Save(), "the save succeeds");
    Expect(Prefs::Open(dir.string()), "the saved file reopens");
    Expect(!fs::exists(dir / "prefs.json.bad"), "the saved file is not corrupt");
    auto expect = values;
    expect["fuzz_extra"] = static_cast<int>(size);
    Expect(Prefs::All() == expect, "what was saved reopens equal");
  }
  Prefs::Reset();
  return 0;
}
