#include "engine/shown_name.h"

#include <algorithm>
#include <deque>

#include "dos/paths.h"
#include "engine/run_state.h"

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The host path of dosPath, separators between the components; components
// that do not resolve (a folder gone, a pattern) follow as spelled.
bool hostForm(std::string dos, std::string& host)
{
    std::string tail;
    for (;;) {
        if (dos::toHostPath(dos.c_str(), host) == 0) {
            if (!tail.empty() && host.size() > 1) host += '/';
            host += tail;
            return true;
        }
        const std::size_t cut = dos.find_last_of("\\/");
        // The root of a drive resolves whenever its drive exists.
        if (cut == std::string::npos || cut + 1 >= dos.size()) return false;
        tail = dos.substr(cut + 1) + (tail.empty() ? "" : "/") + tail;
        dos.erase(cut == 0 || dos[cut - 1] == ':' ? cut + 1 : cut);
    }
}

// The files the walk found last, by DOS path, as they are shown.
struct FoundFile {
    std::string dosPath;
    std::string shown;
};
constexpr std::size_t foundKept = 64;
std::deque<FoundFile> found;

// A file shown under another name than its path.
struct ShownAs {
    std::string hostPath;
    std::string shown;
};
ShownAs shownAs;

const std::string& aliased(const std::string& host)
{
    return !shownAs.hostPath.empty() && host == shownAs.hostPath ? shownAs.shown : host;
}

// The folder of the walk shown by another name than the host path it is reached by.
struct FolderShown {
    std::string hostRoot;
    std::string shown;
};
FolderShown folderShown;

// host as the user knows it: below the folder shown under its own name.
std::string asShown(std::string host)
{
    const std::string& root = folderShown.hostRoot;
    if (root.empty() || root == folderShown.shown || host.compare(0, root.size(), root) != 0) return host;
    if (host.size() > root.size() && host[root.size()] != '/') return host;
    return folderShown.shown + host.substr(root.size());
}

const std::string* shownFound(const char* dosPath)
{
    for (auto f = found.rbegin(); f != found.rend(); ++f)
        if (f->dosPath == dosPath) return &f->shown;
    return nullptr;
}

}  // namespace

void showFoundAs(const char* dosPath, const std::string& hostPath)
{
    if (found.size() == foundKept) found.pop_front();
    found.push_back(FoundFile{dosPath, aliased(asShown(hostPath))});
}

void forgetFoundFiles()
{
    found.clear();
    folderShown = FolderShown{};
}

void showFolderAs(const std::string& hostRoot, const std::string& shownFolder)
{
    folderShown = FolderShown{hostRoot, shownFolder};
}

std::string shownName(const char* dosPath)
{
    std::string dos = dosPath ? dosPath : "";
    if (engine::options().dosnames || dos.empty()) return dos;
    if (const std::string* shown = shownFound(dosPath)) return *shown;
    const bool folder = isSeparator(dos.back());
    while (dos.size() > 1 && isSeparator(dos.back()) && dos[dos.size() - 2] != ':') dos.pop_back();
    std::string host;
    if (!hostForm(dos, host)) return dos;
    host = asShown(std::move(host));
    if (folder && host.back() != '/') host += '/';
    return aliased(host);
}

void showHostPathAs(const std::string& hostPath, const std::string& shown)
{
    shownAs = {hostPath, shown};
}

std::string shownFileName(const char* dosPath)
{
    const std::string shown = shownName(dosPath);
    const std::size_t cut = shown.find_last_of(engine::options().dosnames ? "\\:" : "/");
    return cut == std::string::npos ? shown : shown.substr(cut + 1);
}
