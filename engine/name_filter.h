// Which names a walk of host folders leaves out: those the -g globs exclude
// and, inside a git work tree, those its ignore files exclude. The walk tells
// it each folder it enters and leaves, and asks it about each name it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ignore_rules.h"

namespace engine {

// The globs a run is given (-g), matched as the lines of an ignore file but
// with the opposite meaning: a path a glob matches is searched, one a "!glob"
// matches is not; with several, the last that matches decides. Once any glob
// without '!' is given, a file that none matches is not searched (a folder
// still is entered). "{a,b}" stands for each of its choices.
class NameGlobs {
public:
    NameGlobs() = default;
    explicit NameGlobs(const std::vector<std::string>& globs);

    // path relative to the folder the walk starts in.
    IgnoreVerdict verdict(std::string_view path, bool isFolder) const;
    bool empty() const { return globs_.empty() && !includes_; }

private:
    IgnoreList globs_;
    bool includes_ = false;  // some glob has no '!'
};

// A glob's "{a,b,...}" choices written out, each a glob of its own ("*.{c,h}"
// gives "*.c" and "*.h"); a glob without them, or whose braces do not close,
// as it is.
std::vector<std::string> globChoices(const std::string& glob);

class NameFilter {
public:
    // A walk begins in startFolder (an absolute host path): ignoreFiles says
    // whether the ignore files count. The folders above it count too, up to
    // the top of the git work tree it is in.
    void begin(const std::string& startFolder, bool ignoreFiles, NameGlobs globs);
    // Whether the walk searches name, a file or a folder of the folder it is
    // in: a glob that matches it decides, else the ignore files.
    bool admits(std::string_view name, bool isFolder) const;
    // What the globs alone say of it (none without globs, or when none matches).
    IgnoreVerdict globVerdict(std::string_view name, bool isFolder) const;
    // Whether the ignore files alone let it in (true when they do not count).
    bool ignoreFilesAdmit(std::string_view name, bool isFolder) const;
    // The walk enters the folder name of the folder it is in (one that admits()
    // let in), or goes back up out of it. A walk that holds the folder open
    // hands its descriptor (dirFd): its ignore files are read through it, at
    // any depth; otherwise by their paths.
    void enter(std::string_view name, int dirFd = -1);
    void leave();

private:
    // A folder the walk is in (or one above where it started), with the ignore
    // files that apply below it.
    struct Level {
        std::string hostDir;       // absolute, no '/' at its end but for the root
        bool inWorkTree = false;   // it or a folder above it holds .git
        bool workTreeTop = false;  // it holds .git
        IgnoreList dotIgnore;      // .ignore
        IgnoreList gitIgnore;      // .gitignore
        IgnoreList gitExclude;     // .git/info/exclude, at the top of a work tree
    };
    Level levelFor(std::string hostDir, bool parentInWorkTree, int dirFd = -1) const;
    // The answer of the ignore files of one kind, the deepest folder's first.
    template <class Pick>
    IgnoreVerdict deepest(const std::string& entry, bool isFolder, Pick pick) const;

    bool ignoreFiles_ = false;
    NameGlobs globs_;
    std::string startDir_;       // where the walk began
    std::vector<Level> levels_;  // from the top of the work tree (or the start) down
    IgnoreList userExcludes_;    // the user's global excludes file
};

// The filter of the walk going on (the DOS view's or the host walk): the walk
// begins it at its start folder and tells it each folder it enters and
// leaves. Until it is begun, and after it ends, it lets every name in.
void beginWalkFilter(const std::string& startFolder, bool ignoreFiles, const std::vector<std::string>& globs);
void endWalkFilter();
IgnoreVerdict walkGlobVerdict(std::string_view name, bool isFolder);
bool walkIgnoreFilesAdmit(std::string_view name, bool isFolder);
bool walkFilterAdmits(std::string_view name, bool isFolder);
void walkFilterEnter(std::string_view name, int dirFd = -1);
void walkFilterLeave();

}  // namespace engine
