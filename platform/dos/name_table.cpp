// The DOS names of one entry made or removed, worked out from the names the
// directory already has. The rules are those of dosNamesFor: names of their own
// first (the first host name in byte order wins), then aliases in byte order of
// the host names, each taking its stem's lowest free number. A name taken stays
// taken while the others are given, so a change that no other entry would have
// chosen differently leaves every other name alone; whatever could move one is
// worked out for the whole directory.
#include "name_table.h"

#include "alias_rules.h"
#include "dos/listing.h"
#include "dos/names.h"

#include <algorithm>

namespace dos::detail {

namespace {

bool ownName(const DirNames& names, std::size_t i)
{
    return names.dos[i] == upperDos(names.host[i]);
}

// The name a new host entry gets without moving anyone else's; "" when there
// is none: it would take a name from an entry, or a number a later alias holds.
std::string freeNameFor(const DirNames& names, const std::string& hostName)
{
    const std::string upper = upperDos(hostName);
    if (isValidDosName(upper)) {
        const std::size_t holder = names.indexOfDos(upper);
        // Nobody has it, so no alias passed over it: it is the entry's own.
        if (holder == DirNames::none) return upper;
        // An earlier name of its own keeps it; anything else would lose it.
        if (!ownName(names, holder) || names.host[holder] > hostName) return {};
    }
    const AliasStem stem = aliasStemOf(hostName);
    for (unsigned n = 1;; ++n) {
        std::string candidate = aliasCandidate(stem, n);
        const std::size_t holder = names.indexOfDos(candidate);
        if (holder == DirNames::none) return candidate;
        // Own names and the aliases of earlier host names were given first.
        if (!ownName(names, holder) && names.host[holder] > hostName) return {};
    }
}

// The number of an alias (the digits after its last '~' before the extension),
// 0 when name has not the shape of one.
unsigned aliasNumber(std::string_view name)
{
    name = name.substr(0, name.find('.'));
    const std::size_t tilde = name.rfind('~');
    if (tilde == std::string_view::npos || tilde + 1 == name.size()) return 0;
    unsigned n = 0;
    for (char c : name.substr(tilde + 1)) {
        if (c < '0' || c > '9' || n > 99999999) return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

// Whether giving up the name of entry i leaves every other entry's name as it is.
bool othersKeepTheirNames(const DirNames& names, std::size_t i)
{
    const std::string& freed = names.dos[i];
    const unsigned freedNumber = aliasNumber(freed);
    if (ownName(names, i)) {
        // An alias-shaped name of its own may be a lower number some alias waits for.
        if (freedNumber != 0) return false;
        // A host name differing only in case waits for it with an alias of the
        // same stem; the stem's aliases end at its first free number.
        const AliasStem stem = aliasStemOf(freed);
        for (unsigned n = 1;; ++n) {
            const std::size_t holder = names.indexOfDos(aliasCandidate(stem, n));
            if (holder == DirNames::none) return true;
            if (holder != i && upperDos(names.host[holder]) == freed) return false;
        }
    }
    // An alias: a later host name's alias whose stem has the freed name as a lower
    // number would take it. Earlier ones chose while it was still free.
    for (std::size_t j = 0; j < names.host.size(); ++j) {
        if (names.host[j] <= names.host[i] || ownName(names, j) || aliasNumber(names.dos[j]) <= freedNumber)
            continue;
        if (aliasCandidate(aliasStemOf(names.host[j]), freedNumber) == freed) return false;
    }
    return true;
}

// Where entry i (or a new one named so) belongs in order, by key.
std::vector<std::uint32_t>::iterator placeIn(std::vector<std::uint32_t>& order,
                                             const std::vector<std::string>& key, const std::string& name)
{
    return std::lower_bound(order.begin(), order.end(), name,
                            [&](std::uint32_t k, const std::string& n) { return key[k] < n; });
}

// Entry from takes index to in order (keyed by key), the entry at to gone.
void moveIndex(std::vector<std::uint32_t>& order, const std::vector<std::string>& key, std::uint32_t from,
               std::uint32_t to)
{
    *placeIn(order, key, key[from]) = to;
}

}  // namespace

void nameAll(DirNames& names)
{
    // Names not read from a listing have no place in one.
    names.listedAt.resize(names.host.size(), unlisted);
    names.dos = dosNamesFor(names.host);
    names.dosOrder = byteOrder(names.dos);
}

void addName(DirNames& names, const std::string& hostName, unsigned char type)
{
    if (const std::size_t i = names.indexOfHost(hostName); i != DirNames::none) {
        names.type[i] = type;
        return;
    }
    std::string dosName = freeNameFor(names, hostName);
    const auto i = static_cast<std::uint32_t>(names.host.size());
    names.hostOrder.insert(placeIn(names.hostOrder, names.host, hostName), i);
    names.host.push_back(hostName);
    names.type.push_back(type);
    names.listedAt.push_back(unlisted);
    if (dosName.empty()) {
        names.dos.emplace_back();
        nameAll(names);
        return;
    }
    names.dosOrder.insert(placeIn(names.dosOrder, names.dos, dosName), i);
    names.dos.push_back(std::move(dosName));
}

void removeName(DirNames& names, std::string_view hostName)
{
    const std::size_t i = names.indexOfHost(hostName);
    if (i == DirNames::none) return;
    const bool alone = othersKeepTheirNames(names, i);
    names.hostOrder.erase(placeIn(names.hostOrder, names.host, names.host[i]));
    names.dosOrder.erase(placeIn(names.dosOrder, names.dos, names.dos[i]));
    // The last entry takes the place of the one removed.
    const auto last = static_cast<std::uint32_t>(names.host.size() - 1);
    if (i != last) {
        moveIndex(names.hostOrder, names.host, last, static_cast<std::uint32_t>(i));
        moveIndex(names.dosOrder, names.dos, last, static_cast<std::uint32_t>(i));
        names.host[i] = std::move(names.host[last]);
        names.dos[i] = std::move(names.dos[last]);
        names.type[i] = names.type[last];
        names.listedAt[i] = names.listedAt[last];
    }
    names.host.pop_back();
    names.dos.pop_back();
    names.type.pop_back();
    names.listedAt.pop_back();
    if (!alone) nameAll(names);
}

bool updateTo(DirNames& names, const DirNames& listed, std::size_t limit)
{
    std::vector<std::string> gone;
    std::vector<std::size_t> come;  // in listed
    std::vector<std::pair<std::uint32_t, unsigned char>> retyped;
    auto old = names.hostOrder.begin();
    std::size_t k = 0;
    while (old != names.hostOrder.end() || k < listed.host.size()) {
        if (k == listed.host.size() || (old != names.hostOrder.end() && names.host[*old] < listed.host[k])) {
            gone.push_back(names.host[*old++]);
        } else if (old == names.hostOrder.end() || listed.host[k] < names.host[*old]) {
            come.push_back(k++);
        } else {
            // The same name listed with another kind: another entry took its place.
            if (names.type[*old] != listed.type[k]) retyped.emplace_back(*old, listed.type[k]);
            ++old;
            ++k;
        }
        if (gone.size() + come.size() > limit) return false;
    }
    for (const auto& [i, type] : retyped) names.type[i] = type;
    for (const std::string& name : gone) removeName(names, name);
    for (std::size_t i : come) addName(names, listed.host[i], listed.type[i]);
    return true;
}

}  // namespace dos::detail
