/*
 * Builds a throwaway folder tree and reports which names in it the engine's name filter admits.
 * The constructor makes a tree and a home folder side by side and points HOME and XDG_CONFIG_HOME
 * at the latter; the destructor puts both variables back and deletes everything. Tests fill the
 * tree with write or shell, then call searched, which guides a fresh filter through it by paired
 * enter and leave calls. The variables belong to the whole process, so objects whose lifetimes
 * overlap must end in reverse order.
 */
#include "filter_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// An unset variable is removed again rather than set to "", since the two can mean different
// things to a reader.
void restore(const char* name, bool had, const std::string& value)
{
    if (had)
        ::setenv(name, value.c_str(), 1);
    else
        ::unsetenv(name);
}

std::vector<std::pair<std::string, bool>> entriesOf(const std::string& dir)
{
    std::vector<std::pair<std::string, bool>> entries;
    // is_directory follows symbolic links, so the second test keeps a link to a folder from being
    // walked, which could otherwise loop.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        entries.emplace_back(e.path().filename().string(), e.is_directory() && !e.is_symlink());
    std::sort(entries.begin(), entries.end());
    return entries;
}

void walk(engine::NameFilter& filter, const std::string& dir, const std::string& rel, bool reached,
          std::map<std::string, bool>& out)
{
    for (const auto& [name, isFolder] : entriesOf(dir)) {
        if (name == ".git") continue;
        // Below a folder left out, the filter is not asked: it was not entered there, so its state
        // still belongs to a folder further up.
        const bool admitted = reached && filter.admits(name, isFolder);
        const std::string path = rel + name + (isFolder ? "/" : "");
        out[path] = admitted;
        if (!isFolder) continue;
        // The folders entered are handed over open, as a walk by descriptors does.
        const std::string sub = dir + "/" + name;
        const int fd = admitted ? ::open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (admitted) filter.enter(name, fd);
        // A folder left out is walked as well, so that its contents appear in the map as false
        // instead of being absent.
        walk(filter, sub, path, admitted, out);
        // The descriptor stays open until the filter has left the folder. If open failed, enter
        // was given -1 and leave is still due.
        if (admitted) filter.leave();
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

FilterTree::FilterTree()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvw-filter-XXXXXX";
    // mkdtemp replaces the X's in place, so base_ is taken from pattern afterwards. A throw here
    // comes before the environment is touched.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    base_ = pattern;
    root_ = base_ + "/tree";
    home_ = base_ + "/home";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(home_ + "/.config");
    if (const char* h = std::getenv("HOME")) hadHome_ = true, savedHome_ = h;
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) hadXdg_ = true, savedXdg_ = x;
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
}

FilterTree::~FilterTree()
{
    restore("HOME", hadHome_, savedHome_);
    restore("XDG_CONFIG_HOME", hadXdg_, savedXdg_);
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
}

void FilterTree::write(const std::string& name, const std::string& text) const
{
    // For "~/x" substr(1) keeps the slash, giving home_ + "/x".
    const std::string path = name.rfind("~/", 0) == 0 ? home_ + name.substr(1) : root_ + "/" + name;
    if (path.back() == '/') {
        std::filesystem::create_directories(path);
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string FilterTree::shell(const std::string& command) const
{
    const std::string line = "cd '" + root_ + "' && GIT_CONFIG_NOSYSTEM=1 " + command;
    std::string out;
    if (FILE* p = ::popen(line.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::map<std::string, bool> FilterTree::searched(const std::string& start, bool ignoreFiles,
                                                 const std::vector<std::string>& globs) const
{
    const std::string dir = start.empty() ? root_ : root_ + "/" + start;
    engine::NameFilter filter;
    filter.begin(dir, ignoreFiles, engine::NameGlobs(globs));
    std::map<std::string, bool> out;
    // The prefix keeps keys relative to the tree: start "src" yields "src/f.txt". The start folder
    // itself gets no entry.
    walk(filter, dir, start.empty() ? "" : start + "/", true, out);
    return out;
}
