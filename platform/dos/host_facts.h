// What the host's answers mean to the file services: the error a failed write
// is reported as, and the identity of an entry the host describes.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "dos/error.h"
#include "dos/file_id.h"

namespace dos::detail {

// A failed write: the disk (or the user's quota) is full, or the write failed.
inline Error writeErrorOf(int err)
{
    return err == ENOSPC || err == EDQUOT ? Error::diskFull : Error::writeFault;
}

inline FileId idOf(dev_t device, ino_t inode)
{
    return FileId{static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode)};
}

inline FileId idOf(const struct stat& st)
{
    return idOf(st.st_dev, st.st_ino);
}

}  // namespace dos::detail
