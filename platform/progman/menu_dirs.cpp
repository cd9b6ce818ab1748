#include "progman/menu_dirs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kvw::progman {

namespace {

// A base directory: the variable when it holds an absolute path (the
// base-directory rules ignore relative ones), else a directory under HOME.
std::optional<std::string> baseDir(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return std::string(value);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    return std::string(home) + "/" + underHome;
}

// A file can be made in dir: made and removed again, which also holds for
// a user whom permission bits do not stop.
bool canCreateFilesIn(const std::string& dir)
{
    std::string probe = dir + "/.kvw-probe-XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

}  // namespace

std::optional<MenuDirs> menuDirsFromEnvironment()
{
    std::optional<std::string> data = baseDir("XDG_DATA_HOME", ".local/share");
    std::optional<std::string> config = baseDir("XDG_CONFIG_HOME", ".config");
    if (!data || !config) return std::nullopt;
    return MenuDirs{*data + "/applications", *data + "/desktop-directories",
                    *config + "/menus/applications-merged"};
}

bool prepareMenuDirs(const MenuDirs& dirs)
{
    for (const std::string* dir : {&dirs.applications, &dirs.desktopDirectories, &dirs.mergedMenus}) {
        std::error_code error;
        std::filesystem::create_directories(*dir, error);
        if (error || !std::filesystem::is_directory(*dir, error) || !canCreateFilesIn(*dir)) return false;
    }
    return true;
}

}  // namespace kvw::progman
