#include "update_lock.h"

#include "drive_state.h"

#include <fcntl.h>

#include <cerrno>

namespace dos::detail {

namespace {

// A lock of type over the whole file, however long it grows.
struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

int lockCall(int fd, int command, struct flock& lock)
{
    int result;
    do result = ::fcntl(fd, command, &lock);
    while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

int takeUpdateLock(int fd)
{
    struct flock lock = wholeFile(F_WRLCK);
    if (lockCall(fd, F_OFD_SETLK, lock) == 0) return 0;
    switch (errno) {
    case EAGAIN:
    case EACCES: return fail(Error::lockViolation);
    case EBADF: return fail(Error::invalidHandle);
    default: return 0;  // EINVAL, ENOLCK, EOPNOTSUPP: no such locks here
    }
}

void releaseUpdateLock(int fd)
{
    struct flock lock = wholeFile(F_UNLCK);
    lockCall(fd, F_OFD_SETLK, lock);
}

bool updateLockHeldElsewhere(int fd)
{
    struct flock lock = wholeFile(F_WRLCK);
    return lockCall(fd, F_OFD_GETLK, lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace dos::detail
