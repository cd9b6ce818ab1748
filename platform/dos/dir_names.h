// The DOS names of one host directory's entries, as the layer keeps them:
// the table the directory cache holds (host_dir.h) and the name rules bring
// up to date (name_table.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::detail {

struct DirNames {
    // The entries in no particular order (an entry the program made comes last).
    std::vector<std::string> host;  // host names (no "." or "..")
    std::vector<std::string> dos;   // the DOS name of each
    // The kind of each entry as the directory listing gave it (DT_REG, DT_DIR,
    // DT_LNK, ... or DT_UNKNOWN when the file system does not say). An entry's
    // kind cannot change while the directory is unchanged: it names the same
    // inode. A link's target can, so only DT_REG and DT_DIR may be trusted.
    std::vector<unsigned char> type;
    std::vector<std::uint32_t> dosOrder;   // the indexes in order of DOS name
    std::vector<std::uint32_t> hostOrder;  // and in byte order of host name
    // Where each entry came in the host's listing of the directory its names
    // were read from (dos::unlisted for one added since).
    std::vector<std::uint32_t> listedAt;

    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    // The index of the entry with this DOS name (upper case) or host name; none.
    std::size_t indexOfDos(std::string_view dosName) const;
    std::size_t indexOfHost(std::string_view hostName) const;
};

// The indexes of names, each one there once, in byte order of the names.
std::vector<std::uint32_t> byteOrder(const std::vector<std::string>& names);

}  // namespace dos::detail
