// One directory's DOS names brought up to date for one entry made or removed,
// with the result a fresh reading of the directory would give.
#pragma once

#include "dir_names.h"

#include <string>
#include <string_view>

namespace dos::detail {

// The names of an entry added to the directory (kind as a listing gives it) or
// removed from it. Most such changes name that one entry and leave every other
// DOS name as it was; one that would move another entry's name (a name of its
// own taken over, an alias number given up that a later alias would take) has
// the directory's DOS names worked out again from its host names.
void addName(DirNames& names, const std::string& hostName, unsigned char type);
void removeName(DirNames& names, std::string_view hostName);

// Every entry's DOS name worked out from the host names (and their order kept).
void nameAll(DirNames& names);

// Brings names read before to what a fresh reading gives, listed being its
// host names in byte order with their kinds (no DOS names yet), when at most
// limit entries were added or removed meanwhile: the names already given are
// not worked out again. False, names left as they were, when more differ.
bool updateTo(DirNames& names, const DirNames& listed, std::size_t limit);

}  // namespace dos::detail
