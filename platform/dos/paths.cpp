// Translation between DOS paths and host paths.
#include "dos/paths.h"

#include "dos/drives.h"
#include "dos/names.h"
#include "drive_state.h"
#include "host_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace dos {

using namespace detail;

int fullPath(const char* path, std::string& full)
{
    std::string_view p = path ? path : "";
    int drive = currentDrive();
    if (p.size() >= 2 && p[1] == ':') {
        char letter = upperDos(p.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') return fail(Error::invalidDrive);
        drive = letter - 'A';
        p.remove_prefix(2);
    }
    if (!driveMapped(drive)) return fail(Error::invalidDrive);

    // DOS components of the starting directory, then the path's own, lexically.
    std::vector<std::string> parts;
    if (p.empty() || (p[0] != '\\' && p[0] != '/')) {
        std::string cwd = dosPathOf(drive, currentParts(drive)).substr(3);
        std::size_t i = 0;
        while (i < cwd.size()) {
            std::size_t j = cwd.find('\\', i);
            if (j == std::string::npos) j = cwd.size();
            parts.push_back(cwd.substr(i, j - i));
            i = j + 1;
        }
    }
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = p.size();
        std::string c = upperDos(p.substr(i, j - i));
        if (c == "..") {
            if (parts.empty()) return fail(Error::pathNotFound);
            parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out{static_cast<char>('A' + drive), ':', '\\'};
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? "\\" : "") + parts[k];
    if (out.size() > static_cast<std::size_t>(maxPath)) return fail(Error::nameTooLong);
    full = out;
    return 0;
}

int toHostPath(const char* dosPath, std::string& hostPath)
{
    Resolved r;
    if (resolve(dosPath, r, true) != 0) return -1;
    if (!r.lastExists && !isValidDosName(upperDos(r.lastName()))) return fail(Error::pathNotFound);
    hostPath = r.host();
    return 0;
}

namespace {

// The drive whose root holds parts (the deepest root), with the parts below it.
int driveHolding(const std::vector<std::string>& parts, std::vector<std::string>& below)
{
    int best = -1;
    std::size_t bestDepth = 0;
    for (int d = 0; d < 26; ++d) {
        if (!driveMapped(d)) continue;
        std::vector<std::string> root = splitHostPath(driveRoot(d));
        if (root.size() > parts.size() || (best >= 0 && root.size() <= bestDepth)) continue;
        if (std::equal(root.begin(), root.end(), parts.begin())) {
            best = d;
            bestDepth = root.size();
        }
    }
    if (best >= 0) below.assign(parts.begin() + static_cast<long>(bestDepth), parts.end());
    return best;
}

// Whether the host says plainly that nothing has the name hostPath.
bool noSuchEntry(const std::string& hostPath)
{
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

int toDosPath(std::string_view hostPath, std::string& dosPath)
{
    std::string path(hostPath);
    if (path.empty()) return fail(Error::pathNotFound);
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return fail(Error::pathNotFound);
        path = std::string(cwd) + "/" + path;
    }
    std::vector<std::string> below;
    int drive = driveHolding(splitHostPath(path), below);
    if (drive < 0) {
        // The path may reach a drive only through a symbolic link.
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real) || (drive = driveHolding(splitHostPath(real), below)) < 0)
            return fail(Error::invalidDrive);
    }
    std::string out{static_cast<char>('A' + drive), ':'};
    std::string host = driveRoot(drive);
    bool present = true;  // every component so far exists
    for (std::size_t k = 0; k < below.size(); ++k) {
        const std::string& c = below[k];
        bool last = k + 1 == below.size();
        std::string name;
        // A wildcard pattern at the end is seldom an entry's real name: the
        // host says so without the directory's DOS names being worked out,
        // which for a big folder the walk would do a second time anyway.
        const bool surelyNew = last && hasWildcard(c) && noSuchEntry(joinHost(host, c));
        auto names = present && !surelyNew ? dirNames(host) : nullptr;
        if (names) {
            const std::size_t i = names->indexOfHost(c);
            if (i != DirNames::none) name = names->dos[i];
        }
        if (name.empty()) {
            present = false;
            std::string upper = upperDos(c);
            if (!isValidDosName(upper) && !(last && hasWildcard(upper))) return fail(Error::pathNotFound);
            name = upper;
        }
        out += "\\" + name;
        host = joinHost(host, c);
    }
    if (below.empty()) out += "\\";
    dosPath = out;
    return 0;
}

}  // namespace dos
