/*
 * Turns PATH as typed into what the search engine is given: an absolute host path in longpath, or
 * a DOS path in the fixed buffer kvwpath. setPathArgument chooses between them, and for the DOS
 * route dosPathArgument translates existing host names first. request.options.dosnames must be set
 * before the call, since it forces the DOS route.
 */
#include "path_argument.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/paths.h"
#include "engine/search_run.h"
#include "engine/shown_name.h"
#include "engine/typed_path.h"

namespace {

bool hostEntry(const std::string& path, bool& isDirectory)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder. On failure
    // isDirectory is left as it was.
    if (stat(path.c_str(), &info) != 0) return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

}  // namespace

bool dosPathArgument(const std::string& typed, std::string& dosPath, std::string& error)
{
    if (engine::typedAsDosPath(typed)) {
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
        // A folder stands for all its files: "C:\SRC" becomes "C:\SRC\*.*", and a root that
        // already ends in a backslash gets no second one.
        if (dosPath.empty() || dosPath.back() != '\\') dosPath += '\\';
        dosPath += "*.*";
    }
    return true;
}

bool setPathArgument(const std::string& typed, engine::RunRequest& request, std::string& error)
{
    engine::Params& params = request.params;
    std::string path = typed;
    // An empty longpath after success marks the DOS route, so a host path from an earlier call
    // must not remain.
    params.longpath.clear();
    const bool dosForm = engine::typedAsDosPath(typed);
    if (request.options.dosnames || dosForm || typed.empty()) {
        if (!dosPathArgument(typed, path, error)) return false;
    } else {
        // "~/notes" as the shell would have expanded it, had it not been quoted.
        const char* home = std::getenv("HOME");
        if (path.rfind("~/", 0) == 0 && home && home[0] == '/') path = std::string(home) + path.substr(1);
        if (path[0] != '/') {
            char cwd[PATH_MAX];
            if (!::getcwd(cwd, sizeof cwd)) {
                error = typed + ": the working folder cannot be named";
                return false;
            }
            path = std::string(cwd) + "/" + path;
        }
        params.longpath = path;  // a host path may be of any length
        return true;
    }
    // A length equal to the buffer's size is refused too, which leaves room for the ending NUL
    // copied below.
    if (path.size() >= sizeof params.kvwpath || path.find('\0') != std::string::npos) {
        error = "PATH is longer than 80 characters in DOS form: " + path;
        return false;
    }
    std::memcpy(params.kvwpath, path.c_str(), path.size() + 1);
    return true;
}
