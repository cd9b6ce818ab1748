// A temporary folder tree for the name filter's tests, with HOME and
// XDG_CONFIG_HOME pointed into it so that no setting of the user's counts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/name_filter.h"

class FilterTree {
public:
    FilterTree();
    ~FilterTree();
    FilterTree(const FilterTree&) = delete;
    FilterTree& operator=(const FilterTree&) = delete;

    // The tree's folder, and the home folder beside it ("~/" in names below).
    const std::string& root() const { return root_; }
    const std::string& home() const { return home_; }
    // Writes text to name: a path in the tree, or one in the home folder
    // when it starts with "~/"; a name ending in '/' is a folder.
    void write(const std::string& name, const std::string& text = "x\n") const;
    // Runs a shell command in the tree's folder; its standard output.
    std::string shell(const std::string& command) const;

    // Every file and folder below start (a path in the tree, "" for its root),
    // relative to the tree, folders ending in '/', with whether the walk the
    // filter guides would search it: a name in a folder it leaves out is not
    // searched either. The .git folder is no part of the answer.
    std::map<std::string, bool> searched(const std::string& start, bool ignoreFiles,
                                         const std::vector<std::string>& globs = {}) const;

private:
    std::string base_, root_, home_;
    std::string savedHome_, savedXdg_;
    bool hadHome_ = false, hadXdg_ = false;
};
