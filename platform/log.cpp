// SPDX-License-Identifier: MIT
#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace Engine {

namespace {
std::mutex g_mutex;
bool g_echo = true;
bool g_infoEcho = true;
std::vector<LogCapture*> g_captures;

// The log file, and the lines logged before one was first opened.
struct LogFile {
  std::FILE* file = nullptr;
  std::string path;
  std::size_t maxBytes = 0;
  std::size_t bytes = 0;
  bool everOpened = false;
  // The last lines before a file was first opened, as a ring: each slot keeps its storage, so
  // a run that never opens a file (tests, tools) allocates nothing per line once it has grown.
  std::vector<std::string> early;
  std::size_t earlyNext = 0;   // the slot the next line goes to
  std::size_t earlyCount = 0;  // lines held, at most kEarlyLines
};
LogFile& File() {
  static LogFile f;
  return f;
}
constexpr std::size_t kEarlyLines = 200;

// The local date and time before a line of the file ("2024-05-01 12:00:00 "), into `buf`.
std::string_view Stamp(char (&buf)[32]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S ", &local);
  return {buf, n};
}

// Opens `path` to append to, made when missing. Only a regular file: a FIFO (opened without
// waiting for a reader), a device or a folder there is refused with errno set (EINVAL for
// "not a regular file").
std::FILE* OpenAppend(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) ::close(fd);
  return f;
}

// Renames a full file aside and starts another; the caller holds the mutex.
void Rotate(LogFile& f) {
  if (f.file) std::fclose(f.file);
  std::rename(f.path.c_str(), (f.path + ".1").c_str());
  f.file = OpenAppend(f.path);
  f.bytes = 0;
}

// Appends one line (its stamp, then the line itself); nothing is allocated.
void ToFile(LogFile& f, std::string_view stamp, std::string_view line) {
  if (!f.file) return;
  if (f.bytes + stamp.size() + line.size() > f.maxBytes) Rotate(f);
  if (!f.file) return;
  if (!stamp.empty()) std::fwrite(stamp.data(), 1, stamp.size(), f.file);
  if (!line.empty()) std::fwrite(line.data(), 1, line.size(), f.file);
  std::fflush(f.file);
  f.bytes += stamp.size() + line.size();
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "[info] ";
}
}  // namespace

void Log::detail::WriteLine(LogLevel level, std::string_view first, std::string_view second, bool gameEvent) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // One reused buffer: a line logged every frame allocates nothing once it has grown.
  static std::string line;
  const std::string_view prefix = Prefix(level);
  line.assign(prefix);
  // Whatever the text quotes from outside, the line stays one line and sends no escape sequence
  // to a terminal: control characters become '?', bytes that are not UTF-8 "\xNN".
  Text::AppendPrintable(line, first);
  Text::AppendPrintable(line, second);
  line.push_back('\n');
  if (g_echo && ((level != LogLevel::Info && !gameEvent) || g_infoEcho)) std::fwrite(line.data(), 1, line.size(), stderr);
  LogFile& f = File();
  char stamp[32];
  if (f.file) {
    ToFile(f, Stamp(stamp), line);
  } else if (!f.everOpened) {
    if (f.early.size() < kEarlyLines) f.early.resize(kEarlyLines);
    std::string& slot = f.early[f.earlyNext];
    slot.assign(Stamp(stamp));
    slot.append(line);
    f.earlyNext = (f.earlyNext + 1) % kEarlyLines;
    f.earlyCount = std::min(f.earlyCount + 1, kEarlyLines);
  }
  for (LogCapture* c : g_captures) c->lines_.push_back({level, line.substr(prefix.size(), line.size() - prefix.size() - 1)});
}

namespace Log {
void Write(LogLevel level, std::string_view first, std::string_view second) { detail::WriteLine(level, first, second, false); }
void GameEvent(LogLevel level, std::string_view text) { detail::WriteLine(level, text, {}, true); }
void Write(LogLevel level, std::string_view text) { Write(level, text, {}); }
void Info(std::string_view first, std::string_view second) { Write(LogLevel::Info, first, second); }
void SetInfoEcho(bool echo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_infoEcho = echo;
}
bool OpenFile(const std::string& path, std::size_t maxBytes, std::string_view headline) {
  // The headline is logged as any line is (the console with --verbose, captures), and goes into
  // the file first, before the lines logged earlier.
  if (!headline.empty()) Info(headline);
  int err = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    LogFile& f = File();
    if (f.file) std::fclose(f.file);
    f.path = path;
    f.maxBytes = maxBytes > 0 ? maxBytes : kMaxFileBytes;
    f.file = OpenAppend(path);
    if (f.file) {
      std::fseek(f.file, 0, SEEK_END);
      const long at = std::ftell(f.file);
      f.bytes = at > 0 ? static_cast<std::size_t>(at) : 0;
      if (f.bytes >= f.maxBytes) Rotate(f);
    }
    if (f.file) {
      // Oldest first: the ring's oldest line sits where the next one would go once it is full.
      // The headline, when there is one, is its newest line (or, once a file was open before,
      // in no ring at all).
      const std::size_t first = f.earlyCount < kEarlyLines ? 0 : f.earlyNext;
      std::size_t count = f.earlyCount;
      char stamp[32];
      if (!headline.empty()) {
        if (count > 0) {
          ToFile(f, {}, f.early[(first + count - 1) % kEarlyLines]);
          --count;
        } else {
          std::string line = "[info] ";
          Text::AppendPrintable(line, headline);
          line.push_back('\n');
          ToFile(f, Stamp(stamp), line);
        }
      }
      for (std::size_t i = 0; i < count; ++i) ToFile(f, {}, f.early[(first + i) % kEarlyLines]);
      f.everOpened = true;
      f.early.clear();
      f.early.shrink_to_fit();
      f.earlyNext = f.earlyCount = 0;
      return true;
    }
    err = errno;
    f.path.clear();
  }
  Warning("Cannot write the log file " + path + ": " + (err == EINVAL ? std::string("it is not a regular file") : std::strerror(err)));
  return false;
}
void CloseFile() {
  std::lock_guard<std::mutex> lock(g_mutex);
  LogFile& f = File();
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
  f.path.clear();
}
std::string FilePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return File().path;
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void SetEcho(bool echo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_echo = echo;
}
}  // namespace Log

LogCapture::LogCapture(bool echo) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previousEcho_ = g_echo;
  g_echo = echo;
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
  g_echo = previousEcho_;
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::CountLevel(LogLevel level) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace Engine
