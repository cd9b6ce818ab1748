#include "dir_names.h"

#include <algorithm>

namespace dos::detail {

std::size_t DirNames::indexOfDos(std::string_view dosName) const
{
    auto it = std::lower_bound(dosOrder.begin(), dosOrder.end(), dosName,
                               [&](std::uint32_t i, std::string_view n) { return dos[i] < n; });
    return it != dosOrder.end() && dos[*it] == dosName ? *it : none;
}

std::size_t DirNames::indexOfHost(std::string_view hostName) const
{
    auto it = std::lower_bound(hostOrder.begin(), hostOrder.end(), hostName,
                               [&](std::uint32_t i, std::string_view n) { return host[i] < n; });
    return it != hostOrder.end() && host[*it] == hostName ? *it : none;
}

// The order is sorted by the first eight bytes of each name, which tell most
// names apart, and by the whole names only where those are the same.
std::vector<std::uint32_t> byteOrder(const std::vector<std::string>& names)
{
    struct Key {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Key> keys(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        std::uint64_t prefix = 0;
        for (std::size_t k = 0; k < 8; ++k)
            prefix = prefix << 8 | (k < names[i].size() ? static_cast<unsigned char>(names[i][k]) : 0u);
        keys[i] = Key{prefix, i};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : names[a.index] < names[b.index];
    });
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
    return order;
}

}  // namespace dos::detail
