// What a host run searches (its start folder, the globs of its names), and
// the one place that decides which names its walk takes: the globs, the rule
// on dot-names, the depth asked for. A filter on names is called from
// admitted() too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Whether an entry at depth (1 for an entry of the start folder) lies within
// the depth the run asks for.
bool withinDepth(int depth);

// Why a host call failed, as the list says it (" Cannot search %s: ...").
std::string hostReason(int error);

}  // namespace engine
