#include "engine/ignore_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/path_glob.h"

namespace {

// Trailing blanks are no part of a pattern unless quoted with '\'; tabs are.
std::string_view withoutTrailingBlanks(std::string_view line)
{
    std::size_t keep = 0;  // the length up to the last character that is not an unquoted blank
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') continue;
        if (line[i] == '\\') {
            // A '\' at the very end quotes nothing; git then keeps the line as it is.
            if (++i == line.size()) return line;
        }
        keep = i + 1;
    }
    return line.substr(0, keep);
}

// Whether a pattern with a '/' matches path. As git does, the part of the
// glob before its first wildcard is compared as it is and the glob matched
// from there on: a "**" right after that part then counts as the start of
// the glob ("x**/y" matches "x/c/y").
bool pathMatches(const std::string& glob, std::string_view path)
{
    const std::size_t literal = glob.find_first_of("*?[\\");
    if (literal == std::string::npos) return path == glob;
    if (path.substr(0, literal) != std::string_view(glob).substr(0, literal)) return false;
    return engine::globMatches(std::string_view(glob).substr(literal), path.substr(literal));
}

}  // namespace

bool engine::parseIgnoreLine(std::string_view line, IgnorePattern& pattern)
{
    if (line.empty() || line[0] == '#') return false;
    line = withoutTrailingBlanks(line);
    if (line.empty()) return false;
    pattern = IgnorePattern{};
    if (line[0] == '!') {
        pattern.negated = true;
        line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
        pattern.folderOnly = true;
        line.remove_suffix(1);
    }
    pattern.onName = line.find('/') == std::string_view::npos;
    // A leading '/' only anchors: the glob is matched from the folder's start anyway.
    if (!pattern.onName && line[0] == '/') line.remove_prefix(1);
    if (line.empty()) return false;
    pattern.glob = std::string(line);
    return true;
}

engine::IgnoreList::IgnoreList(std::string_view text)
{
    // A byte order mark before the first line is no part of it.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        IgnorePattern pattern;
        if (parseIgnoreLine(line, pattern)) patterns_.push_back(std::move(pattern));
    }
}

engine::IgnoreVerdict engine::IgnoreList::verdict(std::string_view path, bool isFolder) const
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (auto p = patterns_.rbegin(); p != patterns_.rend(); ++p) {
        if (p->folderOnly && !isFolder) continue;
        const bool matches =
            p->onName ? globMatches(p->glob, name, GlobScope::name) : pathMatches(p->glob, path);
        if (matches) return p->negated ? IgnoreVerdict::kept : IgnoreVerdict::ignored;
    }
    return IgnoreVerdict::none;
}

namespace {

bool ownedByUser(const struct stat& st)
{
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

engine::IgnoreList engine::readIgnoreFile(const std::string& hostPath, IgnoreFileOwner owner)
{
    return readIgnoreFileAt(AT_FDCWD, hostPath.c_str(), owner);
}

engine::IgnoreList engine::readIgnoreFileAt(int dirFd, const char* name, IgnoreFileOwner owner)
{
    // Only a regular file is read: a FIFO or a device named .gitignore is not
    // waited on.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return IgnoreList();
    struct stat st {};
    std::string text;
    // No list of patterns is that long: a file that is, is no ignore file.
    constexpr std::size_t longest = std::size_t{64} << 20;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= longest &&
        (owner == IgnoreFileOwner::anyone || ownedByUser(st))) {
        char buf[8192];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= longest)
            text.append(buf, static_cast<std::size_t>(n));
        // Part of a list is not the list: a read that failed or a file that grew past it gives none.
        if (n < 0 || text.size() > longest) text.clear();
    }
    ::close(fd);
    return IgnoreList(text);
}
