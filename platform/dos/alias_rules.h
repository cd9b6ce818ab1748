// How a host name that cannot keep its own name is shortened to an alias: its
// stem and the numbered names made from it. Shared by the whole-directory
// naming and the update of a directory's names for one entry.
#pragma once

#include <string>
#include <string_view>

namespace dos::detail {

// What an alias is made from: the valid upper-cased characters before the last
// dot (at most 8, leading dots left out) and after it (at most 3).
struct AliasStem {
    std::string base;
    std::string ext;
};

AliasStem aliasStemOf(std::string_view hostName);

// The alias of stem with number n (from 1): BASE~N.EXT, the base cut so that
// name and number fit in eight characters.
std::string aliasCandidate(const AliasStem& stem, unsigned n);

}  // namespace dos::detail
