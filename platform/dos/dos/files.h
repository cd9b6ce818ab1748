// File services on DOS paths: tests, removal, directories, times, owners, PATH search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/file_id.h"

namespace dos {

// Access tests: amode 0 = exists, 2 = may be written (not read-only), 4 = may be
// read, 6 = both. Directories count as existing; system entries exist but are
// neither readable nor writable. 0 when the test holds, -1 otherwise (fileNotFound,
// pathNotFound, accessDenied).
int access(const char* path, int amode);

struct ffblk;

// The same test of the entry that found's search handed out last, as that
// search saw its directory (see fopenfound); invalidHandle when found holds no
// entry.
int accessfound(const ffblk* found, int amode);

// Removes a file (not a directory, not a read-only file). 0, or -1 with
// fileNotFound, pathNotFound or accessDenied.
int remove(const char* path);

// Renames a file or directory within one drive; the new name must not exist.
// 0, or -1 with fileNotFound, pathNotFound or accessDenied.
int rename(const char* from, const char* to);

class File;

// Gives the open file f the new name to (its folder on the same drive and
// file system), as rename() does, but never in the place of an entry, not even
// one made a moment before: -1 with accessDenied then, and also where the host
// cannot promise that; nothing moved. f is found by what it is, not by a name.
int renameOpen(File* f, const char* to);

// Puts file from in the place of file to (same drive), in one step: a reader sees
// either the old or the new file, never a mix. to need not exist. 0 or -1.
int replaceFile(const char* from, const char* to);

// Creates one directory level. 0, or -1 with pathNotFound (the parent is missing)
// or accessDenied (it exists already, as file or directory; refused by the host;
// the name is not a valid 8.3 name).
int mkdir(const char* path);

// Removes an empty directory other than a root or its drive's current directory.
// 0, or -1 with pathNotFound or accessDenied.
int rmdir(const char* path);

// Packed DOS date and time (local) of a file's last change, by name. 0 or -1.
int getftime(const char* path, std::uint16_t* date, std::uint16_t* time);
int setftime(const char* path, std::uint16_t date, std::uint16_t time);

// True when both paths name one existing host file (also through other names or links).
bool sameFile(const char* a, const char* b);

// 0 with *id filled, or -1 (fileNotFound, pathNotFound, invalidDrive).
int fileId(const char* path, FileId* id);

// The id of the entry that found's search handed out last, as that search saw
// its directory; -1 (invalidHandle when found holds no entry, else as fileId).
int fileIdFound(const ffblk* found, FileId* id);

// The id of the directory found's search looked in, as it was then; -1
// (invalidHandle) when found holds no search.
int dirIdFound(const ffblk* found, FileId* id);

// Gives file to the permission bits, owner and group of file from, so a rewritten
// file keeps them. 0, or -1 (accessDenied when the host refuses the owner change;
// the permission bits are copied even then).
int copyOwnership(const char* from, const char* to);

// A program copied stays a program: when file from may be run by anyone, file
// to may then be run by those who may read it. Only the execute bits of to
// change, never its owner. 0 (also when from is not runnable), or -1.
int copyRunnable(const char* from, const char* to);

// One entry of a directory as the host names it, with its DOS name (a long or
// odd host name has an alias such as NOTES~1.TXT).
struct HostEntryName {
    std::string host;
    std::string dos;
};

// The entries of the DOS directory dir, in byte order of their host names, for
// a program that must find a file by the name another system gave it. 0, or -1
// (fileNotFound, pathNotFound, invalidDrive; accessDenied when it cannot be read).
int hostEntryNames(const char* dir, std::vector<HostEntryName>& entries);

// The file's name searched in the current directory, then in each directory of the
// PATH environment variable in order (host directories separated by ':', or DOS
// directories separated by ';'; directories outside every drive are skipped).
// Returns the DOS full name of the first readable regular file found, in a buffer
// that stays valid until the next call, or nullptr.
const char* searchpath(const char* file);

}  // namespace dos
