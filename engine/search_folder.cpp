#include "engine/search_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <vector>

#include "dos/drives.h"
#include "dos/names.h"
#include "dos/paths.h"
#include "engine/run_state.h"
#include "engine/shown_name.h"

namespace {

bool isDirectory(const std::string& host)
{
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute host path with "." and ".." taken lexically, as the DOS layer
// takes them, and no doubled or trailing slashes.
std::string normalHostPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        const std::string c = path.substr(i, j - i);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// A glob that matches name alone: the letters that mean more in a glob, and
// the ';' that separates globs, taken as themselves.
std::string literalPattern(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || c == ';') out += '\\';
        out += c;
    }
    return out;
}

// typed as an absolute host path: "/..." as it is; "./", "../", "." and ".."
// from the working folder, "~/" from the home folder. "" for anything else
// (a DOS path, a bare pattern).
std::string absoluteHostPath(const std::string& typed)
{
    if (typed[0] == '/') return typed;
    const bool fromHome = typed.rfind("~/", 0) == 0;
    const bool relative =
        typed == "." || typed == ".." || typed.rfind("./", 0) == 0 || typed.rfind("../", 0) == 0;
    if (fromHome) {
        const char* home = std::getenv("HOME");
        return home && home[0] == '/' ? std::string(home) + typed.substr(1) : "";
    }
    if (!relative) return "";
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + typed : "";
}

// A letter the table does not use: after its last drive, else any from C.
char spareLetter()
{
    std::vector<bool> used(26, false);
    for (const dos::DriveEntry& d : dos::driveTable())
        used[dos::upperDos(std::string(1, d.letter))[0] - 'A'] = true;
    for (int i = dos::lastDrive(); i < 26; ++i)
        if (!used[i]) return static_cast<char>('A' + i);
    for (int i = 2; i < 26; ++i)
        if (!used[i]) return static_cast<char>('A' + i);
    return 0;
}

}  // namespace

SearchFolderDrive::~SearchFolderDrive()
{
    if (letter_) dos::removeDrive(letter_);
}

SearchFolderDrive::Result SearchFolderDrive::mount(const std::string& typed, std::string& dosPath,
                                                   std::string& folder)
{
    if (engine::options().dosnames || typed.empty()) return Result::notHostPath;
    const std::string absolute = absoluteHostPath(typed);
    if (absolute.empty()) return Result::notHostPath;
    const bool endsInSlash = absolute.back() == '/';
    const std::string path = normalHostPath(absolute);
    std::string pattern = "*.*";
    pattern_ = "*";
    folder = path;
    if (!endsInSlash && !isDirectory(path)) {
        const std::size_t cut = path.rfind('/');
        folder = cut == 0 ? "/" : path.substr(0, cut);
        pattern = path.substr(cut + 1);
        // A file named in full is that file, whatever letters its name holds.
        struct stat st {};
        pattern_ = ::lstat(path.c_str(), &st) == 0 ? literalPattern(pattern) : pattern;
    }
    if (!isDirectory(folder)) return Result::noFolder;
    const std::string target = (folder == "/" ? "" : folder) + "/" + pattern;
    const char letter = spareLetter();
    if (!letter || dos::addDrive(letter, folder) != 0) {
        if (dos::toDosPath(target, dosPath) != 0) dosPath.clear();
        return Result::noDrive;
    }
    letter_ = letter;
    // The deepest root that holds the path is the new drive's (or one as deep).
    if (dos::toDosPath(target, dosPath) != 0)
        dosPath = std::string{letter, ':', '\\'} + dos::upperDos(pattern);
    return Result::mounted;
}
