// Where the desktop's application menu is kept for this user, by the
// freedesktop base-directory rules.
#pragma once

#include <optional>
#include <string>

namespace kvw::progman {

struct MenuDirs {
    std::string applications;        // desktop entries: $XDG_DATA_HOME/applications
    std::string desktopDirectories;  // submenu names: $XDG_DATA_HOME/desktop-directories
    std::string mergedMenus;         // menu files: $XDG_CONFIG_HOME/menus/applications-merged
};

// From XDG_DATA_HOME and XDG_CONFIG_HOME when they hold absolute paths, else
// from $HOME/.local/share and $HOME/.config. Empty without a usable HOME.
std::optional<MenuDirs> menuDirsFromEnvironment();

// Creates the three directories (with their parents) and proves that files
// can be made in each. False when any of that fails.
bool prepareMenuDirs(const MenuDirs& dirs);

}  // namespace kvw::progman
