// The drive table and the current directories, and the resolution of DOS paths
// to host entries through them. Shared by the units of the layer.
#pragma once

#include "dos/error.h"

#include <string>
#include <vector>

namespace dos::detail {

// Host components below a drive's root, in host spelling.
using Parts = std::vector<std::string>;

// Components of an absolute host path, "." and ".." taken lexically.
Parts splitHostPath(const std::string& path);

bool driveMapped(int drive);  // 0 = A
const std::string& driveRoot(int drive);
Parts& currentParts(int drive);
int currentDrive();

// The host path of parts below drive's root.
std::string hostPathOf(int drive, const Parts& parts);

// The DOS full name ("C:\", "C:\DATA\SUB") of parts below drive's root.
std::string dosPathOf(int drive, const Parts& parts);

struct Resolved {
    int drive = 0;
    Parts parts;             // host components below the root
    bool lastExists = true;  // false: the last component is a name not yet there
    // The last component's kind as its directory's listing gives it (DT_REG,
    // DT_DIR, ...; DT_UNKNOWN when not known), as of the look that resolved it.
    unsigned char lastType = 0;
    // The DOS name of each of parts (the last one as spelled when it is new).
    std::vector<std::string> dosNames;
    std::string host() const { return hostPathOf(drive, parts); }
    std::string lastName() const { return parts.empty() ? std::string{} : parts.back(); }
};

// Resolves a DOS path. Every directory on the way must exist; with allowNew the
// last component may be missing (it is kept as spelled). The empty path and a bare
// drive name that drive's current directory. The current directory, and the part
// of a path that names it or one of its parents, stand for what they were made
// current as (as DOS keeps the current directory by its name). 0, or -1 with the
// error recorded.
int resolve(const char* dosPath, Resolved& out, bool allowNew);

// Whether the existing entry at dosPath may be removed, as remove() would
// remove it: 0 with its host path, or -1 with the error recorded.
int removable(const char* dosPath, std::string& host);

// Records e and returns -1: the common failure exit.
int fail(Error e);

}  // namespace dos::detail
