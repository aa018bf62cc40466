#include "shell/sound_data.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/json.h"
#include "platform/log.h"
#include "puzzle/level_data.h"

Engine::AudioClipPtr SoundData::GetSound(SoundType soundType) const {
  auto it = soundCollection.find(soundType);
  if (it != soundCollection.end()) return it->second;
  Engine::Log::Error("SoundCollection does not have " + std::string(ToString(soundType)));
  return nullptr;
}

namespace SoundFiles {

namespace {
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

float WavLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot be opened");
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    throw std::runtime_error("not a WAV file");
  std::uint32_t byteRate = 0;
  for (;;) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const std::uint32_t size = U32(chunk + 4);
    if (id == "fmt ") {
      if (size < 16) throw std::runtime_error("WAV format chunk too short");
      std::string fmt(size, '\0');
      if (!in.read(fmt.data(), size)) break;
      const auto* f = reinterpret_cast<const unsigned char*>(fmt.data());
      if (U16(f) != 1) throw std::runtime_error("not PCM sound");
      byteRate = U32(f + 8);
      if (byteRate == 0) throw std::runtime_error("WAV byte rate is 0");
    } else if (id == "data") {
      if (byteRate == 0) throw std::runtime_error("WAV data before its format");
      return static_cast<float>(static_cast<double>(size) / byteRate);
    } else {
      in.seekg(size + (size & 1u), std::ios::cur);
    }
    if (size & 1u && id == "fmt ") in.seekg(1, std::ios::cur);
  }
  throw std::runtime_error("WAV file has no sound data");
}

std::shared_ptr<SoundData> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("Sound set " + path + ": cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  Engine::Json j = Engine::Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) throw DataError("Sound set " + path + ": not valid JSON");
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
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    data->Set(*type, std::make_shared<Engine::AudioClip>(name, length, file));
  }
  return data;
}

}  // namespace SoundFiles
