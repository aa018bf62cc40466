// SPDX-License-Identifier: MIT
#include "shell/sound_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/log.h"
#include "puzzle/level_data.h"

// Turns a sound set's JSON into clips keyed by SoundType and hands them out by type. Load resolves
// each file name against the set's folder and has WavLength walk that file's chunks before the
// clip is stored, so a caller gets a complete set or an exception. WavLength reports a plain
// reason without a path; Load adds the file and the field and throws it on as a DataError.
// GetSound may return nullptr, so its result has to be tested.
Engine::AudioClipPtr SoundData::GetSound(SoundType soundType) const {
  auto it = soundCollection.find(soundType);
  if (it != soundCollection.end()) return it->second;
  Engine::Log::Error("SoundCollection does not have " + std::string(ToString(soundType)));
  return nullptr;
}

namespace SoundFiles {

namespace {
// Little-endian, whatever the host's byte order: 10 00 00 00 (hex) gives 16. Each byte is widened
// before its shift, so a top byte of 0x80 or more does not run into the sign bit of an int.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Also the size of the stack buffer in WavLength, so a chunk's size must be checked against it
// before the read.
constexpr std::uint32_t kMaxFormatChunk = 64;

// "sounds/set.json" gives "sounds"; a bare "set.json" gives ".", so that appending "/" and a file
// name still yields a relative path.
std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

float WavLength(const std::string& path) {
  std::string why;
  const int fd = Engine::OpenRegularFile(path, why);
  if (fd < 0) throw std::runtime_error(why);
  struct stat st {};
  // When fstat fails the size counts as 0, which makes the data check below refuse the file.
  const long long fileBytes = ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  // From here the stream owns the descriptor and closes it on every return and throw. If fdopen
  // fails nothing owns it, hence the close by hand below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(::fdopen(fd, "rb"), &std::fclose);
  if (!in) {
    ::close(fd);
    throw std::runtime_error("cannot be read");
  }
  auto read = [&](void* p, std::size_t n) { return std::fread(p, 1, n, in.get()) == n; };
  unsigned char head[12];
  if (!read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    throw std::runtime_error("not a WAV file");
  std::uint32_t byteRate = 0;
  for (;;) {
    unsigned char chunk[8];
    // The end of the file, or a cut-off chunk header, leads to the "no sound data" error after the
    // loop.
    if (!read(chunk, 8)) break;
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const std::uint32_t size = U32(chunk + 4);
    if (id == "fmt ") {
      // PCM's format chunk is 16 bytes, extensible formats 40; anything longer is not a sound.
      if (size < 16 || size > kMaxFormatChunk) throw std::runtime_error("WAV format chunk of " + std::to_string(size) + " bytes");
      unsigned char f[kMaxFormatChunk];
      if (!read(f, size)) break;
      if (U16(f) != 1) throw std::runtime_error("not PCM sound");
      byteRate = U32(f + 8);
      if (byteRate == 0) throw std::runtime_error("WAV byte rate is 0");
      // RIFF chunks start on even offsets and the size leaves out the padding byte: a 17-byte
      // chunk takes up 18.
      if (size & 1u) std::fseek(in.get(), 1, SEEK_CUR);
    } else if (id == "data") {
      if (byteRate == 0) throw std::runtime_error("WAV data before its format");
      // The mixer takes the chunk's size at its word and allocates it whole: a 51-byte file
      // claiming 4 GiB of samples made it ask for 4 GiB.
      const long long left = fileBytes - static_cast<long long>(std::ftell(in.get()));
      if (static_cast<long long>(size) > left)
        throw std::runtime_error("WAV data chunk of " + std::to_string(size) + " bytes, but the file holds " + std::to_string(left < 0 ? 0 : left) +
                                 " after its header");
      // 88200 bytes at 44100 bytes a second give 2.0 s. Chunks after the first data chunk are not
      // read.
      return static_cast<float>(static_cast<double>(size) / byteRate);
    } else if (std::fseek(in.get(), static_cast<long>(size) + static_cast<long>(size & 1u), SEEK_CUR) != 0) {
      break;
    }
  }
  throw std::runtime_error("WAV file has no sound data");
}

std::shared_ptr<SoundData> Load(const std::string& path) {
  const Engine::Json j = Engine::ReadJsonFile(path, "Sound set");
  // Throws on every call, so the code after a failed check may rely on what was checked, such as
  // `*type` below.
  auto fail = [&](const std::string& field, const std::string& what) {
    throw DataError("Sound set " + path + ": field \"" + field + "\": " + what);
  };
  if (!j.is_object() || !j.contains("soundCollection")) fail("soundCollection", "missing");
  const Engine::Json& c = j["soundCollection"];
  if (!c.is_object()) fail("soundCollection", "expected an object of SoundType names to file names");
  auto data = std::make_shared<SoundData>();
  for (auto it = c.begin(); it != c.end(); ++it) {
    const std::string field = "soundCollection." + it.key();
    auto type = SoundTypeFromName(it.key());
    if (!type) fail(field, "unknown SoundType \"" + it.key() + "\"");
    if (!it.value().is_string() || it.value().get<std::string>().empty()) fail(field, "expected a file name");
    const std::string file = DirOf(path) + "/" + it.value().get<std::string>();
    float length = 0;
    try {
      length = WavLength(file);
    } catch (const std::runtime_error& e) {
      fail(field, file + ": " + e.what());
    }
    std::string name = it.value().get<std::string>();
    // Cuts at the last dot: "take_off.wav" becomes the clip name "take_off".
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    data->Set(*type, std::make_shared<Engine::AudioClip>(name, length, file));
  }
  return data;
}

}  // namespace SoundFiles
