// What a search handed out last, for the units of the layer that open it.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos {
struct ffblk;
}

namespace dos::detail {

// The identity of the directory blk's search read its names from; false when
// blk holds no search.
bool searchedDir(const ffblk* blk, dev_t& dev, ino_t& ino);

// The entry blk's search handed out last, as the search saw its directory: its
// host name relative to that directory, held open in atFd, and its kind as
// listed (DT_REG, DT_DIR, ...; DT_UNKNOWN when the listing did not say). False
// when blk holds no search or no entry yet, or when the directory searched is
// gone from its place.
bool foundEntry(const ffblk* blk, int& atFd, std::string& hostName, unsigned char& type);

}  // namespace dos::detail
