// DOS 8.3 names: which host names keep their own name, which get an alias,
// and how wildcard patterns match them.
#include "dos/names.h"

#include "alias_rules.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dos {

bool isDosNameChar(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool isValidDosName(std::string_view name)
{
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    auto allValid = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return isDosNameChar(static_cast<unsigned char>(c)); });
    };
    return allValid(base) && allValid(ext);
}

std::string upperDos(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

// The upper-cased DOS name characters of part, at most limit of them.
std::string validChars(std::string_view part, std::size_t limit)
{
    std::string out;
    for (char c : part) {
        if (out.size() == limit) break;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (isDosNameChar(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

}  // namespace

namespace detail {

// Leading dots do not count, the last dot starts the extension.
AliasStem aliasStemOf(std::string_view hostName)
{
    std::string_view name = hostName;
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    const std::size_t dot = name.rfind('.');
    AliasStem stem;
    stem.base = validChars(name.substr(0, dot), 8);
    if (dot != std::string_view::npos) stem.ext = validChars(name.substr(dot + 1), 3);
    return stem;
}

std::string aliasCandidate(const AliasStem& stem, unsigned n)
{
    char tail[16] = "~";
    const std::size_t tailSize =
        static_cast<std::size_t>(std::to_chars(tail + 1, tail + sizeof tail, n).ptr - tail);
    std::string candidate;
    candidate.reserve(8 + 1 + stem.ext.size());
    candidate.append(stem.base, 0, 8 - std::min<std::size_t>(tailSize, 8));
    candidate.append(tail, tailSize);
    if (!stem.ext.empty()) {
        candidate += '.';
        candidate += stem.ext;
    }
    return candidate;
}

}  // namespace detail

namespace {

// The alias of hostName: the lowest number its stem has free. nextNumber keeps, per
// stem, the number to try first: every lower one was found taken, and names once
// taken stay taken, so a folder of thousands of look-alike names costs no more than
// one probe each instead of one per name before it.
std::string makeAlias(const std::string& hostName, const std::unordered_set<std::string_view>& taken,
                      std::unordered_map<std::string, unsigned>& nextNumber)
{
    const detail::AliasStem stem = detail::aliasStemOf(hostName);
    unsigned& n = nextNumber[stem.base + "." + stem.ext];  // '.' is no name character: the key is unique
    for (n = std::max(n, 1u);; ++n) {
        std::string candidate = detail::aliasCandidate(stem, n);
        if (!taken.count(candidate)) return candidate;
    }
}

// The DOS names when every host name is a valid DOS name of its own and no two
// differ only in case, as in most directories: then there is nothing to work
// out. False otherwise.
bool ownNamesOnly(const std::vector<std::string>& hostNames, std::vector<std::string>& dos)
{
    dos.resize(hostNames.size());
    std::vector<std::string_view> names;
    names.reserve(hostNames.size());
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        const std::string& host = hostNames[i];
        if (host == "." || host == "..") {
            dos[i] = host;
            continue;
        }
        dos[i] = upperDos(host);
        if (!isValidDosName(dos[i])) return false;
        names.emplace_back(dos[i]);
    }
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

}  // namespace

std::vector<std::string> dosNamesFor(const std::vector<std::string>& hostNames)
{
    if (std::vector<std::string> own; ownNamesOnly(hostNames, own)) return own;
    std::vector<std::size_t> order(hostNames.size());
    std::iota(order.begin(), order.end(), 0);
    // A directory's names come sorted already.
    if (!std::is_sorted(hostNames.begin(), hostNames.end()))
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });

    // The names taken, as views of dos: its strings stay where they are, the
    // vector being made to its size at once.
    std::vector<std::string> dos(hostNames.size());
    std::unordered_set<std::string_view> taken(hostNames.size() * 2);
    // Own names first, so an alias never takes a name an entry could keep.
    for (std::size_t i : order) {
        const std::string& host = hostNames[i];
        if (host == "." || host == "..") {
            dos[i] = host;
            continue;
        }
        // A name longer than 8.3 is never one of its own: no upper-cased copy for it.
        if (host.size() > 12) continue;
        dos[i] = upperDos(host);
        if (!isValidDosName(dos[i]) || !taken.insert(dos[i]).second) dos[i].clear();
    }
    std::unordered_map<std::string, unsigned> nextNumber;
    for (std::size_t i : order) {
        if (!dos[i].empty()) continue;
        dos[i] = makeAlias(hostNames[i], taken, nextNumber);
        taken.insert(dos[i]);
    }
    return dos;
}

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One field: '*' matches the rest, '?' one character or the end, anything else itself.
bool matchField(std::string_view pattern, std::string_view field)
{
    std::size_t i = 0;
    for (char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (i < field.size()) ++i;
            continue;
        }
        if (i >= field.size() || upper(p) != upper(field[i])) return false;
        ++i;
    }
    return i == field.size();
}

void splitFields(std::string_view name, std::string_view& base, std::string_view& ext)
{
    std::size_t dot = name.find('.');
    base = name.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    std::size_t dot2 = ext.find('.');
    if (dot2 != std::string_view::npos) ext = ext.substr(0, dot2);
}

}  // namespace

bool matchDosPattern(std::string_view pattern, std::string_view dosName)
{
    if (dosName == "." || dosName == "..") {
        // DOS lists the two directory links for patterns that match everything.
        if (pattern == dosName) return true;
        return !pattern.empty() && pattern.find_first_not_of("*?.") == std::string_view::npos &&
               pattern.find('*') != std::string_view::npos;
    }
    std::string_view pBase, pExt, nBase, nExt;
    splitFields(pattern, pBase, pExt);
    splitFields(dosName, nBase, nExt);
    return matchField(pBase.substr(0, 8), nBase) && matchField(pExt.substr(0, 3), nExt);
}

bool mayMatchDosPattern(std::string_view pattern, std::string_view hostName)
{
    std::string_view pBase, pExt;
    splitFields(pattern, pBase, pExt);
    // Any extension at all, as a search of every file has it: no name to work out.
    if (!pExt.empty() && pExt[0] == '*') return true;
    return matchField(pExt.substr(0, 3), detail::aliasStemOf(hostName).ext);
}

bool hasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace dos
