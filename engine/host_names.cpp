// What a host run searches, and which of the names its walk finds it takes.
#include "engine/host_names.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/name_filter.h"
#include "engine/run_state.h"

namespace {

engine::HostSearch search;

bool dotNamed(std::string_view name)
{
    return !name.empty() && name[0] == '.';
}

bool matchesPattern(std::string_view name, int flags)
{
    const std::string n(name);
    return std::any_of(search.patterns.begin(), search.patterns.end(), [&n, flags](const std::string& p) {
        return ::fnmatch(p.c_str(), n.c_str(), flags) == 0;
    });
}

}  // namespace

bool engine::withinDepth(int depth)
{
    const long most = options().maxDepth;
    return most < 0 || depth <= most;
}

void engine::setHostSearch(HostSearch s)
{
    search = std::move(s);
}

const engine::HostSearch& engine::hostSearch()
{
    return search;
}

std::vector<std::string> engine::namePatterns(const std::string& typed)
{
    std::vector<std::string> patterns;
    std::string pattern;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        if (typed[at] == '\\' && at + 1 < typed.size()) {
            pattern += typed.substr(at++, 2);  // an escaped letter, ';' too, stays in its glob
        } else if (typed[at] == ';') {
            if (!pattern.empty()) patterns.push_back(pattern);
            pattern.clear();
        } else {
            pattern += typed[at];
        }
    }
    if (!pattern.empty()) patterns.push_back(pattern);
    if (patterns.empty()) patterns.emplace_back("*");
    return patterns;
}

bool engine::admitted(const FoundName& found)
{
    if (!withinDepth(found.folder ? found.depth + 1 : found.depth)) return false;
    // A -g glob that matches the name decides before the rule on dot-names and
    // the ignore files, as rg's globs do: "-g '.env'" searches that file.
    const IgnoreVerdict byGlob = walkGlobVerdict(found.name, found.folder);
    if (byGlob == IgnoreVerdict::ignored) return false;
    const bool named = byGlob == IgnoreVerdict::kept;
    const bool anyDotName = options().hidden || named;
    if (found.folder)
        return (!dotNamed(found.name) || anyDotName) && (named || walkIgnoreFilesAdmit(found.name, true));
    // Without FNM_PERIOD a leading dot is a letter as any other; with it only a
    // pattern that begins with a dot names a dot-file, as in the shell.
    return matchesPattern(found.name, anyDotName ? 0 : FNM_PERIOD) &&
           (named || walkIgnoreFilesAdmit(found.name, false));
}

std::string engine::hostReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT: return "no such folder";
    case ENOTDIR: return "not a folder";
    case ELOOP: return "too many levels of links";
    case ENAMETOOLONG: return "name too long";
    case EMFILE:
    case ENFILE: return "too many open files";
    case ENOMEM: return "out of memory";
    case EIO: return "input/output error";
    case ESTALE: return "it was moved or replaced while searched";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z'))
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return text;
    }
    }
}
