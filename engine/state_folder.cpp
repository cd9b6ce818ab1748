/*
 * Settles the state folder on the first request and keeps the answer, even a failed one, until it
 * is forgotten.
 */
#include "engine/state_folder.h"

#include <cstdlib>
#include <optional>

#include "dos/host_file.h"

namespace {

std::optional<StateFolder> found;

}  // namespace

std::string usualStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/korvex";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/korvex";
    return "";
}

std::string fallbackStateFolder()
{
    // The user id keeps users apart in the shared /tmp: id 1000 gives /tmp/korvex-1000.
    return "/tmp/korvex-" + std::to_string(dos::hostUserId());
}

const StateFolder& stateFolder()
{
    if (found) return *found;
    StateFolder folder;
    const std::string usual = usualStateFolder();
    if (!usual.empty() && dos::makePrivateFolder(usual) == 0) {
        folder.path = usual;
    } else {
        folder.problem = usual.empty() ? "no home folder is set" : usual + " cannot be written";
        // If this fails too, path stays empty and problem still speaks of the usual folder only.
        if (dos::makePrivateFolder(fallbackStateFolder()) == 0) folder.path = fallbackStateFolder();
    }
    found = folder;
    return *found;
}

void forgetStateFolder()
{
    // Ends the life of the object stateFolder() returned, so references from earlier calls must
    // not be used afterwards.
    found.reset();
}
