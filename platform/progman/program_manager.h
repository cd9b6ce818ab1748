// Our Program Manager: the server behind the DDE service "PROGMAN". Its
// groups are submenus of the desktop's application menu, its items
// launchers in them.
//
// CreateGroup(name) writes a directory entry named after the group and a
// merged menu file that gathers the group's launchers; AddItem(command line,
// title) writes a desktop entry that runs the host file of the command line's
// DOS path. Every file is written whole under a new name and then renamed
// into place, so a failure never leaves half a file; writing the same group
// or item again replaces it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "progman/menu_dirs.h"

namespace kvw::progman {

// DOS path -> host path, or nothing when the path cannot be resolved.
using HostPathResolver = std::function<std::optional<std::string>(std::string_view dosPath)>;

// The DOS layer's resolution.
HostPathResolver dosHostPathResolver();

class ProgramManager {
public:
    enum class Result { Done, BadCommand, WriteFailed };

    ProgramManager(MenuDirs dirs, HostPathResolver resolve);

    // Carries out an execute text. Nothing is written when the text is not
    // understood as a whole (BadCommand: unknown or malformed command, an item
    // before any group, a path that does not resolve or cannot be an Exec
    // program); WriteFailed when a file could not be written.
    Result execute(std::string_view commands);

private:
    MenuDirs dirs_;
    HostPathResolver resolve_;
    std::string groupId_;  // the group made last, empty before the first
};

}  // namespace kvw::progman
