// SPDX-License-Identifier: MIT
// Where the game's data lives (the contents of the source tree's assets/), found whatever the
// current directory is. The first of these that holds the game's data is used:
//   1. the folder given to SetDir (tests);
//   2. <folder of the running executable>/../share/cogsong: an installed copy, or an unpacked
//      package, wherever it was put (bin/ and games/ both sit beside share/);
//   3. <folder of the running executable>/assets: a build folder links the source tree's
//      assets/ there, so a program run from its build folder plays the tree it was built from.
//      Nothing of the build's own paths is compiled in: a package's program is the very one its
//      build tested, and the same bytes wherever it was built.
// The current directory is never searched: a game started from a folder that happens to hold
// an assets/ of another version must not read it.
#pragma once
#include <string>
#include <vector>

namespace Engine::Assets {
// The data folder. When no candidate holds the data: the first place searched, so that the
// error of the first file read names a real place (Found() tells the two apart).
std::string Dir();
// Dir() + "/" + relative.
std::string Path(const std::string& relative);
bool Found();
// The folders searched, in order (for the error line when none holds the data).
std::vector<std::string> SearchPath();
// Overrides the folder (tests); an empty string goes back to the search.
void SetDir(const std::string& dir);

// The search itself: the first folder of `candidates` that holds the game's data (its level
// database), or an empty string.
std::string FirstWithData(const std::vector<std::string>& candidates);
// The candidates for an executable in `exeDir` (empty: no /proc).
std::vector<std::string> Candidates(const std::string& exeDir);
}  // namespace Engine::Assets
