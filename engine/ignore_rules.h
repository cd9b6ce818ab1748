// The patterns of an ignore file (.gitignore, .ignore, .git/info/exclude, the
// user's excludes file), read as git reads them, and the answer of one file's
// patterns for a path below the folder it applies to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One pattern line.
struct IgnorePattern {
    std::string glob;         // without its '!', its anchoring '/' and its trailing '/'
    bool negated = false;     // "!glob": a path it matches is searched after all
    bool folderOnly = false;  // "glob/": matches folders only
    bool onName = false;      // no '/' in it: matches the name in any folder below
};

// What the patterns say of a path.
enum class IgnoreVerdict {
    none,     // no pattern matches it
    ignored,  // the last pattern that matches it excludes it
    kept,     // the last pattern that matches it is a negated one
};

// The patterns of one ignore file, in their order.
class IgnoreList {
public:
    IgnoreList() = default;
    // The patterns of text, an ignore file's contents: a line is one pattern
    // but a blank one, one that starts with '#', or one that is only "!".
    explicit IgnoreList(std::string_view text);

    // For path (relative to the folder the file applies to, '/' between
    // names, no '/' at either end) and whether it is a folder: the last
    // pattern that matches decides.
    IgnoreVerdict verdict(std::string_view path, bool isFolder) const;
    bool empty() const { return patterns_.empty(); }

private:
    std::vector<IgnorePattern> patterns_;
};

// One line of an ignore file as a pattern; false for a line that holds none.
bool parseIgnoreLine(std::string_view line, IgnorePattern& pattern);

// Who may have written an ignore file that is read.
enum class IgnoreFileOwner {
    anyone,  // a file of the tree searched: it is part of what is searched
    user,    // the user's own settings: only a file of the user (or root) that
             // no one else may write steers a run
};

// The patterns of the ignore file at hostPath; none when there is no such
// file or it cannot be read (as git takes it), or it is not the owner's.
IgnoreList readIgnoreFile(const std::string& hostPath, IgnoreFileOwner owner = IgnoreFileOwner::anyone);
// The same for the file name of the folder open as dirFd (AT_FDCWD: the
// working folder), so that a folder deeper than a path can name is read too.
IgnoreList readIgnoreFileAt(int dirFd, const char* name, IgnoreFileOwner owner = IgnoreFileOwner::anyone);

}  // namespace engine
