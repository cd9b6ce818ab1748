#include "path_argument.h"

#include <cctype>
#include <sys/stat.h>

#include "dos/paths.h"

namespace {

bool namesDrive(const std::string& s)
{
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool hostEntry(const std::string& path, bool& isDirectory)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

}  // namespace

bool dosPathArgument(const std::string& typed, std::string& dosPath, std::string& error)
{
    if (namesDrive(typed) || typed.find('\\') != std::string::npos) {
        dosPath = typed;
        return true;
    }
    bool isDirectory = false;
    const bool exists = !typed.empty() && hostEntry(typed, isDirectory);
    if (!exists && typed.find('/') == std::string::npos) {
        dosPath = typed;  // a pattern in the current directory
        return true;
    }
    if (dos::toDosPath(typed, dosPath) != 0) {
        error = typed + ": no drive holds this path, or it has no DOS name";
        return false;
    }
    if (isDirectory) {
        if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
        dosPath += "*.*";
    }
    return true;
}
