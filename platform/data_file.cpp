// SPDX-License-Identifier: MIT
#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/text.h"

namespace Engine {

namespace {
std::string Why(int err) { return std::strerror(err); }

// Owns a descriptor and closes it on every return path; a negative value means there is nothing to
// close.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

int OpenRegularFile(const std::string& path, std::string& why) {
  // The system would read the name only up to the NUL, and open another file.
  if (path.find('\0') != std::string::npos) {
    why = "cannot be read (the name holds a NUL character)";
    return -1;
  }
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. A regular file ignores it.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) {
    why = "cannot be read (" + Why(errno) + ")";
    return -1;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    why = "cannot be read (" + Why(errno) + ")";
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "is a folder, not a file";
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    return -1;
  }
  const int fd = f.fd;
  f.fd = -1;
  return fd;
}

// The contents of `out` count only when the returned reason is empty.
std::string TryReadDataFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  std::string why;
  Fd f{OpenRegularFile(path, why)};
  if (f.fd < 0) return why;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return "cannot be read (" + Why(errno) + ")";
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return "is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(st.st_size) + " bytes)";
  // The reported size is only a first guess. For 100 bytes, the loop fills the buffer, grows it to
  // 4196, reads 0 at the end of the file and trims back to 100.
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // The file may change while it is read: never read past the limit, whatever it grows to.
  for (;;) {
    if (got == out.size()) {
      // With the buffer already at the limit, one extra byte is requested into `probe` to tell a
      // file of exactly maxBytes from a longer one.
      if (out.size() >= maxBytes) {
        char probe;
        ssize_t n = ::read(f.fd, &probe, 1);
        if (n > 0) return "is larger than " + std::to_string(maxBytes) + " bytes";
        break;
      }
      out.resize(std::min(maxBytes, out.size() + 4096));
    }
    ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so the same read is repeated.
      if (errno == EINTR) continue;
      const int err = errno;
      out.clear();
      return "cannot be read (" + Why(err) + ")";
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return {};
}

std::string ReadDataFile(const std::string& path, const std::string& kind, std::size_t maxBytes) {
  std::string text;
  std::string why = TryReadDataFile(path, maxBytes, text);
  if (!why.empty()) throw DataError(kind + " " + path + ": " + why);
  return text;
}

Json ParseJsonText(const std::string& text, const std::string& path, const std::string& kind) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // nlohmann's text starts with "[json.exception.parse_error.101] "; keep what follows.
    std::string msg = e.what();
    // Strips the prefix only when the text really begins with it, so a "] " further inside a
    // message is not mistaken for its end.
    if (auto close = msg.find("] "); msg.rfind("[json.exception.", 0) == 0 && close != std::string::npos) msg = msg.substr(close + 2);
    throw DataError(kind + " " + path + ": not valid JSON (" + Excerpt(msg, 200) + ")");
  }
}

Json ReadJsonFile(const std::string& path, const std::string& kind, std::size_t maxBytes) {
  // The read finishes before parsing starts, so a file error is thrown with its own wording and
  // never reported as invalid JSON.
  return ParseJsonText(ReadDataFile(path, kind, maxBytes), path, kind);
}

std::string Excerpt(const std::string& text, std::size_t maxChars) {
  // The cut falls between characters, never inside one, and counts what is shown: a byte that
  // is not UTF-8 takes the four characters of its "\xNN".
  std::string out;
  std::size_t shown = 0, at = 0;
  while (at < text.size()) {
    char32_t cp;
    std::size_t n;
    const std::size_t width = Text::DecodeUtf8(text, at, cp, n) ? 1 : 4;
    if (shown + width > maxChars) break;
    Text::AppendPrintable(out, std::string_view(text).substr(at, n));
    shown += width;
    at += n;
  }
  if (at < text.size()) out += "...";
  return out;
}

bool JsonToFloat(const Json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // Tested as a double before narrowing, because converting a value beyond float's range is
  // undefined behaviour. `out` stays untouched on failure.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

bool JsonToWhole(const Json& v, long long lo, long long hi, long long& out) {
  // Must come first: the library also counts unsigned numbers as integers, and reading
  // 18446744073709551615 as long long would give -1, which could pass a range that includes
  // negatives.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    const auto n = static_cast<long long>(u);
    if (n < lo || n > hi) return false;
    out = n;
    return true;
  }
  // Numbers stored as floating point are refused even when whole, so 2.0 fails where 2 passes.
  if (!v.is_number_integer()) return false;
  const long long n = v.get<long long>();
  if (n < lo || n > hi) return false;
  out = n;
  return true;
}

std::string JsonText(const Json& v) {
  // Lists and objects are named, not printed: a deeply nested value would cost a deep recursion.
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  return Excerpt(v.dump(), 40);
}

}  // namespace Engine
