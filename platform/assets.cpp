// SPDX-License-Identifier: MIT
#include "platform/assets.h"

#include <filesystem>

namespace Engine::Assets {
namespace {
// A folder holds the game's data when it holds the level database every run starts from.
constexpr const char* kMarker = "levels/database.json";

std::string g_override;

std::string ExecutableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.parent_path().string();
}

struct Search {
  std::vector<std::string> candidates;
  std::string found;
};

const Search& TheSearch() {
  static const Search s = [] {
    Search r;
    r.candidates = Candidates(ExecutableDir());
    r.found = FirstWithData(r.candidates);
    return r;
  }();
  return s;
}
}  // namespace

std::vector<std::string> Candidates(const std::string& exeDir) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  // Only an absolute folder: a relative one would be read against the current directory.
  if (!exeDir.empty() && fs::path(exeDir).is_absolute()) {
    out.push_back((fs::path(exeDir).parent_path() / "share" / "cogsong").lexically_normal().string());
    out.push_back((fs::path(exeDir) / "assets").lexically_normal().string());
  }
  return out;
}

std::string FirstWithData(const std::vector<std::string>& candidates) {
  std::error_code ec;
  for (const std::string& c : candidates)
    if (std::filesystem::is_regular_file(std::filesystem::path(c) / kMarker, ec)) return c;
  return {};
}

std::string Dir() {
  if (!g_override.empty()) return g_override;
  const Search& s = TheSearch();
  if (!s.found.empty()) return s.found;
  // No candidate at all (no /proc): an absolute place that cannot exist, so
  // that nothing is ever read relative to the current directory.
  return s.candidates.empty() ? std::string("/nonexistent/cogsong") : s.candidates.front();
}

std::string Path(const std::string& relative) { return Dir() + "/" + relative; }

bool Found() { return !g_override.empty() || !TheSearch().found.empty(); }

std::vector<std::string> SearchPath() { return TheSearch().candidates; }

void SetDir(const std::string& dir) { g_override = dir; }
}  // namespace Engine::Assets
