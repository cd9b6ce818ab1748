// A path as the user typed it: in DOS form (it names a drive, C:\SRC\*.C, or
// holds a backslash, \SRC\*.C) it keeps the DOS view and its limits; any
// other path (/home/me/src/*.c, ./src, ../notes, ~/notes, ., a plain relative
// name) is a host path and keeps its case and its length.
#pragma once

#include <string>

namespace engine {

// A host path typed into a field may be this long, as the host's own limit.
constexpr std::size_t hostPathTextLimit = 4096;

bool typedAsDosPath(const std::string& typed);

// A host path typed relative to the working folder (or to home, "~/") as an
// absolute path; an absolute one as it is. "" when the working folder or
// home cannot be named.
std::string absoluteHostPath(const std::string& typed);

}  // namespace engine
