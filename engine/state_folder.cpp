#include "engine/state_folder.h"

#include <cstdlib>
#include <optional>
#include <set>

#include "dos/host_file.h"

namespace {

std::optional<StateFolder> found;

// The places told of already, and the lines not yet taken.
std::set<std::string> toldNotPrivate;
std::vector<std::string> notices;

std::string usualStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/korvex";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/korvex";
    return "";
}

// The login's runtime folder: the system makes it for the user alone. One that
// is not (a value set by hand) is not used, and named when it was to be used
// or holds a folder of ours.
std::string runtimeStateFolder(bool wanted)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return "";
    const std::string folder = std::string(runtime) + "/korvex";
    if (dos::privateFolderState(runtime) != dos::FolderState::privateFolder) {
        if (wanted || dos::privateFolderState(folder) != dos::FolderState::absent)
            ignoredAsNotPrivate(runtime);
        return "";
    }
    return folder;
}

std::string temporaryStateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    return base + (base.back() == '/' ? "" : "/") + "korvex-" + std::to_string(dos::hostUserId());
}

// Makes the folder (or finds it made) for use; true when it is ours to use. One
// that is there but not private to the user is named and left alone.
bool usable(const std::string& folder)
{
    if (folder.empty()) return false;
    if (dos::makePrivateFolder(folder) == 0) return true;
    if (dos::privateFolderState(folder) == dos::FolderState::notPrivate) ignoredAsNotPrivate(folder);
    return false;
}

}  // namespace

std::vector<std::string> stateFolderPlaces()
{
    std::vector<std::string> places;
    for (const std::string& place : {usualStateFolder(), runtimeStateFolder(false), temporaryStateFolder()})
        if (!place.empty()) places.push_back(place);
    return places;
}

const StateFolder& stateFolder()
{
    if (found) return *found;
    StateFolder folder;
    const std::string usual = usualStateFolder();
    if (usable(usual)) {
        folder.path = usual;
    } else {
        if (usual.empty())
            folder.problem = "no home folder is set";
        else if (dos::privateFolderState(usual) == dos::FolderState::notPrivate)
            folder.problem = usual + " is not private to you";
        else
            folder.problem = usual + " cannot be written";
        if (const std::string runtime = runtimeStateFolder(true); usable(runtime)) {
            folder.path = runtime;
            folder.lasts = "the login session";
        } else if (const std::string temporary = temporaryStateFolder(); usable(temporary)) {
            folder.path = temporary;
            folder.lasts = "a restart of the machine";
        }
    }
    found = folder;
    return *found;
}

void forgetStateFolder()
{
    found.reset();
    toldNotPrivate.clear();
    notices.clear();
}

void ignoredAsNotPrivate(const std::string& path)
{
    if (!toldNotPrivate.insert(path).second) return;
    notices.push_back(" Ignored " + path + ": it is not private to you");
}

std::vector<std::string> takeStateNotices()
{
    std::vector<std::string> taken = std::move(notices);
    notices.clear();
    return taken;
}
