// Where the game's data lives: assets/ of the source tree the executable was built from, or the
// install prefix's share/cogsong/assets, found whatever the current directory is.
#pragma once
#include <string>

namespace Engine::Assets {
std::string Dir();
// Dir() + "/" + relative.
std::string Path(const std::string& relative);
// Overrides the folder (tests).
void SetDir(const std::string& dir);
}  // namespace Engine::Assets
