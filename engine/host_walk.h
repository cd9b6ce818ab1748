// The walk of a run whose path was typed as a host path ("/home/me/src",
// "./notes/*.txt"): the host's rules throughout. Names are host names matched
// by shell globs, case and all; dot-named files and folders are skipped unless
// asked for; there is no limit on the length of a path or the depth of a tree,
// for each folder is reached from its parent's open descriptor (openat), never
// by its full name. The files of each folder still go through the DOS layer to
// the file scan: the folder is named by its DOS name on the run's own drive,
// or, deeper than a DOS name can reach, becomes the root of a drive of its own
// while its files are scanned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/step_outcome.h"

struct WalkSink;

namespace engine {

// What a host run searches: set as the run prepares its path.
struct HostSearch {
    bool on = false;                    // the run walks by the host's rules
    std::string folder;                 // the start folder, as the user named it (absolute)
    std::vector<std::string> patterns;  // the names searched: shell globs, any of them
    char letter = 0;                    // the drive the run has for itself
};

void setHostSearch(HostSearch search);
const HostSearch& hostSearch();

// The globs of a typed pattern: several are separated by ';' ("*.c;*.h"),
// empty ones left out; none at all stands for "*". A backslash keeps the
// letter after it, a ';' too, in its glob.
std::vector<std::string> namePatterns(const std::string& typed);

// A name the walk found in a folder, before it decides what to do with it.
struct FoundName {
    std::string_view name;      // the entry's host name
    std::string_view relative;  // its path below the start folder ("src/main.c")
    bool folder = false;        // a folder to enter, else a file to search
    int depth = 1;              // 1 for an entry of the start folder, 2 below it, ...
};

// Whether the walk takes a found name: searches the file, or enters the
// folder. The one place that decides it: the depth asked for, the rule on
// dot-names, the name patterns (files only).
bool admitted(const FoundName& found);

// Why a host call failed, as the list says it (" Cannot search %s: ...").
std::string hostReason(int error);

}  // namespace engine

// The run is over (its copies settled, its work files gone): the drives the
// walk gave its deepest folders are taken out of the table again.
void endHostWalk();

// The whole host walk: the start folder's files, and with recurse each
// folder below it, depth first, its subfolders in the order the DOS layer
// lists them (as the reading ahead expects). Results as for process_subdirs.
engine::Step hostWalk(const WalkSink& sink);
