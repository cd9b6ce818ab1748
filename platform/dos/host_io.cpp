/*
 * Wraps POSIX descriptor and path calls, with the int functions returning 0 for success or an
 * errno value. A HostHandle owns at most one descriptor: opening a file or moving another handle
 * in closes the one it held, and destruction closes the last. Reads and writes carry their own
 * offset, so the descriptor's file position plays no part. The free functions work on paths and
 * keep no state between calls.
 */
#include "dos/host_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

namespace {

int lastError()
{
    // Callers take 0 as success, so a failure that left errno unset becomes EIO.
    return errno != 0 ? errno : EIO;
}

}  // namespace

HostHandle::~HostHandle()
{
    close();
}

HostHandle::HostHandle(HostHandle&& other) noexcept : fd_(other.fd_)
{
    // Without this both destructors would close the same descriptor number.
    other.fd_ = -1;
}

HostHandle& HostHandle::operator=(HostHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void HostHandle::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int HostHandle::openExisting(const std::string& path, bool write)
{
    close();
    // O_NOFOLLOW refuses a symbolic link only as the last component; folders before it may still
    // be links.
    const int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return lastError();
    struct stat st;
    // Checked on the open descriptor, so the answer holds for the very file kept. Until it passes,
    // fd_ stays -1.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EINVAL;
    }
    fd_ = fd;
    return 0;
}

int HostHandle::createPrivate(const std::string& path)
{
    close();
    // O_EXCL makes an existing name fail with EEXIST, so success means a new file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    fd_ = fd;
    return 0;
}

bool HostHandle::tryLock()
{
    // Another holder gives false at once instead of a wait, and so does an empty handle.
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

int HostHandle::facts(HostFacts& out) const
{
    struct stat st;
    if (fd_ < 0) return EBADF;
    if (::fstat(fd_, &st) != 0) return lastError();
    out.id.device = static_cast<std::uint64_t>(st.st_dev);
    out.id.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<long long>(st.st_size);
    out.changedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    out.plain = S_ISREG(st.st_mode);
    return 0;
}

long HostHandle::readAt(void* buffer, std::size_t size, long long offset) const
{
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
        // May be fewer bytes than asked; 0 means the end of the file.
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

int HostHandle::writeAt(const void* bytes, std::size_t size, long long offset)
{
    if (fd_ < 0) return EBADF;
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = ::pwrite(fd_, at, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        // A write of nothing counts as a full disk, since retrying it could loop forever.
        if (put <= 0) return put < 0 ? lastError() : ENOSPC;
        at += put;
        offset += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

int HostHandle::truncate(long long size)
{
    if (fd_ < 0) return EBADF;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : lastError();
}

int HostHandle::sync()
{
    if (fd_ < 0) return EBADF;
    return ::fsync(fd_) == 0 ? 0 : lastError();
}

int makeHostFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/') return EINVAL;
    // For "/a/b/c" the loop makes "/a" and "/a/b"; the last folder follows separately with the
    // tighter mode 0700.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return lastError();
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return lastError();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return lastError();
    // EEXIST was accepted above, so the name may be a file, a link or another user's folder; each
    // gives ENOTDIR.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return ENOTDIR;
    return ::access(path.c_str(), W_OK | X_OK) == 0 ? 0 : lastError();
}

int syncHostFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    // Taken before the close, which may change errno.
    const int result = ::fsync(fd) == 0 ? 0 : lastError();
    ::close(fd);
    return result;
}

std::vector<std::string> hostFolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // An unreadable folder looks the same as an empty one.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

int removeHostEntry(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return lastError();
    // lstat sees a link itself, so links are refused, not removed.
    if (!S_ISREG(st.st_mode)) return EINVAL;
    return ::unlink(path.c_str()) == 0 ? 0 : lastError();
}

int hostFileIdentity(const std::string& path, FileId& id)
{
    struct stat st;
    // Follows links, so the identity is the target's.
    if (::stat(path.c_str(), &st) != 0) return lastError();
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

std::string resolvedHostPath(const std::string& path)
{
    // Given null, realpath allocates the result, which must be freed here.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string result = real;
    std::free(real);
    return result;
}

std::string hostErrorText(int error)
{
    return std::strerror(error);
}

long hostProcessId()
{
    return static_cast<long>(::getpid());
}

}  // namespace dos
