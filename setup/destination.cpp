// The directory the destination dialog proposes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/paths.h"
#include "setup.h"
#include "windows/wsprintf.h"

namespace {

// "C:", "C:\" and whatever comes to a root ("C:\TMP\..") name a drive
// rather than a directory on it: a bare drive is its current directory,
// which is the root when SETUP is started from there. No such directory is
// ever proposed; only a user who types it gets it.
bool namesADrive(const char* dir)
{
    if (dir[0] == '\0') return true;
    if (std::strlen(dir) == 2 && dir[1] == ':') return true;
    std::string full;
    return dos::fullPath(dir, full) == 0 && full.size() == 3 && full[1] == ':' && full[2] == '\\';
}

// KORVEX in the user's home, as the drive table shows it ("C:\HOME\ME\KORVEX"
// when C: is "/"), or "" when no drive holds the home.
std::string homeInstallDir()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    std::string hostDir = home;
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
    if (hostDir != "/") hostDir += '/';
    std::string dosDir;
    if (dos::toDosPath(hostDir + "KORVEX", dosDir) != 0) return "";
    return dosDir.size() < sizeof setupState.installDir ? dosDir : "";
}

}  // namespace

void proposeInstallDir()
{
    SetupState& s = setupState;
    if (!namesADrive(s.installDir)) return;
    // An empty field asks the user; Continue on it is refused as a path
    // that does not exist.
    wnsprintf(s.installDir, sizeof s.installDir, "%s", homeInstallDir().c_str());
}
