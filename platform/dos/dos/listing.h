// What the layer's directory listings are made of, for the searches of
// dos/find.h and for the reading of host directories beneath them: the DOS
// attribute bits of an entry, an entry's place in the host's listing, the look
// that tells whether a directory changed, and what sees a reading as it goes.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace dos {

// Attribute bits of a directory entry and of a search.
constexpr unsigned char FA_NORMAL = 0x00;
constexpr unsigned char FA_RDONLY = 0x01;  // no write permission for the owner, or not writable by this user
constexpr unsigned char FA_HIDDEN = 0x02;  // host name starts with a dot
constexpr unsigned char FA_SYSTEM =
    0x04;  // neither regular file nor directory: FIFO, socket, device, broken link
constexpr unsigned char FA_LABEL = 0x08;  // volume label: never found
constexpr unsigned char FA_DIREC = 0x10;  // directory
constexpr unsigned char FA_ARCH = 0x20;   // every regular file

// The place in a directory's host listing of an entry that has none.
constexpr std::uint32_t unlisted = static_cast<std::uint32_t>(-1);

// The state of a directory a look found: while it stays the same, the
// directory holds the same entries.
struct FolderLook {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FolderLook& o) const
    {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// A directory's entries as the layer reads them from the host for its own
// use (a search of it, a path through it), before their DOS names are worked
// out: one buffer of entries at a time, in the host's order ("." and ".."
// left out), with the look at the directory they are read from and whether
// that look was taken a tick after its last change (as a ListingAhead of
// dos/find.h has it).
using ReadingSeen =
    std::function<void(const FolderLook& look, bool settled, std::span<const std::string> hostNames,
                       std::span<const unsigned char> types)>;

}  // namespace dos
