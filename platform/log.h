// SPDX-License-Identifier: MIT
// The engine log: lines go to standard error as "[info] text", "[warning] text" or
// "[error] text" (info lines only while the info echo is on, as it is unless turned off), and,
// once a log file is open, to the file as well, each after the local date and time. A line is
// always one line: control characters in its text are written as '?' and bytes that are not
// UTF-8 as "\xNN" (Text::AppendPrintable), on the console, in the file and in captures alike.
// Tests capture lines with LogCapture.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  friend bool operator==(const LogLine&, const LogLine&) = default;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// A line made of two parts ("destroy ship " and a name): the same line as their concatenation,
// without building it first (nothing is allocated once the log's buffer has grown).
void Info(std::string_view first, std::string_view second);
void Write(LogLevel level, std::string_view first, std::string_view second);
// An event of the game itself (a jam), not a fault of the program: written to the file and
// captures at its level, and to standard error only as info lines are (with --verbose). The
// console is for what the player or a packager must act on.
void GameEvent(LogLevel level, std::string_view text);
// When false, lines are not printed to standard error (captures still see them).
void SetEcho(bool echo);
// When false, info lines are not printed to standard error (warnings and errors still are; the
// file and captures see them all). On at the start.
void SetInfoEcho(bool echo);

// A log file at most this large: past it the file is renamed to PATH.1 (over an older one) and
// a new one begins, so that the two take at most twice this.
inline constexpr std::size_t kMaxFileBytes = 256 * 1024;
// Appends every line from now on to `path` (made when missing), after the lines logged since the
// start of the process before any file was open (the last 200 of them). With a `headline`, that
// info line is logged now and written to the file first, before those earlier lines: the line
// that says which run the lines that follow belong to. False (and one warning) when it cannot
// be opened.
bool OpenFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes, std::string_view headline = {});
void CloseFile();
// The open file's path, empty when none is open.
std::string FilePath();
namespace detail {
// What Write and GameEvent share.
void WriteLine(LogLevel level, std::string_view first, std::string_view second, bool gameEvent);
}  // namespace detail
}  // namespace Log

// Collects every line logged while it lives (captures nest; each sees every line).
// By default it also silences standard error so expected errors do not clutter test output.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Log::detail::WriteLine(LogLevel, std::string_view, std::string_view, bool);
  std::vector<LogLine> lines_;
  bool previousEcho_;
};

}  // namespace Engine
