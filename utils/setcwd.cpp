// setcwd: make a directory and its drive current.
#include "utils/fileops.h"

#include "dos/drives.h"

#include <cstring>

int setcwd(const char* path)
{
    if (!path || !*path) return 0;
    if (path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        int drive = (path[0] & ~0x20) - 'A';
        if (dos::setdisk(drive) <= drive) return 1;
    }
    // Room for 65 characters. A longer path is refused rather than cut, since the
    // cut text could name some other directory.
    char dir[66];
    std::size_t n = std::strlen(path);
    if (n >= sizeof dir) return -1;
    std::memcpy(dir, path, n + 1);
    while (n > 0 && dir[n - 1] == '\\') dir[--n] = '\0';
    // A bare drive, and a path of backslashes only, name a root directory.
    if (n == 0 || dir[n - 1] == ':') {
        dir[n++] = '\\';
        dir[n] = '\0';
    }
    return dos::chdir(dir) == 0 ? 0 : -1;
}
