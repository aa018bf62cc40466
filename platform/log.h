// The engine log: every line goes to standard error as "[info] text", "[warning] text" or
// "[error] text". Tests capture lines with LogCapture.
#pragma once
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
// When false, lines are not printed to standard error (captures still see them).
void SetEcho(bool echo);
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
  friend void Log::Write(LogLevel, std::string_view, std::string_view);
  std::vector<LogLine> lines_;
  bool previousEcho_;
};

}  // namespace Engine
