/*
 * Wraps a regular host file in an object that owns its descriptor, with locking, reading,
 * appending and syncing on it, and adds helpers that check, move and remove files and private
 * folders by path. A negative fd_ means nothing is open, and the methods that use the descriptor
 * test for that before calling the host. Files are judged private by facts taken from the open
 * descriptor, so the file checked is the file used. Path helpers look at an entry without
 * following a link in its last part.
 */
#include "dos/host_file.h"

#include "drive_state.h"
#include "fault_state.h"
#include "host_facts.h"
#include "page_copy.h"
#include "sync_plan.h"
#include "update_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace dos {

using namespace detail;

namespace {

long long nanoseconds(const struct statx_timestamp& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// What statx tells of the open descriptor (path "") or the entry at path
// below atFd, a link not followed.
int factsAt(int atFd, const char* path, HostFacts* out)
{
    struct statx sx {};
    // With an empty path AT_EMPTY_PATH makes statx describe atFd itself. AT_NO_AUTOMOUNT keeps a
    // mere look from mounting something.
    const int flags = (*path ? 0 : AT_EMPTY_PATH) | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    if (::statx(atFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return -1;
    // Rebuilt into one dev_t so that the identity compares equal to one made from fstat's st_dev.
    out->id = idOf(makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino);
    out->owner = sx.stx_uid;
    out->mode = sx.stx_mode;
    out->size = static_cast<long long>(sx.stx_size);
    // Not every file system keeps a birth time; the returned mask tells, and -1 stands for
    // unknown, since 0 would be a real time.
    out->bornAt = (sx.stx_mask & STATX_BTIME) ? nanoseconds(sx.stx_btime) : -1;
    out->changedAt = nanoseconds(sx.stx_mtime);
    return 0;
}

}  // namespace

bool HostFacts::regular() const
{
    return S_ISREG(mode);
}

// Others may read the file but not write it: mode 0644 passes, 0664 does not.
bool HostFacts::privateFile() const
{
    return regular() && owner == ::geteuid() && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

HostFile::HostFile(const std::string& path, Mode mode)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, which the check for a
    // regular file below then turns away. O_NOFOLLOW refuses a link in the last part of the path
    // only.
    int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case Mode::read: flags |= O_RDONLY; break;
    case Mode::readWrite: flags |= O_RDWR; break;
    // O_EXCL makes an existing name an error, reported as accessDenied, so the file opened is one
    // just created.
    case Mode::createPrivate: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    fd_ = ::open(path.c_str(), flags, 0600);
    openOrder_ = nextOpenOrder();
    if (fd_ < 0) {
        fail(errno == ENOENT ? Error::fileNotFound : Error::accessDenied);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        fail(Error::accessDenied);
    }
}

HostFile::~HostFile()
{
    if (fd_ >= 0) ::close(fd_);
}

HostFile::HostFile(HostFile&& other) noexcept : fd_(other.fd_), openOrder_(other.openOrder_)
{
    other.fd_ = -1;
}

HostFile& HostFile::operator=(HostFile&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        openOrder_ = other.openOrder_;
        other.fd_ = -1;
    }
    return *this;
}

// Never waits: false means that the lock is held elsewhere, that nothing is open, or that the call
// failed.
bool HostFile::tryLock()
{
    if (fd_ < 0) return false;
    int result;
    do result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

namespace {

// A lock of the open file description, not of the process: two descriptors
// opened apart exclude each other, in one process too.
int byteLock(int fd, int command, short type, long long at, struct flock* lock)
{
    *lock = {};
    // The structure must have been cleared first: the host refuses these locks unless l_pid is 0.
    lock->l_type = type;
    lock->l_whence = SEEK_SET;
    lock->l_start = static_cast<off_t>(at);
    lock->l_len = 1;
    int result;
    do result = ::fcntl(fd, command, lock);
    while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

// The byte need not exist, as a lock may lie past the end of the file. A write lock needs a
// descriptor open for writing, so a file opened with Mode::read gets false.
bool HostFile::tryLockByte(long long at)
{
    struct flock lock;
    return fd_ >= 0 && at >= 0 && byteLock(fd_, F_OFD_SETLK, F_WRLCK, at, &lock) == 0;
}

void HostFile::unlockByte(long long at)
{
    struct flock lock;
    if (fd_ >= 0 && at >= 0) byteLock(fd_, F_OFD_SETLK, F_UNLCK, at, &lock);
}

// The host overwrites lock with a conflicting one, or sets F_UNLCK when there is none. A lock held
// through this same descriptor does not conflict and is therefore not reported; a failed query
// gives false too.
bool HostFile::byteLocked(long long at) const
{
    struct flock lock;
    if (fd_ < 0 || at < 0 || byteLock(fd_, F_OFD_GETLK, F_WRLCK, at, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

int HostFile::lockForUpdate()
{
    if (fd_ < 0) return fail(Error::invalidHandle);
    return takeUpdateLock(fd_);
}

// The end is found once and each write placed from it: with 10 bytes to add at 100 and only 4
// taken, the next write puts 6 at 104. Other appenders must be kept out meanwhile. After a
// failure, bytes already written stay in the file.
int HostFile::append(const std::string& bytes, bool sync)
{
    if (fd_ < 0) return fail(Error::invalidHandle);
    if (hostAppendFails()) return fail(Error::diskFull);
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return fail(Error::writeFault);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, end + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing sets no errno; treating it as a full disk also keeps the loop
        // from running forever.
        if (n <= 0) return fail(n < 0 ? writeErrorOf(errno) : Error::diskFull);
        done += static_cast<std::size_t>(n);
    }
    if (sync && ::fdatasync(fd_) != 0) return fail(Error::writeFault);
    return 0;
}

// Fewer bytes than asked for means the end of the file was reached; an error gives -1 even when
// some bytes had already arrived.
long HostFile::readAt(void* buffer, long size, long long offset) const
{
    if (fd_ < 0) return -1;
    long got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + got, static_cast<std::size_t>(size - got),
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<long>(n);
    }
    return got;
}

// A short block ends the loop: 10000 bytes come as 8192 and 1808, while exactly 8192 need a second
// read that returns 0. On failure out keeps the blocks read so far.
bool HostFile::readAll(std::string& out) const
{
    out.clear();
    char block[8192];
    for (long long at = 0;;) {
        const long got = readAt(block, sizeof block, at);
        if (got < 0) return false;
        out.append(block, static_cast<std::size_t>(got));
        at += got;
        if (got < static_cast<long>(sizeof block)) return true;
    }
}

long long HostFile::size() const
{
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

int HostFile::id(FileId* out) const
{
    struct stat st {};
    if (fd_ < 0 || !out || ::fstat(fd_, &st) != 0) return fail(Error::invalidHandle);
    *out = idOf(st);
    return 0;
}

int HostFile::facts(HostFacts* out) const
{
    if (fd_ < 0 || !out || factsAt(fd_, "", out) != 0) return fail(Error::invalidHandle);
    return 0;
}

// Asks the kernel for the open file's present path, so a rename since opening shows. For a removed
// file Linux adds " (deleted)" to the text.
std::string HostFile::hostPath() const
{
    if (fd_ < 0) return "";
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer || buffer[0] != '/') return "";
    return std::string(buffer, static_cast<std::size_t>(n));
}

int HostFile::overwriteFrom(const HostFile& source)
{
    if (fd_ < 0 || source.fd_ < 0) return fail(Error::invalidHandle);
    if (copyPages(source.fd_, fd_) != 0) return -1;
    return sync();
}

int HostFile::truncate(long long size)
{
    if (fd_ < 0) return fail(Error::invalidHandle);
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : fail(Error::writeFault);
}

int HostFile::sync()
{
    if (fd_ < 0) return fail(Error::invalidHandle);
    return ::fsync(fd_) == 0 ? 0 : fail(Error::writeFault);
}

// On the same scale as HostFacts::changedAt, so the two can be compared; -1 when it cannot be
// told.
long long HostFile::changedAt() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Whatever file held is closed first, even if the opening then fails. The new descriptor reaches
// file only after the privacy check, so with any result but opened, file is left empty.
OwnFile openOwnFile(const std::string& path, HostFile::Mode mode, HostFile& file)
{
    file = HostFile();
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (mode == HostFile::Mode::read ? O_RDONLY : O_RDWR) |
                      (mode == HostFile::Mode::createPrivate ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        const int err = errno;
        fail(err == ENOENT ? Error::fileNotFound : Error::accessDenied);
        // A link (refused by O_NOFOLLOW) or a folder is not ours to use.
        if (err == ENOENT) return OwnFile::absent;
        // EISDIR comes only when opening for writing; a folder opened for reading is caught by the
        // check below. An existing name under createPrivate gives failed.
        return err == ELOOP || err == EISDIR ? OwnFile::notPrivate : OwnFile::failed;
    }
    HostFacts facts;
    if (factsAt(fd, "", &facts) != 0 || !facts.privateFile()) {
        ::close(fd);
        fail(Error::accessDenied);
        return OwnFile::notPrivate;
    }
    file.fd_ = fd;
    file.openOrder_ = nextOpenOrder();
    return OwnFile::opened;
}

// Stricter than the rule for files: any right for group or others disqualifies, so 0700 passes and
// 0750 does not. A relative path counts as absent, a link to a folder as notPrivate.
FolderState privateFolderState(const std::string& path)
{
    if (path.empty() || path[0] != '/') return FolderState::absent;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FolderState::absent : FolderState::notPrivate;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return FolderState::notPrivate;
    return FolderState::privateFolder;
}

// For /a/b/c this makes /a and /a/b, then c with 0700. Failures on the way are passed over because
// those folders usually exist; a parent still missing makes the last mkdir fail.
int makePrivateFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/') return fail(Error::pathNotFound);
    // The folders on the way are made as a user's own folders are.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail(Error::accessDenied);
    // An existing folder was accepted above, so its owner and mode are tested here; they are not
    // altered to fit.
    if (privateFolderState(path) != FolderState::privateFolder || ::access(path.c_str(), W_OK | X_OK) != 0)
        return fail(Error::accessDenied);
    return 0;
}

// Names come in the order the host lists them, unsorted. A folder that cannot be opened gives the
// same empty list as an empty one.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// A link is refused, being no regular file itself. With id null this serves purely as a check, as
// the move and remove functions use it.
int hostFileId(const std::string& path, FileId* id)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return fail(errno == ENOENT ? Error::fileNotFound : Error::accessDenied);
    if (!S_ISREG(st.st_mode)) return fail(Error::accessDenied);
    if (id) *id = idOf(st);
    return 0;
}

int hostFacts(const std::string& path, HostFacts* facts)
{
    if (!facts || factsAt(AT_FDCWD, path.c_str(), facts) != 0)
        return fail(errno == ENOENT ? Error::fileNotFound : Error::accessDenied);
    return 0;
}

// RENAME_NOREPLACE makes an existing target an error instead of overwriting it. A move to another
// file system fails too, since nothing is copied.
int moveHostFile(const std::string& path, const std::string& to)
{
    if (hostFileId(path, nullptr) != 0) return -1;
    return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : fail(Error::accessDenied);
}

// A different file found under the same name is left in place and reported as accessDenied.
int removeHostFile(const std::string& path, const FileId& expected)
{
    FileId now;
    if (hostFileId(path, &now) != 0) return -1;
    if (now != expected) return fail(Error::accessDenied);
    return ::unlink(path.c_str()) == 0 ? 0 : fail(Error::accessDenied);
}

int removeHostFile(const std::string& path)
{
    if (hostFileId(path, nullptr) != 0) return -1;
    return ::unlink(path.c_str()) == 0 ? 0 : fail(Error::accessDenied);
}

unsigned hostUserId()
{
    return static_cast<unsigned>(::geteuid());
}

// Resolves links and dot parts; empty when some part of the path does not exist or cannot be
// reached.
std::string realHostPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace dos
