// Translation between DOS paths and host paths.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// The full DOS form of path: drive, root-based directory with "." and ".." resolved,
// upper case, backslashes ("dir\x.txt" -> "C:\WORK\DIR\X.TXT"). The entries need not
// exist. 0 on success; -1 for an invalid drive, ".." above the root or a result
// longer than maxPath.
int fullPath(const char* path, std::string& full);

// Host path of a DOS path. Each existing component is found by its DOS name,
// ignoring case; "/" and "\" both separate; "." and ".." work. A last component that
// does not exist maps to its spelling as given, so a new file can be created (it
// must then be a valid 8.3 name once upper-cased). 0 on success; -1 with
// pathNotFound (a missing directory on the way, or an invalid new name) or
// invalidDrive.
int toHostPath(const char* dosPath, std::string& hostPath);

// DOS full name of a host path (absolute, or relative to the host's working
// directory): the drive whose root holds it (the deepest root when several do),
// then each existing component's DOS name, so long names become their aliases.
// A component that does not exist passes upper-cased when it is a valid 8.3 name,
// and so does a last component holding wildcards ("/home/me/src/*.c" ->
// "C:\HOME\ME\SRC\*.C"). 0 on success; -1 when no drive holds the path
// (invalidDrive) or a missing component has no DOS form (pathNotFound).
int toDosPath(std::string_view hostPath, std::string& dosPath);

}  // namespace dos
