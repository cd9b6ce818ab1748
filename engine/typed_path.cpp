/*
 * Tells DOS paths from host paths and makes the latter absolute by joining text alone, so ".." and
 * wildcards stay as typed.
 */
#include "engine/typed_path.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace engine {

bool typedAsDosPath(const std::string& typed)
{
    // The cast keeps isalpha defined for bytes above 127.
    const bool namesDrive =
        typed.size() >= 2 && std::isalpha(static_cast<unsigned char>(typed[0])) && typed[1] == ':';
    return namesDrive || typed.find('\\') != std::string::npos;
}

std::string absoluteHostPath(const std::string& typed)
{
    if (!typed.empty() && typed[0] == '/') return typed;
    if (typed == "~" || typed.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return "";
        // Only the tilde goes: "~/notes" with HOME "/home/me" gives "/home/me/notes".
        return std::string(home) + typed.substr(1);
    }
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "";
    const std::string folder = cwd;
    if (typed.empty() || typed == ".") return folder == "/" ? folder : folder + "/";
    // Root is dropped as it would give "//notes".
    return (folder == "/" ? "" : folder) + "/" + typed;
}

}  // namespace engine
