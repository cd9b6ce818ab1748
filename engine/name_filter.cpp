#include "engine/name_filter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/user_excludes.h"

namespace {

// The index of the ']' that closes the bracket expression at glob[open], or
// open itself when it does not close (the '[' is then a character of its own).
std::size_t bracketEnd(const std::string& glob, std::size_t open)
{
    std::size_t j = open + 1;
    if (j < glob.size() && (glob[j] == '!' || glob[j] == '^')) ++j;
    if (j < glob.size() && glob[j] == ']') ++j;
    while (j < glob.size() && glob[j] != ']') j += glob[j] == '\\' ? 2 : 1;
    return j < glob.size() ? j : open;
}

// Walks glob[from..to) past what a '\' quotes and past bracket expressions
// (they hold no braces), and calls visit(i, c, depth) at each '{', '}' and ','
// with the brace depth after it. Stops where visit returns true and gives
// that index; npos when it never does.
template <typename Visit>
std::size_t scanBraces(const std::string& glob, std::size_t from, std::size_t to, Visit visit)
{
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        const char c = glob[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            i = bracketEnd(glob, i);
        } else if (c == '{' || c == '}' || c == ',') {
            if (c == '{') ++depth;
            if (c == '}') --depth;
            if (visit(i, c, depth)) return i;
        }
    }
    return std::string::npos;
}

// The index of the '}' that closes the '{' at open, or npos.
std::size_t closingBrace(const std::string& glob, std::size_t open)
{
    return scanBraces(glob, open, glob.size(),
                      [](std::size_t, char c, int depth) { return c == '}' && depth == 0; });
}

// The choices between the braces of glob[open..close], split at the commas
// that stand at their own depth.
std::vector<std::string> choicesBetween(const std::string& glob, std::size_t open, std::size_t close)
{
    std::vector<std::string> choices;
    std::size_t start = open + 1;
    scanBraces(glob, open + 1, close, [&](std::size_t i, char c, int depth) {
        if (c == ',' && depth == 0) {
            choices.push_back(glob.substr(start, i - start));
            start = i + 1;
        }
        return false;
    });
    choices.push_back(glob.substr(start, close - start));
    return choices;
}

std::string parentOf(const std::string& dir)
{
    const std::size_t cut = dir.rfind('/');
    return cut == 0 || cut == std::string::npos ? std::string("/") : dir.substr(0, cut);
}

std::string childOf(const std::string& dir, std::string_view name)
{
    return (dir == "/" ? dir : dir + "/") + std::string(name);
}

// path below dir (which holds it), relative to dir.
std::string_view below(const std::string& path, const std::string& dir)
{
    return std::string_view(path).substr(dir == "/" ? 1 : dir.size() + 1);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether the folder open as dirFd holds an entry name.
bool holds(int dirFd, const char* name)
{
    struct stat st {};
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The git folder of the work tree whose top is dir: dir/.git, or the folder a
// ".git" file names ("gitdir: ..."); empty when there is none.
std::string gitDirOf(const std::string& dir)
{
    const std::string dotGit = childOf(dir, ".git");
    struct stat st {};
    if (::stat(dotGit.c_str(), &st) != 0) return std::string();
    if (S_ISDIR(st.st_mode)) return dotGit;
    // A linked work tree or a submodule: the file names the git folder.
    std::string text;
    if (FILE* f = std::fopen(dotGit.c_str(), "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, f)) text = line;
        std::fclose(f);
    }
    constexpr std::string_view tag = "gitdir: ";
    if (text.rfind(tag, 0) != 0) return std::string();
    text.erase(0, tag.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return std::string();
    return text[0] == '/' ? text : childOf(dir, text);
}

// The folder that holds info/exclude for the git folder gitDir: a linked work
// tree's is the main one's ("commondir").
std::string commonDirOf(const std::string& gitDir)
{
    std::string text;
    if (FILE* f = std::fopen((gitDir + "/commondir").c_str(), "r")) {
        char line[4096];
        if (std::fgets(line, sizeof line, f)) text = line;
        std::fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return gitDir;
    return text[0] == '/' ? text : gitDir + "/" + text;
}

}  // namespace

std::vector<std::string> engine::globChoices(const std::string& glob)
{
    std::size_t open = 0;
    for (; open < glob.size() && glob[open] != '{'; ++open) {
        if (glob[open] == '\\')
            ++open;
        else if (glob[open] == '[')
            open = bracketEnd(glob, open);
    }
    if (open >= glob.size()) return {glob};
    const std::size_t close = closingBrace(glob, open);
    if (close == std::string::npos) return {glob};
    std::vector<std::string> out;
    const std::string before = glob.substr(0, open), after = glob.substr(close + 1);
    for (const std::string& choice : choicesBetween(glob, open, close))
        for (const std::string& whole : globChoices(before + choice + after)) out.push_back(whole);
    return out;
}

engine::NameGlobs::NameGlobs(const std::vector<std::string>& globs)
{
    std::string lines;
    for (const std::string& glob : globs) {
        IgnorePattern pattern;
        for (const std::string& choice : globChoices(glob)) {
            if (!parseIgnoreLine(choice, pattern)) continue;
            if (!pattern.negated) includes_ = true;
            lines += choice + "\n";
        }
    }
    globs_ = IgnoreList(lines);
}

engine::IgnoreVerdict engine::NameGlobs::verdict(std::string_view path, bool isFolder) const
{
    // A glob that matches is one to search: the opposite of an ignore file's line.
    switch (globs_.verdict(path, isFolder)) {
    case IgnoreVerdict::ignored: return IgnoreVerdict::kept;
    case IgnoreVerdict::kept: return IgnoreVerdict::ignored;
    case IgnoreVerdict::none: break;
    }
    return includes_ && !isFolder ? IgnoreVerdict::ignored : IgnoreVerdict::none;
}

engine::NameFilter::Level engine::NameFilter::levelFor(std::string hostDir, bool parentInWorkTree,
                                                       int dirFd) const
{
    Level level;
    level.hostDir = std::move(hostDir);
    const auto read = [&](const char* name) {
        return dirFd >= 0 ? readIgnoreFileAt(dirFd, name) : readIgnoreFile(childOf(level.hostDir, name));
    };
    level.workTreeTop = dirFd >= 0 ? holds(dirFd, ".git") : exists(childOf(level.hostDir, ".git"));
    level.inWorkTree = parentInWorkTree || level.workTreeTop;
    level.dotIgnore = read(".ignore");
    // .gitignore counts only in a git work tree, as git itself sees it.
    if (level.inWorkTree) level.gitIgnore = read(".gitignore");
    if (level.workTreeTop) {
        if (const std::string gitDir = gitDirOf(level.hostDir); !gitDir.empty())
            level.gitExclude = readIgnoreFile(commonDirOf(gitDir) + "/info/exclude");
    }
    return level;
}

void engine::NameFilter::begin(const std::string& startFolder, bool ignoreFiles, NameGlobs globs)
{
    *this = NameFilter{};
    ignoreFiles_ = ignoreFiles;
    globs_ = std::move(globs);
    startDir_ = startFolder.size() > 1 && startFolder.back() == '/'
                    ? startFolder.substr(0, startFolder.size() - 1)
                    : startFolder;
    if (!ignoreFiles_) return;
    // The folders from the top of the work tree the start is in down to it:
    // their ignore files speak for the start folder's names too.
    std::vector<std::string> chain{startDir_};
    std::string top;
    for (std::string dir = startDir_;; dir = parentOf(dir)) {
        if (exists(childOf(dir, ".git"))) {
            top = dir;
            break;
        }
        if (dir == "/") break;
    }
    if (!top.empty())
        for (std::string dir = startDir_; dir != top;) chain.insert(chain.begin(), dir = parentOf(dir));
    bool inWorkTree = false;
    for (const std::string& dir : chain) {
        levels_.push_back(levelFor(dir, inWorkTree));
        inWorkTree = levels_.back().inWorkTree;
    }
    std::string gitDir;
    if (!top.empty()) gitDir = gitDirOf(top);
    if (const std::string path = userExcludesPath(gitDir); !path.empty())
        userExcludes_ = readIgnoreFile(path, IgnoreFileOwner::user);
}

template <class Pick>
engine::IgnoreVerdict engine::NameFilter::deepest(const std::string& entry, bool isFolder, Pick pick) const
{
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
        const IgnoreList& list = pick(*level);
        if (list.empty()) continue;
        if (const IgnoreVerdict v = list.verdict(below(entry, level->hostDir), isFolder);
            v != IgnoreVerdict::none)
            return v;
    }
    return IgnoreVerdict::none;
}

engine::IgnoreVerdict engine::NameFilter::globVerdict(std::string_view name, bool isFolder) const
{
    if (globs_.empty()) return IgnoreVerdict::none;
    const std::string folder = levels_.empty() ? startDir_ : levels_.back().hostDir;
    return globs_.verdict(below(childOf(folder, name), startDir_), isFolder);
}

bool engine::NameFilter::ignoreFilesAdmit(std::string_view name, bool isFolder) const
{
    if (!ignoreFiles_ || levels_.empty()) return true;
    const std::string entry = childOf(levels_.back().hostDir, name);
    // A .ignore outweighs a .gitignore wherever each is; then the work tree's
    // own excludes, then the user's.
    IgnoreVerdict v =
        deepest(entry, isFolder, [](const Level& l) -> const IgnoreList& { return l.dotIgnore; });
    if (v == IgnoreVerdict::none)
        v = deepest(entry, isFolder, [](const Level& l) -> const IgnoreList& { return l.gitIgnore; });
    if (v == IgnoreVerdict::none)
        v = deepest(entry, isFolder, [](const Level& l) -> const IgnoreList& { return l.gitExclude; });
    if (v == IgnoreVerdict::none && levels_.back().inWorkTree && !userExcludes_.empty()) {
        // Relative to the top of the work tree the name is in.
        auto top = levels_.rbegin();
        while (top != levels_.rend() && !top->workTreeTop) ++top;
        v = userExcludes_.verdict(
            below(entry, top == levels_.rend() ? levels_.front().hostDir : top->hostDir), isFolder);
    }
    return v != IgnoreVerdict::ignored;
}

bool engine::NameFilter::admits(std::string_view name, bool isFolder) const
{
    // The globs given for the run speak before any ignore file.
    if (const IgnoreVerdict v = globVerdict(name, isFolder); v != IgnoreVerdict::none)
        return v == IgnoreVerdict::kept;
    return ignoreFilesAdmit(name, isFolder);
}

void engine::NameFilter::enter(std::string_view name, int dirFd)
{
    if (!ignoreFiles_) {
        Level level;
        level.hostDir = childOf(levels_.empty() ? startDir_ : levels_.back().hostDir, name);
        levels_.push_back(std::move(level));
        return;
    }
    levels_.push_back(levelFor(childOf(levels_.back().hostDir, name), levels_.back().inWorkTree, dirFd));
}

void engine::NameFilter::leave()
{
    if (!levels_.empty()) levels_.pop_back();
}

namespace {

// The walk's filter; on while a walk that filters is going on.
struct WalkFilter {
    engine::NameFilter filter;
    bool on = false;
} walkFilter;

}  // namespace

void engine::beginWalkFilter(const std::string& startFolder, bool ignoreFiles,
                             const std::vector<std::string>& globs)
{
    walkFilter = WalkFilter{};
    if (!ignoreFiles && globs.empty()) return;
    walkFilter.filter.begin(startFolder, ignoreFiles, NameGlobs(globs));
    walkFilter.on = true;
}

void engine::endWalkFilter()
{
    walkFilter = WalkFilter{};
}

engine::IgnoreVerdict engine::walkGlobVerdict(std::string_view name, bool isFolder)
{
    return walkFilter.on ? walkFilter.filter.globVerdict(name, isFolder) : IgnoreVerdict::none;
}

bool engine::walkIgnoreFilesAdmit(std::string_view name, bool isFolder)
{
    return !walkFilter.on || walkFilter.filter.ignoreFilesAdmit(name, isFolder);
}

bool engine::walkFilterAdmits(std::string_view name, bool isFolder)
{
    return !walkFilter.on || walkFilter.filter.admits(name, isFolder);
}

void engine::walkFilterEnter(std::string_view name, int dirFd)
{
    if (walkFilter.on) walkFilter.filter.enter(name, dirFd);
}

void engine::walkFilterLeave()
{
    if (walkFilter.on) walkFilter.filter.leave();
}
