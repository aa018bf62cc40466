#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace Engine {

namespace {
std::mutex g_mutex;
bool g_echo = true;
std::vector<LogCapture*> g_captures;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "[info] ";
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view first, std::string_view second) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_echo) {
    // One reused buffer: a line logged every frame allocates nothing once it has grown.
    static std::string line;
    line.assign(Prefix(level));
    line.append(first);
    line.append(second);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  for (LogCapture* c : g_captures) {
    std::string text(first);
    text.append(second);
    c->lines_.push_back({level, std::move(text)});
  }
}
void Write(LogLevel level, std::string_view text) { Write(level, text, {}); }
void Info(std::string_view first, std::string_view second) { Write(LogLevel::Info, first, second); }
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
