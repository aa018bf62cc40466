#include "platform/assets.h"

#include <unistd.h>

#include <filesystem>

#ifndef COGSONG_ASSET_DIR
#define COGSONG_ASSET_DIR "assets"
#endif

namespace Engine::Assets {
namespace {
std::string g_override;

std::string ExecutableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.parent_path().string();
}

std::string Find() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(COGSONG_ASSET_DIR, ec)) return COGSONG_ASSET_DIR;
  const std::string exe = ExecutableDir();
  for (const std::string& c : {exe + "/../share/cogsong/assets", exe + "/assets", exe + "/../assets"})
    if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
  return "assets";
}
}  // namespace

std::string Dir() {
  if (!g_override.empty()) return g_override;
  static const std::string dir = Find();
  return dir;
}

std::string Path(const std::string& relative) { return Dir() + "/" + relative; }

void SetDir(const std::string& dir) { g_override = dir; }
}  // namespace Engine::Assets
