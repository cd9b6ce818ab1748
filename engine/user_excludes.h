// Where git keeps the user's own excludes list (core.excludesFile, else
// $XDG_CONFIG_HOME/git/ignore or ~/.config/git/ignore), as git finds it.
#pragma once

#include <string>

namespace engine {

// The excludes file that applies in the work tree whose git folder is
// gitDir (empty: none known, the user's and the system's settings alone);
// empty when none is named or set.
std::string userExcludesPath(const std::string& gitDir);

}  // namespace engine
