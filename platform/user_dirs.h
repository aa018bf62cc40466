// SPDX-License-Identifier: MIT
// The user's folders by the XDG base directory rule: a variable that names an absolute folder
// is used; one that is unset, empty or relative is ignored (a relative one would be read against
// the current directory), and the folder under $HOME is used instead, when $HOME is an
// absolute folder. Read from the environment at each call.
#pragma once
#include <string>

namespace Engine::UserDirs {

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither names an absolute folder.
std::string DataHome();
// $XDG_STATE_HOME, else $HOME/.local/state; empty when neither names an absolute folder.
std::string StateHome();
// Why the folders under $HOME are not known ("HOME is not set", "HOME is not an absolute path
// ('x')"); empty when they are.
std::string WhyNoHome();

}  // namespace Engine::UserDirs
