#include "engine/search_folder.h"

#include <sys/stat.h>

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
    if (engine::options().dosnames || typed.empty() || typed[0] != '/') return Result::notHostPath;
    const bool endsInSlash = typed.back() == '/';
    const std::string path = normalHostPath(typed);
    std::string pattern = "*.*";
    folder = path;
    if (!endsInSlash && !isDirectory(path)) {
        const std::size_t cut = path.rfind('/');
        folder = cut == 0 ? "/" : path.substr(0, cut);
        pattern = path.substr(cut + 1);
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
