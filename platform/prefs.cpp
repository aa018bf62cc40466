#include "platform/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/json.h"
#include "platform/log.h"

namespace Engine::PlayerPrefs {

namespace {
std::map<std::string, int, std::less<>> g_values;
std::string g_dir;
std::string g_path;

std::string Errno() { return std::strerror(errno); }

bool MakeDirs(const std::string& dir, std::string& err) {
  if (dir.empty()) return true;
  std::string cur;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    cur = dir.substr(0, pos);
    if (cur.empty()) continue;
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
      err = "cannot create folder " + cur + ": " + Errno();
      return false;
    }
  }
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Parses the file; false with a reason when it is not an object of 32-bit integers.
bool Parse(const std::string& text, std::map<std::string, int, std::less<>>& out, std::string& reason) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    reason = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    reason = "not a JSON object";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer()) {
      reason = "the value of \"" + k + "\" is not an integer";
      return false;
    }
    long long n = v.get<long long>();
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
      reason = "the value of \"" + k + "\" does not fit 32 bits";
      return false;
    }
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      reason = "the value of \"" + k + "\" does not fit 32 bits";
      return false;
    }
    out[k] = static_cast<int>(n);
  }
  return true;
}
}  // namespace

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/cogsong";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/cogsong";
  return ".cogsong";
}

void Open(const std::string& dataDir) {
  g_values.clear();
  g_dir = dataDir;
  g_path = dataDir + "/prefs.json";
  std::ifstream in(g_path, std::ios::binary);
  if (!in) return;  // no file yet: an empty store
  std::stringstream ss;
  ss << in.rdbuf();
  std::map<std::string, int, std::less<>> parsed;
  std::string reason;
  if (Parse(ss.str(), parsed, reason)) {
    g_values = std::move(parsed);
    return;
  }
  in.close();
  std::string bad = g_path + ".bad";
  if (::rename(g_path.c_str(), bad.c_str()) == 0) {
    Log::Warning("Preferences file " + g_path + " is unreadable (" + reason + "); moved it to " + bad +
                 " and using the defaults");
  } else {
    Log::Warning("Preferences file " + g_path + " is unreadable (" + reason + ") and could not be moved to " + bad +
                 " (" + Errno() + "); using the defaults");
  }
}

void Reset() {
  g_values.clear();
  g_dir.clear();
  g_path.clear();
}

int GetInt(std::string_view key, int defaultValue) {
  auto it = g_values.find(key);
  return it == g_values.end() ? defaultValue : it->second;
}

void SetInt(std::string_view key, int value) {
  auto it = g_values.find(key);
  if (it == g_values.end())
    g_values.emplace(std::string(key), value);
  else
    it->second = value;
}

bool HasKey(std::string_view key) { return g_values.find(key) != g_values.end(); }

void DeleteKey(std::string_view key) {
  auto it = g_values.find(key);
  if (it != g_values.end()) g_values.erase(it);
}

void DeleteAll() { g_values.clear(); }

const std::map<std::string, int, std::less<>>& All() { return g_values; }

std::string path() { return g_path; }

std::string Serialize(const std::map<std::string, int, std::less<>>& values) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : values) {
    if (!first) out += ", ";
    first = false;
    out += Json(k).dump();
    out += ": ";
    out += std::to_string(v);
  }
  out += "}";
  return out;
}

bool Save() {
  if (g_path.empty()) {
    Log::Error("Could not save preferences: no data folder is set");
    return false;
  }
  std::string err;
  if (!MakeDirs(g_dir, err)) {
    Log::Error("Could not save preferences to " + g_path + ": " + err);
    return false;
  }
  const std::string data = Serialize(g_values);
  const std::string tmp = g_path + ".tmp." + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Could not save preferences to " + g_path + ": cannot create " + tmp + ": " + Errno());
    return false;
  }
  auto fail = [&](const std::string& what) {
    std::string reason = what + ": " + Errno();
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    Log::Error("Could not save preferences to " + g_path + ": " + reason);
    return false;
  };
  if (!WriteAll(fd, data)) return fail("write failed");
  if (::fsync(fd) != 0) return fail("sync failed");
  int rc = ::close(fd);
  fd = -1;
  if (rc != 0) return fail("close failed");
  if (::rename(tmp.c_str(), g_path.c_str()) != 0) return fail("rename failed");
  int dfd = ::open(g_dir.empty() ? "." : g_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace Engine::PlayerPrefs
