// SPDX-License-Identifier: MIT
#include "platform/prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/data_file.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/user_dirs.h"

namespace Engine::PlayerPrefs {

namespace {
// The transparent comparator lets a string_view be looked up without building a string, and the
// map's order gives Serialize its sorted keys.
std::map<std::string, int, std::less<>> g_values;
std::string g_dir;   // where the file and its temporary files live (the link target's folder)
std::string g_path;  // the file itself (a symbolic link's target)
// Set when Open leaves an unusable file in place; it holds until the next Open or Reset.
bool g_refuseSave = false;
int g_failedSaves = 0;

FileOps* g_ops = &RealFileOps();

// Reads errno at the moment of the call, so it has to run before any cleanup that could change it.
std::string Errno() { return std::strerror(errno); }

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates each prefix in turn. For "/a/b" the search starts at index 1, past the leading slash, so
// the prefixes are "/a" and then "/a/b". A name that exists already counts as success.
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

enum class ReadResult { Read, Missing, TooLarge, Failed };

// Reads the whole file through the store's file operations. A FIFO or a device is refused
// without waiting on it.
ReadResult ReadFile(const std::string& path, std::string& out, std::string& why) {
  const int fd = g_ops->Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    why = Errno();
    return ReadResult::Failed;
  }
  auto done = [&](ReadResult r) {
    g_ops->Close(fd);
    return r;
  };
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file tested is the very one that is read.
  if (::fstat(fd, &st) != 0) {
    why = Errno();
    return done(ReadResult::Failed);
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return done(ReadResult::Failed);
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    return done(ReadResult::Failed);
  }
  // One byte more than the limit tells the cases apart: a file of 65536 bytes is accepted, while a
  // longer one fills all 65537 and is reported as too large without reading the rest.
  out.assign(kMaxFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = g_ops->Read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = Errno();
      out.clear();
      return done(ReadResult::Failed);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return done(got > kMaxFileBytes ? ReadResult::TooLarge : ReadResult::Read);
}

std::string KeptName(const std::string& path, int n) { return n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n); }

// Moves the corrupt file to the first free kept name, never replacing one: the rename refuses
// an existing name, so two runs at once cannot overwrite each other's copy either.
bool MoveAside(const std::string& path, std::string& kept, std::string& why) {
  for (int n = 1; n <= kMaxKeptCorruptFiles; ++n) {
    kept = KeptName(path, n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without RENAME_NOREPLACE: a hard link also refuses an existing name.
      if (::link(path.c_str(), kept.c_str()) == 0) {
        if (::unlink(path.c_str()) == 0) return true;
        // The reason is taken before the new link is removed, since that unlink may change errno.
        // Removing it leaves the file under its first name alone.
        why = Errno();
        ::unlink(kept.c_str());
        return false;
      }
      if (errno == EEXIST) continue;
    }
    why = Errno();
    return false;
  }
  why = std::to_string(kMaxKeptCorruptFiles) + " corrupt copies are kept already (" + KeptName(path, 1) + " ... " +
        KeptName(path, kMaxKeptCorruptFiles) + "); remove the ones not needed";
  return false;
}

// Temporary files are named FILE.tmp.PID; one whose process is gone was left by a save that
// was killed, and is removed. A live process's file may be a save in progress: it stays.
void RemoveStaleTemporaries() {
  DIR* d = ::opendir(g_dir.c_str());
  if (!d) return;
  const std::string prefix = BaseOf(g_path) + ".tmp.";
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Nine digits at most keep the number within pid_t: 999999999 is below 2147483647.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    // Process id 0 would make kill address the whole process group. This process's own leftover
    // can stay, as Save truncates it on opening.
    if (pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 delivers nothing and just tests for existence. A failure with EPERM means the
    // process lives under another user, so ESRCH alone permits removal.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((g_dir + "/" + name).c_str());
  }
  ::closedir(d);
}

// A key quoted in a warning: at most this many characters (Excerpt), so that a hostile key can
// neither fill the console nor look like a line of its own.
constexpr std::size_t kMaxQuotedKey = 40;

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
      reason = "the value of \"" + Excerpt(k, kMaxQuotedKey) + "\" is not an integer";
      return false;
    }
    long long n = v.get<long long>();
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
      reason = "the value of \"" + Excerpt(k, kMaxQuotedKey) + "\" does not fit 32 bits";
      return false;
    }
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      reason = "the value of \"" + Excerpt(k, kMaxQuotedKey) + "\" does not fit 32 bits";
      return false;
    }
    out[k] = static_cast<int>(n);
  }
  return true;
}
}  // namespace

std::string DefaultDataDir() {
  const std::string base = UserDirs::DataHome();
  return base.empty() ? std::string() : base + "/cogsong";
}

void SetFileOps(FileOps* ops) { g_ops = ops ? ops : &RealFileOps(); }

bool Open(const std::string& dataDir) {
  g_values.clear();
  g_failedSaves = 0;
  g_refuseSave = false;
  const std::string named = dataDir + "/prefs.json";
  g_path = FollowLinks(named);
  g_dir = g_path == named ? dataDir : DirOf(g_path);
  const std::string shown = g_path == named ? g_path : named + " (" + g_path + ")";
  // Needs g_dir and g_path, so it follows their assignment.
  RemoveStaleTemporaries();
  std::string text, why;
  const ReadResult r = ReadFile(g_path, text, why);
  if (r == ReadResult::Missing) return true;  // no file yet: a new player
  if (r == ReadResult::Failed) {
    g_refuseSave = true;
    Log::Error("Preferences file " + shown + " cannot be read (" + why + "); it is left as it is and nothing is saved over it");
    return false;
  }
  std::map<std::string, int, std::less<>> parsed;
  std::string reason;
  if (r == ReadResult::TooLarge)
    reason = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  else if (Parse(text, parsed, reason)) {
    g_values = std::move(parsed);
    return true;
  }
  std::string kept;
  if (!MoveAside(g_path, kept, why)) {
    g_refuseSave = true;
    Log::Error("Preferences file " + shown + " is unreadable (" + reason + ") and could not be kept aside (" + why +
               "); it is left as it is and nothing is saved over it");
    return false;
  }
  // The store is still empty here and the old name is free, so the next Save creates a new file.
  Log::Warning("Preferences file " + shown + " is unreadable (" + reason + "); moved it to " + kept + " and using the defaults");
  return true;
}

// Save fails after this until Open sets a path again. The file operations chosen with SetFileOps
// stay in place.
void Reset() {
  g_values.clear();
  g_dir.clear();
  g_path.clear();
  g_refuseSave = false;
  g_failedSaves = 0;
}

int failedSaves() { return g_failedSaves; }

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

// Refers to the live map, so later changes show through it.
const std::map<std::string, int, std::less<>>& All() { return g_values; }

std::string path() { return g_path; }

std::string Serialize(const std::map<std::string, int, std::less<>>& values) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : values) {
    if (!first) out += ", ";
    first = false;
    // A key that is not UTF-8 (none the game makes) is written with U+FFFD, never thrown.
    out += Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
    out += ": ";
    out += std::to_string(v);
  }
  out += "}";
  return out;
}

bool Save() {
  if (g_path.empty()) {
    Log::Error("Could not save preferences: no data folder is set");
    ++g_failedSaves;
    return false;
  }
  if (g_refuseSave) {
    Log::Error("Not saving preferences to " + g_path + ": the file there could not be read and is kept as it is");
    ++g_failedSaves;
    return false;
  }
  auto failed = [](const std::string& why) {
    Log::Error("Could not save preferences to " + g_path + ": " + why);
    ++g_failedSaves;
    return false;
  };
  std::string err;
  if (!MakeDirs(g_dir, err)) return failed(err);
  const std::string data = Serialize(g_values);
  // What the reader would refuse is never written: the old file stays.
  if (data.size() > kMaxFileBytes)
    return failed("the values take " + std::to_string(data.size()) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
                  " a preferences file may hold; the file there is kept as it was");
  OutputOptions options;
  options.sync = true;
  options.ops = g_ops;
  if (!WriteWholeFile(g_path, data, err, options)) return failed(err);
  return true;
}

}  // namespace Engine::PlayerPrefs
