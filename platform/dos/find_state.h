// What a search handed out last, for the units of the layer that open it.
#pragma once

#include "dos/find.h"

#include <string>

namespace dos::detail {

// Where the entry blk's search handed out last is, as the search saw its
// directory: path relative to the open directory atFd, its host name, and its
// kind as listed (DT_REG, DT_DIR, ...; DT_UNKNOWN when the listing did not
// say). False when blk holds no search or no entry yet, or when the directory
// searched is gone from its place.
bool foundEntry(const ffblk* blk, int& atFd, std::string& path, std::string& hostName, unsigned char& type);

}  // namespace dos::detail
