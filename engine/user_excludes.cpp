#include "engine/user_excludes.h"

#include <git2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// core.excludesFile from git's settings: the system's, the user's and the
// work tree's own, the last that sets it wins. libgit2 reads them as git does
// (~ expanded, include files followed).
std::string configuredExcludesFile(const std::string& gitDir)
{
    git_libgit2_init();
    std::string found;
    git_config* config = nullptr;
    if (git_config_open_default(&config) == 0) {
        if (!gitDir.empty()) {
            const std::string local = gitDir + "/config";
            // As git itself, the settings of a work tree another user owns are
            // not taken: they could name a file of ours as the excludes list.
            struct stat st {};
            if (::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
                git_config_add_file_ondisk(config, local.c_str(), GIT_CONFIG_LEVEL_LOCAL, nullptr, 0);
        }
        git_buf path = GIT_BUF_INIT;
        if (git_config_get_path(&path, config, "core.excludesFile") == 0 && path.ptr) found = path.ptr;
        git_buf_dispose(&path);
        git_config_free(config);
    }
    git_libgit2_shutdown();
    return found;
}

}  // namespace

std::string engine::userExcludesPath(const std::string& gitDir)
{
    if (std::string configured = configuredExcludesFile(gitDir); !configured.empty()) return configured;
    if (const std::string xdg = fromEnvironment("XDG_CONFIG_HOME"); !xdg.empty()) return xdg + "/git/ignore";
    if (const std::string home = fromEnvironment("HOME"); !home.empty()) return home + "/.config/git/ignore";
    return std::string();
}
