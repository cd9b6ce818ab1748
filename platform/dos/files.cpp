// File services on DOS paths: access tests, removal, renaming, directories,
// file times, ownership and the PATH search.
#include "dos/files.h"

#include "dos/datetime.h"
#include "dos/find.h"
#include "dos/names.h"
#include "dos/paths.h"
#include "dos/stream.h"
#include "drive_state.h"
#include "fault_state.h"
#include "find_state.h"
#include "host_dir.h"
#include "host_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>

namespace dos {

using namespace detail;

namespace {

// Codes without a case of their own, such as EXDEV, EEXIST or EROFS, come out as accessDenied.
// mkdir and rmdir do their own mapping, because ENOENT means a missing path there.
Error hostErrorOf(int err)
{
    switch (err) {
    case ENOENT: return Error::fileNotFound;
    case ENOTDIR: return Error::pathNotFound;
    default: return Error::accessDenied;
    }
}

// Resolves an existing entry and reads its DOS view.
int existing(const char* path, Resolved& r, EntryInfo& info)
{
    if (!path || !*path) return fail(Error::fileNotFound);
    // resolve has reported its own error by now, so -1 is passed on without another fail() that
    // would overwrite it.
    if (resolve(path, r, false) != 0) return -1;
    info = entryInfo(r.host(), r.lastName());
    return info.exists ? 0 : fail(Error::fileNotFound);
}

// Resolves the place of a new entry: its directory must exist, the name must not.
int newEntry(const char* path, Resolved& r)
{
    if (!path || !*path) return fail(Error::pathNotFound);
    if (resolve(path, r, true) != 0) return -1;
    // Empty parts mean the root of a drive, which cannot be created. An invalid name is refused
    // here, before any host call is made.
    if (r.parts.empty() || r.lastExists || !isValidDosName(upperDos(r.lastName())))
        return fail(Error::accessDenied);
    return 0;
}

// Renames the host entry from to to (replacing it when replaces) as the
// program's own change of both directories: 0, or -1 with errno.
int renameOwn(const std::string& from, const std::string& to, bool replaces)
{
    // The order matters: cached names replay the changes in sequence, so the old target must go
    // before the new one is added. The reverse order would drop the fresh name from the cache.
    std::vector<EntryChange> changes{EntryChange::removing(from)};
    if (replaces) changes.push_back(EntryChange::removing(to));
    changes.push_back(EntryChange::adding(to));
    return changeEntries(changes, [&] { return ::rename(from.c_str(), to.c_str()); });
}

}  // namespace

namespace {

// The access test of an existing entry: path relative to the open directory
// atFd (or AT_FDCWD), info its DOS view.
int accessTest(int atFd, const char* path, const EntryInfo& info, int amode)
{
    // Bit 2 asks for writing and bit 4 for reading, so 6 catches either. An amode of 0 passes for
    // anything that exists, system entries included.
    if ((amode & 6) && info.isSystem()) return fail(Error::accessDenied);
    // No host call is needed for writing: entryInfoAt sets FA_RDONLY both when the owner's write
    // bit is missing and when this user may not write the entry.
    if ((amode & 2) && (info.attrib & FA_RDONLY)) return fail(Error::accessDenied);
    if ((amode & 4) && ::faccessat(atFd, path, R_OK, 0) != 0) return fail(Error::accessDenied);
    return 0;
}

}  // namespace

int access(const char* path, int amode)
{
    Resolved r;
    EntryInfo info;
    if (existing(path, r, info) != 0) return -1;
    return accessTest(AT_FDCWD, r.host().c_str(), info, amode);
}

// Tests the entry the search handed out last, relative to the directory the search holds open, so
// no DOS path is resolved again. A block without a current entry, or whose directory is gone,
// gives invalidHandle; an entry deleted since it was found gives fileNotFound.
int accessfound(const ffblk* found, int amode)
{
    int atFd = AT_FDCWD;
    std::string name;
    unsigned char type = 0;
    if (!foundEntry(found, atFd, name, type)) return fail(Error::invalidHandle);
    const EntryInfo info = entryInfoAt(atFd, name.c_str(), name);
    if (!info.exists) return fail(Error::fileNotFound);
    return accessTest(atFd, name.c_str(), info, amode);
}

namespace detail {

// Makes every check of a removal without doing it, and sets host only on success. System entries
// such as dangling links pass; directories and read-only entries do not.
int removable(const char* path, std::string& host)
{
    Resolved r;
    EntryInfo info;
    if (existing(path, r, info) != 0) return -1;
    if (info.isDir() || (info.attrib & FA_RDONLY) || removeFails()) return fail(Error::accessDenied);
    host = r.host();
    return 0;
}

}  // namespace detail

int remove(const char* path)
{
    std::string host;
    if (removable(path, host) != 0) return -1;
    // changeEntries puts errno back after updating its cached names, so the value read here is
    // still the one unlink left.
    if (unlinkOwn(host) != 0) return fail(hostErrorOf(errno));
    return 0;
}

int rename(const char* from, const char* to)
{
    Resolved source, target;
    EntryInfo info;
    if (existing(from, source, info) != 0 || newEntry(to, target) != 0) return -1;
    // Both paths must lie on the same DOS drive, even where the host could move the entry between
    // them.
    if (source.drive != target.drive || renameFails()) return fail(Error::accessDenied);
    if (renameOwn(source.host(), target.host(), false) != 0) return fail(hostErrorOf(errno));
    return 0;
}

// Moves the file behind an open stream, taking the old host path from the stream instead of a DOS
// name. Drives are not compared here; a target on another host file system makes the call fail
// with EXDEV, reported as accessDenied.
int renameOpen(File* f, const char* to)
{
    std::string from;
    Resolved target;
    if (hostPathOf(f, from) != 0 || newEntry(to, target) != 0) return -1;
    if (renameFails()) return fail(Error::accessDenied);
    const std::string host = target.host();
    const auto move = [&] {
        // newEntry saw the name free, but it may have been taken since. RENAME_NOREPLACE makes the
        // host refuse with EEXIST then, where plain rename would overwrite the other file.
        return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE);
    };
    if (changeEntries({EntryChange::removing(from), EntryChange::adding(host)}, move) != 0)
        return fail(hostErrorOf(errno));
    return 0;
}

int replaceFile(const char* from, const char* to)
{
    Resolved source, target;
    EntryInfo info;
    if (existing(from, source, info) != 0) return -1;
    // isRegular() rests on FA_ARCH, which entryInfoAt gives to regular files only, links to them
    // included. Directories, devices and dangling links stop here.
    if (!info.isRegular()) return fail(Error::accessDenied);
    if (!to || !*to || resolve(to, target, true) != 0) return -1;
    // newEntry cannot serve here because it refuses a name that exists. An existing target must be
    // a writable regular file, while a new one only needs a valid DOS name.
    if (target.lastExists) {
        EntryInfo old = entryInfo(target.host(), target.lastName());
        if (!old.isRegular() || (old.attrib & FA_RDONLY)) return fail(Error::accessDenied);
    } else if (!isValidDosName(upperDos(target.lastName()))) {
        return fail(Error::accessDenied);
    }
    if (source.drive != target.drive || renameFails()) return fail(Error::accessDenied);
    // lastExists decides whether the target's old entry is also recorded as removed, which keeps
    // the cached names from holding it twice.
    if (renameOwn(source.host(), target.host(), target.lastExists) != 0) return fail(hostErrorOf(errno));
    return 0;
}

int mkdir(const char* path)
{
    Resolved r;
    if (newEntry(path, r) != 0) return -1;
    const std::string host = r.host();
    // The host applies the umask to 0777. ENOENT or ENOTDIR here means the parent went away after
    // newEntry resolved it, hence pathNotFound.
    if (changeEntries({EntryChange::adding(host)}, [&] { return ::mkdir(host.c_str(), 0777); }) != 0)
        return fail(errno == ENOENT || errno == ENOTDIR ? Error::pathNotFound : Error::accessDenied);
    return 0;
}

int rmdir(const char* path)
{
    Resolved r;
    EntryInfo info;
    // Whatever error existing() set is replaced: a directory that cannot be found is a path error,
    // not a file error.
    if (existing(path, r, info) != 0) return fail(Error::pathNotFound);
    // The root and the current directory of the drive named in the path are refused, even if that
    // drive is not the current one.
    if (!info.isDir() || r.parts.empty() || r.parts == currentParts(r.drive))
        return fail(Error::accessDenied);
    const std::string host = r.host();
    // A directory that still has entries is refused by the host itself, and its ENOTEMPTY becomes
    // accessDenied.
    if (changeEntries({EntryChange::removing(host)}, [&] { return ::rmdir(host.c_str()); }) != 0)
        return fail(errno == ENOENT ? Error::pathNotFound : Error::accessDenied);
    return 0;
}

int getftime(const char* path, std::uint16_t* date, std::uint16_t* time)
{
    Resolved r;
    EntryInfo info;
    if (existing(path, r, info) != 0) return -1;
    toPacked(static_cast<std::time_t>(info.mtime), date, time);
    return 0;
}

int setftime(const char* path, std::uint16_t date, std::uint16_t time)
{
    Resolved r;
    EntryInfo info;
    if (existing(path, r, info) != 0) return -1;
    if (info.isSystem() || (info.attrib & FA_RDONLY)) return fail(Error::accessDenied);
    timespec times[2];
    // UTIME_OMIT leaves the access time alone, and tv_sec of that element is then ignored, so it
    // need not be set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = fromPacked(date, time);
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, r.host().c_str(), times, 0) != 0) return fail(hostErrorOf(errno));
    return 0;
}

// Compares device and inode together, since inode numbers are unique only within one file system.
// stat follows links, so a link equals its target and two hard links are equal. False also covers
// a path that could not be resolved or looked at.
bool sameFile(const char* a, const char* b)
{
    Resolved ra, rb;
    if (!a || !b || resolve(a, ra, false) != 0 || resolve(b, rb, false) != 0) return false;
    struct stat sa {
    }, sb{};
    return ::stat(ra.host().c_str(), &sa) == 0 && ::stat(rb.host().c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int fileId(const char* path, FileId* id)
{
    Resolved r;
    if (!path || !id || resolve(path, r, false) != 0) return -1;
    struct stat st {};
    if (::stat(r.host().c_str(), &st) != 0) return fail(hostErrorOf(errno));
    *id = idOf(st.st_dev, st.st_ino);
    return 0;
}

int fileIdFound(const ffblk* found, FileId* id)
{
    int atFd = AT_FDCWD;
    std::string name;
    unsigned char type = 0;
    if (!id || !foundEntry(found, atFd, name, type)) return fail(Error::invalidHandle);
    struct stat st {};
    // Flags of 0 follow a link, so the identity is that of its target, as in fileId. A dangling
    // link fails here with ENOENT.
    if (::fstatat(atFd, name.c_str(), &st, 0) != 0) return fail(hostErrorOf(errno));
    *id = idOf(st.st_dev, st.st_ino);
    return 0;
}

int dirIdFound(const ffblk* found, FileId* id)
{
    dev_t dev = 0;
    ino_t ino = 0;
    // The identity comes from the look taken when the search began, without a host call, so it is
    // still available after the directory has gone from its place.
    if (!id || !searchedDir(found, dev, ino)) return fail(Error::invalidHandle);
    *id = idOf(dev, ino);
    return 0;
}

int copyOwnership(const char* from, const char* to)
{
    Resolved source, target;
    EntryInfo sourceInfo, targetInfo;
    if (existing(from, source, sourceInfo) != 0 || existing(to, target, targetInfo) != 0) return -1;
    // System entries are devices, pipes, sockets and dangling links; neither side may be one.
    if (sourceInfo.isSystem() || targetInfo.isSystem()) return fail(Error::accessDenied);
    struct stat st {};
    if (::stat(source.host().c_str(), &st) != 0) return fail(hostErrorOf(errno));
    std::string host = target.host();
    struct stat old {};
    if (::stat(host.c_str(), &old) != 0) return fail(hostErrorOf(errno));
    // Owner first: a change of owner clears the set-id bits, which the mode then restores.
    bool owned = (old.st_uid == st.st_uid && old.st_gid == st.st_gid) ||
                 ::chown(host.c_str(), st.st_uid, st.st_gid) == 0;
    if (!owned && old.st_uid == st.st_uid)
        owned = ::chown(host.c_str(), static_cast<uid_t>(-1), st.st_gid) == 0;
    if (::chmod(host.c_str(), st.st_mode & 07777) != 0 || !owned) return fail(Error::accessDenied);
    return 0;
}

int copyRunnable(const char* from, const char* to)
{
    Resolved source, target;
    EntryInfo sourceInfo, targetInfo;
    if (existing(from, source, sourceInfo) != 0 || existing(to, target, targetInfo) != 0) return -1;
    struct stat st {
    }, old{};
    if (::stat(source.host().c_str(), &st) != 0) return fail(hostErrorOf(errno));
    // A source nobody may execute leaves the target as it is; execute bits the target already has
    // are not taken away.
    if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return 0;
    const std::string host = target.host();
    if (::stat(host.c_str(), &old) != 0) return fail(hostErrorOf(errno));
    // Execution is granted just to those who may read. Shifting right by 2 turns each read bit
    // into the execute bit of the same class: 0640 gives 0440, then 0110, and the new mode is
    // 0750.
    const mode_t readable = old.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    if (::chmod(host.c_str(), (old.st_mode & 07777) | (readable >> 2)) != 0) return fail(hostErrorOf(errno));
    return 0;
}

int hostEntryNames(const char* dir, std::vector<HostEntryName>& entries)
{
    // Cleared first, so a failed call leaves an empty list and not the entries of an earlier one.
    entries.clear();
    Resolved r;
    if (!dir || resolve(dir, r, false) != 0) return -1;
    // Holding this pointer keeps the table unchanged during the loop: later updates copy a table
    // that someone else still holds.
    const std::shared_ptr<const DirNames> names = dirNames(r.host());
    if (!names) return fail(Error::accessDenied);
    // The table's own order is not byte order once the program changed the directory.
    for (std::uint32_t i : names->hostOrder) entries.push_back({names->host[i], names->dos[i]});
    return 0;
}

namespace {

// A readable regular file at dosPath: its DOS full name.
bool foundAt(const std::string& dosPath, std::string& full)
{
    Resolved r;
    if (resolve(dosPath.c_str(), r, false) != 0) return false;
    // Links are followed, so a link to a readable regular file counts as found. full is written
    // only on success.
    EntryInfo info = entryInfo(r.host(), r.lastName());
    if (!info.isRegular() || ::access(r.host().c_str(), R_OK) != 0) return false;
    if (r.parts.empty()) return false;
    full = dosPathOf(r.drive, r.parts);
    return true;
}

// The PATH entries as DOS directories: ';'-separated DOS names, or a host list.
std::vector<std::string> pathDirectories()
{
    std::vector<std::string> dirs;
    const char* env = std::getenv("PATH");
    if (!env) return dirs;
    std::string list = env;
    // Without a ';' the start of the list decides: "C:" or "C:\DOS" is one DOS directory, while
    // "/usr/bin:/bin" and even "a:/bin" are host lists split at ':'.
    bool dosList = list.find(';') != std::string::npos ||
                   (list.size() >= 2 && list[1] == ':' && (list.size() == 2 || list[2] == '\\'));
    char separator = dosList ? ';' : ':';
    std::size_t i = 0;
    // The last entry has no separator, so j becomes the size and i ends one past it. For
    // "C:\A;C:\B", of size 9, i goes 0, 5, 10.
    while (i <= list.size()) {
        std::size_t j = list.find(separator, i);
        if (j == std::string::npos) j = list.size();
        std::string entry = list.substr(i, j - i);
        std::string dosDir;
        if (!entry.empty() && (dosList || toDosPath(entry, dosDir) == 0))
            dirs.push_back(dosList ? entry : dosDir);
        i = j + 1;
    }
    return dirs;
}

}  // namespace

const char* searchpath(const char* file)
{
    // The returned pointer refers to this one buffer, so the next successful search overwrites the
    // text; callers that keep a result must copy it.
    static std::string result;
    if (!file || !*file) return nullptr;
    std::string name = file;
    std::string full;
    // A name with a drive or directory part is looked up just as given, without trying PATH.
    if (name.find_first_of("\\/:") != std::string::npos)
        return foundAt(name, full) ? (result = full).c_str() : nullptr;
    if (foundAt(name, full)) return (result = full).c_str();
    // Each directory is a copy because its trailing slashes are cut before one '\' is added: "C:\"
    // becomes "C:" and then "C:\NAME".
    for (std::string dir : pathDirectories()) {
        while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
        if (foundAt(dir + "\\" + name, full)) return (result = full).c_str();
    }
    // Replaces whatever error the last directory tried left behind, so a failed PATH search
    // reports fileNotFound.
    fail(Error::fileNotFound);
    return nullptr;
}

}  // namespace dos
