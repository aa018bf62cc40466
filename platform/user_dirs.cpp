// SPDX-License-Identifier: MIT
#include "platform/user_dirs.h"

#include <cstdlib>

#include "platform/data_file.h"

namespace Engine::UserDirs {
namespace {
// Finds the user's data and state folders from the environment at each call: Resolve keeps a
// variable's value only when it starts with '/', and otherwise puts a fixed path behind an
// absolute HOME.
bool Absolute(const char* path) { return path && path[0] == '/'; }

std::string Resolve(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (Absolute(value)) return value;
  const char* home = std::getenv("HOME");
  if (!Absolute(home)) return {};
  std::string dir = home;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // A HOME of "/" becomes an empty prefix, which gives "/.local/share" and not "//.local/share".
  return (dir == "/" ? std::string() : dir) + underHome;
}
}  // namespace

std::string DataHome() { return Resolve("XDG_DATA_HOME", "/.local/share"); }
std::string StateHome() { return Resolve("XDG_STATE_HOME", "/.local/state"); }

std::string WhyNoHome() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "HOME is not set";
  if (!Absolute(home)) return "HOME is not an absolute path ('" + Excerpt(home, 40) + "')";
  return {};
}

}  // namespace Engine::UserDirs
