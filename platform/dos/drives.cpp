// The drive table, the current drive and the current directory of each drive.
#include "dos/drives.h"

#include "dos/names.h"
#include "drive_state.h"
#include "fault_state.h"
#include "host_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace dos {

namespace detail {

namespace {

struct Drive {
    bool mapped = false;
    std::string root;  // host directory, absolute, no trailing slash except "/"
    Parts cwd;
};

struct State {
    std::array<Drive, 26> drives;
    int current = 2;
    bool started = false;
};

State& rawState()
{
    static State s;
    return s;
}

std::string normalRoot(const std::string& root)
{
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// The drive's current directory from the host's working directory, when it lies
// below the root: its deepest ancestor whose DOS name fits the limit.
bool startFromHost(int drive, const Parts& hostCwd)
{
    Drive& d = rawState().drives[drive];
    Parts root = splitHostPath(d.root);
    if (hostCwd.size() < root.size() || !std::equal(root.begin(), root.end(), hostCwd.begin())) return false;
    Parts below(hostCwd.begin() + static_cast<long>(root.size()), hostCwd.end());
    while (!below.empty() && dosPathOf(drive, below).size() > static_cast<std::size_t>(maxCurrentDir))
        below.pop_back();
    d.cwd = below;
    return true;
}

void startCurrent()
{
    State& s = rawState();
    char buf[PATH_MAX];
    Parts hostCwd;
    if (::getcwd(buf, sizeof buf)) hostCwd = splitHostPath(buf);
    int best = -1;
    std::size_t bestDepth = 0;
    for (int i = 0; i < 26; ++i) {
        if (!s.drives[i].mapped) continue;
        s.drives[i].cwd.clear();
        std::size_t depth = splitHostPath(s.drives[i].root).size();
        if (startFromHost(i, hostCwd) && (best < 0 || depth > bestDepth)) {
            best = i;
            bestDepth = depth;
        }
    }
    if (best < 0)
        best = static_cast<int>(
            std::find_if(s.drives.begin(), s.drives.end(), [](const Drive& d) { return d.mapped; }) -
            s.drives.begin());
    s.current = best;
}

void setDefault()
{
    State& s = rawState();
    s.drives = {};
    // C: is the host root. (Built from one character: assigning the literal
    // after the table was cleared makes GCC 12 warn of an overlap it imagines.)
    s.drives[2].mapped = true;
    s.drives[2].root.assign(1, '/');
    startCurrent();
}

State& state()
{
    State& s = rawState();
    if (!s.started) {
        s.started = true;
        setDefault();
    }
    return s;
}

}  // namespace

// Splits an absolute host path into its components, "." and ".." taken lexically.
Parts splitHostPath(const std::string& path)
{
    Parts parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string c = path.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    return parts;
}

bool driveMapped(int drive)
{
    return drive >= 0 && drive < 26 && state().drives[drive].mapped;
}
const std::string& driveRoot(int drive)
{
    return state().drives[drive].root;
}
Parts& currentParts(int drive)
{
    return state().drives[drive].cwd;
}
int currentDrive()
{
    return state().current;
}

std::string hostPathOf(int drive, const Parts& parts)
{
    std::string path = driveRoot(drive);
    for (const std::string& p : parts) path = joinHost(path, p);
    return path;
}

namespace {

// The DOS names of a drive's current directory, component by component, as
// last worked out (by a resolution through it, or by naming it in full).
struct CurrentDosNames {
    int drive = -1;
    std::string root;
    Parts parts;
    std::vector<std::string> dos;
};

CurrentDosNames& currentMemo()
{
    static CurrentDosNames memo;
    return memo;
}

std::vector<std::string> dosNamesOf(int drive, const Parts& parts)
{
    std::vector<std::string> dos;
    dos.reserve(parts.size());
    std::string host = driveRoot(drive);
    for (const std::string& p : parts) {
        dos.push_back(dosNameOf(host, p));
        host = joinHost(host, p);
    }
    return dos;
}

// Records names as the DOS names of parts, the current directory of drive.
void rememberCurrent(int drive, const Parts& parts, std::vector<std::string> names)
{
    CurrentDosNames& memo = currentMemo();
    memo.drive = drive;
    memo.root = driveRoot(drive);
    memo.parts = parts;
    memo.dos = std::move(names);
}

// The DOS path of a drive and the DOS names of the parts below its root.
std::string dosPathFrom(int drive, const std::vector<std::string>& names)
{
    std::string dos{static_cast<char>('A' + drive), ':'};
    if (names.empty()) return dos + "\\";
    for (const std::string& n : names) dos += "\\" + n;
    return dos;
}

}  // namespace

std::string dosPathOf(int drive, const Parts& parts)
{
    std::vector<std::string> names = dosNamesOf(drive, parts);
    std::string dos = dosPathFrom(drive, names);
    // Names just read for the current directory are the freshest there are:
    // the next path resolved through it need not read them again.
    if (parts == currentParts(drive)) rememberCurrent(drive, parts, std::move(names));
    return dos;
}

int fail(Error e)
{
    setDoserrno(e);
    return -1;
}

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The DOS names of a drive's current directory, worked out again only when the
// current directory changes.
const std::vector<std::string>& currentDosNames(int drive)
{
    CurrentDosNames& memo = currentMemo();
    const Parts& parts = currentParts(drive);
    if (memo.drive != drive || memo.root != driveRoot(drive) || memo.parts != parts)
        rememberCurrent(drive, parts, dosNamesOf(drive, parts));
    return memo.dos;
}

// How many leading components name the same directories as the drive's current
// directory does: an absolute path through the current directory or one of its
// parents then resolves from there, as a relative path does, instead of from the
// root again.
std::size_t throughCurrent(int drive, const std::vector<std::string>& components)
{
    const std::vector<std::string>& current = currentDosNames(drive);
    std::size_t same = 0;
    while (same < current.size() && same < components.size() && upperDos(components[same]) == current[same])
        ++same;
    return same;
}

bool isDirectory(const std::string& host)
{
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes the drive from the front of path ("C:"), or the current drive when it
// names none. -1 (error recorded) for a drive that is not a letter or not mapped.
int takeDrive(std::string_view& path, Resolved& out)
{
    out.drive = currentDrive();
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upperDos(path.substr(0, 1))[0];
        if (letter < 'A' || letter > 'Z') return fail(Error::invalidDrive);
        out.drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (!driveMapped(out.drive)) return fail(Error::invalidDrive);
    return 0;
}

// The path's components, empty ones (doubled separators) left out. They are
// cut first so that the walk knows which one is the last.
std::vector<std::string> componentsOf(std::string_view path)
{
    std::vector<std::string> components;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && !isSeparator(path[j])) ++j;
        if (j > i) components.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return components;
}

// Where the walk starts: the drive's root for an absolute path, else its
// current directory. An absolute path through the current directory starts
// where the current directory's leading components end, those taken off.
void startWalk(bool absolute, Resolved& out, std::vector<std::string>& components)
{
    if (!absolute) {
        out.parts = currentParts(out.drive);
        out.dosNames = currentDosNames(out.drive);
    }
    if (!out.parts.empty()) return;
    if (std::size_t skip = throughCurrent(out.drive, components)) {
        const Parts& current = currentParts(out.drive);
        out.parts.assign(current.begin(), current.begin() + static_cast<long>(skip));
        const std::vector<std::string>& names = currentDosNames(out.drive);
        out.dosNames.assign(names.begin(), names.begin() + static_cast<long>(skip));
        components.erase(components.begin(), components.begin() + static_cast<long>(skip));
    }
}

// Walks the components down from out, each looked up by its DOS name in its
// directory's listing. With allowNew the last one may be a name not there yet.
int walkComponents(const std::vector<std::string>& components, Resolved& out, bool allowNew)
{
    std::string host = out.host();
    // The names of host's entries once read: a directory reached on the way is
    // read as it is checked, so each one costs a single look at the host.
    std::shared_ptr<const DirNames> names;
    bool namesRead = false;
    for (std::size_t k = 0; k < components.size(); ++k) {
        const std::string& c = components[k];
        bool last = k + 1 == components.size();
        if (c == ".") continue;
        if (c == "..") {
            if (out.parts.empty()) return fail(Error::pathNotFound);
            out.parts.pop_back();
            out.dosNames.pop_back();
            out.lastType = 0;
            host = out.host();
            namesRead = false;
            continue;
        }
        if (!namesRead) names = dirNames(host);
        std::string name;
        unsigned char type = 0;
        std::string dosName = upperDos(c);  // the listing's DOS name, when it holds one
        if (names) {
            const std::size_t i = names->indexOfDos(dosName);
            if (i != DirNames::none) {
                name = names->host[i];
                type = names->type[i];
            }
        }
        if (name.empty()) {
            if (last && allowNew) {
                out.parts.push_back(c);
                out.dosNames.push_back(std::move(dosName));
                out.lastExists = false;
                return 0;
            }
            return fail(last ? Error::fileNotFound : Error::pathNotFound);
        }
        out.parts.push_back(name);
        out.dosNames.push_back(std::move(dosName));
        out.lastType = type;
        host = joinHost(host, name);
        namesRead = false;
        if (!last) {
            names = dirNames(host);
            namesRead = true;
            // No names: not a directory, or one that cannot be read (whose lookups then fail).
            if (!names && !isDirectory(host)) return fail(Error::pathNotFound);
        }
    }
    return 0;
}

}  // namespace

int resolve(const char* dosPath, Resolved& out, bool allowNew)
{
    std::string_view path = dosPath ? dosPath : "";
    out = Resolved{};
    if (takeDrive(path, out) != 0) return -1;
    std::vector<std::string> components = componentsOf(path);
    startWalk(!path.empty() && isSeparator(path[0]), out, components);
    return walkComponents(components, out, allowNew);
}

}  // namespace detail

using namespace detail;

int setDriveTable(const std::vector<DriveEntry>& table)
{
    std::array<bool, 26> seen{};
    for (const DriveEntry& e : table) {
        char letter = upperDos(std::string(1, e.letter))[0];
        if (letter < 'A' || letter > 'Z' || seen[letter - 'A'] || e.hostRoot.empty() || e.hostRoot[0] != '/')
            return -1;
        seen[letter - 'A'] = true;
        struct stat st {};
        if (::stat(e.hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    }
    if (table.empty()) return -1;
    State& s = state();
    s.drives = {};
    for (const DriveEntry& e : table) {
        int n = upperDos(std::string(1, e.letter))[0] - 'A';
        s.drives[n].mapped = true;
        s.drives[n].root = normalRoot(e.hostRoot);
    }
    startCurrent();
    return 0;
}

namespace {

// The table index of letter (either case), or -1.
int driveIndex(char letter)
{
    const char upper = upperDos(std::string(1, letter))[0];
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

int addDrive(char letter, const std::string& hostRoot)
{
    const int n = driveIndex(letter);
    if (n < 0 || driveMapped(n) || hostRoot.empty() || hostRoot[0] != '/' || !isDirectory(hostRoot))
        return -1;
    Drive& d = state().drives[n];
    d.mapped = true;
    d.root = normalRoot(hostRoot);
    d.cwd.clear();
    return 0;
}

int removeDrive(char letter)
{
    const int n = driveIndex(letter);
    if (n < 0 || !driveMapped(n)) return -1;
    State& s = state();
    int others = 0;
    for (int i = 0; i < 26; ++i) others += i != n && s.drives[i].mapped;
    if (others == 0) return -1;
    s.drives[n] = Drive();
    if (s.current == n)
        for (int i = 0; i < 26; ++i)
            if (s.drives[i].mapped) {
                s.current = i;
                break;
            }
    return 0;
}

void resetDriveTable()
{
    state();
    setDefault();
}

std::vector<DriveEntry> driveTable()
{
    std::vector<DriveEntry> table;
    for (int i = 0; i < 26; ++i)
        if (state().drives[i].mapped)
            table.push_back(DriveEntry{static_cast<char>('A' + i), state().drives[i].root});
    return table;
}

int lastDrive()
{
    for (int i = 25; i >= 0; --i)
        if (state().drives[i].mapped) return i + 1;
    return 0;
}

int getdisk()
{
    return currentDrive();
}

int setdisk(int drive)
{
    if (driveMapped(drive)) state().current = drive;
    return lastDrive();
}

int chdir(const char* path)
{
    if (!path || !*path) return fail(Error::pathNotFound);
    beforeChdir(path);
    Resolved r;
    if (resolve(path, r, false) != 0)
        return fail(doserrno() == Error::fileNotFound ? Error::pathNotFound : doserrno());
    std::string host = r.host();
    // A directory its parent's listing (read or checked just now) shows as one
    // needs no look of its own; for anything else (a link, an unknown kind, a
    // path through the current directory) the access test asks with a trailing
    // slash, which only a directory passes. The listing may be older than the
    // directory's removal.
    if (::access(r.lastType == DT_DIR ? host.c_str() : (host + "/").c_str(), X_OK) != 0) {
        const int err = errno;
        if (r.lastType != DT_DIR && !isDirectory(host)) return fail(Error::pathNotFound);
        return fail(err == ENOENT || err == ENOTDIR ? Error::pathNotFound : Error::accessDenied);
    }
    if (dosPathFrom(r.drive, r.dosNames).size() > static_cast<std::size_t>(maxCurrentDir))
        return fail(Error::nameTooLong);
    currentParts(r.drive) = r.parts;
    rememberCurrent(r.drive, r.parts, std::move(r.dosNames));
    return 0;
}

int getcurdir(int drive, char* dir)
{
    int d = drive == 0 ? currentDrive() : drive - 1;
    if (!dir || !driveMapped(d)) return fail(Error::invalidDrive);
    std::string full = dosPathFrom(d, currentDosNames(d));
    std::string rest = full.substr(3);  // after "C:\"
    if (rest.size() > 63) return fail(Error::nameTooLong);
    std::memcpy(dir, rest.c_str(), rest.size() + 1);
    return 0;
}

char* getcwd(char* buf, int buflen)
{
    int d = currentDrive();
    std::string full = dosPathFrom(d, currentDosNames(d));
    if (!buf || buflen <= 0 || full.size() + 1 > static_cast<std::size_t>(buflen)) {
        fail(Error::nameTooLong);
        return nullptr;
    }
    std::memcpy(buf, full.c_str(), full.size() + 1);
    return buf;
}

}  // namespace dos
