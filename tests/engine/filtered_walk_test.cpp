// The walk with its name filter: what the ignore files and the globs leave
// out is neither listed nor opened, nor changed by a rewriting run, and a
// folder left out is not entered.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

class FilteredWalk : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeDir(".git");
        writeFile(".gitignore", "build/\n*.log\n");
        writeFile("a.txt", "x\n");
        writeFile("b.log", "x\n");
        writeFile("build/c.txt", "x\n");
        writeFile("build/d/e.txt", "x\n");
        writeFile("src/f.txt", "x\n");
        engine::runRequest().options.recurse = 1;
        engine::runRequest().options.names = 1;
    }

    // A names-only run over the tree as a host path; the files it names, by their paths below the root.
    std::vector<std::string> namedInHostRun(bool noIgnore, const std::vector<std::string>& globs = {})
    {
        engine::runRequest().params.longpath = shown("");
        engine::runRequest().options.noignore = noIgnore;
        engine::runRequest().params.globs = globs;
        run("*.*", "x");
        return named();
    }

    std::vector<std::string> named() const
    {
        std::vector<std::string> names;
        for (const char* file : {"a.txt", "b.log", "build/c.txt", "build/d/e.txt", "src/f.txt"})
            if (listed(shown(file))) names.push_back(file);
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(FilteredWalk, AHostRunLeavesOutWhatTheIgnoreFilesExcludeWithoutOpeningIt)
{
    EXPECT_EQ(namedInHostRun(false), (Names{"a.txt", "src/f.txt"}));
    // Not even tried: the files examined are those named.
    EXPECT_EQ(outputLines().back(), "2 file(s) examined. 2 contained the search string.");
    EXPECT_TRUE(ui.errors.empty());

    EXPECT_EQ(namedInHostRun(true), (Names{"a.txt", "b.log", "build/c.txt", "build/d/e.txt", "src/f.txt"}));
    EXPECT_EQ(outputLines().back(), "5 file(s) examined. 5 contained the search string.");
}

TEST_F(FilteredWalk, GlobsKeepToThePathsTheyMatchAndAnExcludedFolderIsNotEntered)
{
    EXPECT_EQ(namedInHostRun(true, {"!build"}), (Names{"a.txt", "b.log", "src/f.txt"}));
    EXPECT_EQ(outputLines().back(), "3 file(s) examined. 3 contained the search string.");
    EXPECT_EQ(namedInHostRun(true, {"*.txt", "!src/*"}), (Names{"a.txt", "build/c.txt", "build/d/e.txt"}));
    // A glob outweighs the ignore files.
    EXPECT_EQ(namedInHostRun(false, {"*.log"}), (Names{"b.log"}));
}

TEST_F(FilteredWalk, ARewritingRunLeavesAnIgnoredFileAsItIs)
{
    engine::runRequest().options.names = 0;
    engine::runRequest().options.y = 1;
    engine::runRequest().params.longpath = shown("");
    run("*.*", "x", "y");
    EXPECT_EQ(readFile("a.txt"), "y\n");
    EXPECT_EQ(readFile("src/f.txt"), "y\n");
    EXPECT_EQ(readFile("b.log"), "x\n");
    EXPECT_EQ(readFile("build/c.txt"), "x\n");
    EXPECT_EQ(readFile("build/d/e.txt"), "x\n");
}

TEST_F(FilteredWalk, ADosPathRunReadsNoIgnoreFile)
{
    engine::runRequest().params.longpath.clear();
    run("C:\\*.*", "x");
    EXPECT_EQ(named(), (Names{"a.txt", "b.log", "build/c.txt", "build/d/e.txt", "src/f.txt"}));
}

}  // namespace
