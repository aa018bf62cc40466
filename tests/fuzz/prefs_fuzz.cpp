// SPDX-License-Identifier: MIT
// The preference store on any prefs.json. A file it accepts saves and reopens with the same
// values (or, when one more key takes it past the store's bound, the save fails and the file
// stays byte for byte: the store never writes what it would not read); a file it refuses as
// corrupt ends up whole, byte for byte, in exactly one place: prefs.json.bad (prefs.json is
// gone), and the defaults apply.
//
// The files live in a folder of /dev/shm (memory): the store's own reads, renames and saves are
// what is fuzzed, so they stay real file operations; the harness around them keeps its own to a
// few calls per input (no folder made or removed, no streams).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/prefs.h"

using FuzzSupport::Expect;
namespace Prefs = Engine::PlayerPrefs;

namespace {
// The whole file, or nothing when there is none.
std::optional<std::string> Slurp(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Expect(fd >= 0, "the harness writes its input");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    Expect(n > 0, "the harness writes its input");
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  static const std::string dir = [] {
    const auto d = FuzzSupport::ScratchDir() / "prefs";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  static const std::string file = dir + "/prefs.json", bad = dir + "/prefs.json.bad";
  ::unlink(bad.c_str());
  const std::string old(reinterpret_cast<const char*>(data), size);
  Put(file, data, size);
  Expect(Prefs::Open(dir), "a regular file is either read or kept aside");
  const auto kept = Slurp(bad);
  if (kept) {
    Expect(::access(file.c_str(), F_OK) != 0, "the corrupt file was moved, not copied");
    Expect(*kept == old, "the kept file holds the old bytes");
    Expect(Prefs::All().empty(), "the defaults apply");
  } else {
    Expect(Slurp(file) == old, "an accepted file is not touched by opening");
    const auto values = Prefs::All();
    Prefs::SetInt("fuzz_extra", static_cast<int>(size));
    auto expect = values;
    expect["fuzz_extra"] = static_cast<int>(size);
    if (Prefs::Serialize(expect).size() > Prefs::kMaxFileBytes) {
      // A store at its bound: the save fails, and the file on disk is the one read.
      Expect(!Prefs::Save(), "a save past the bound fails");
      Expect(Slurp(file) == old, "a failed save leaves the old file");
      Prefs::Reset();
      return 0;
    }
    Expect(Prefs::Save(), "the save succeeds");
    Expect(Prefs::Open(dir), "the saved file reopens");
    Expect(::access(bad.c_str(), F_OK) != 0, "the saved file is not corrupt");
    Expect(Prefs::All() == expect, "what was saved reopens equal");
  }
  Prefs::Reset();
  return 0;
}
