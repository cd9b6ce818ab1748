// The identity of a host file or directory, for the file services, the
// streams and the host files alike.
#pragma once

#include <compare>
#include <cstdint>

namespace dos {

// The host file or directory a path names, links followed: two names of one
// file give equal ids, so a walk can tell where it has been already.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

}  // namespace dos
