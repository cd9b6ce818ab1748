#include "engine/user_excludes.h"

#include <git2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Whether the settings file at path may set core.excludesFile: it names the
// key, or includes another file that might. Most users' settings do neither,
// and then libgit2 (and the libraries it loads) need not be set up at all.
bool maySetExcludesFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[8192];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("excludesfile") != std::string::npos || text.find("include") != std::string::npos;
}

// The settings files libgit2 reads: the system's, the user's two, the work tree's.
bool anySettingMaySetExcludesFile(const std::string& gitDir)
{
    const std::string home = fromEnvironment("HOME"), xdg = fromEnvironment("XDG_CONFIG_HOME");
    std::vector<std::string> files = {"/etc/gitconfig"};
    if (!home.empty()) files.push_back(home + "/.gitconfig");
    if (!xdg.empty())
        files.push_back(xdg + "/git/config");
    else if (!home.empty())
        files.push_back(home + "/.config/git/config");
    if (!gitDir.empty()) files.push_back(gitDir + "/config");
    for (const std::string& file : files)
        if (maySetExcludesFile(file)) return true;
    return false;
}

// core.excludesFile from git's settings: the system's, the user's and the
// work tree's own, the last that sets it wins. libgit2 reads them as git does
// (~ expanded, include files followed).
std::string configuredExcludesFile(const std::string& gitDir)
{
    if (!anySettingMaySetExcludesFile(gitDir)) return std::string();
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
