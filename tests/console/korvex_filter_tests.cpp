// Which files korvex -l -r names in a tree with ignore files and with -g
// globs: the files rg -l names in the same tree with the same globs.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "korvex_process.h"
#include "test_names.h"

namespace {

// Runs rg and korvex over the same sample tree with the same options and compares the sets of
// names they print. A row of the table adds files to the shared sources, and rg's output is the
// expected value, so no row states which files it expects. The two plain tests at the end run
// korvex alone, against sets written out in the code. Every listing goes through lines() before it
// is compared, which takes away the order and the folder in front.
struct FilterCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents; a '/' at the end: a folder
    std::vector<std::string> options;                        // given to both programs
    // Empty searches the whole tree. Otherwise rg is started inside this folder, while korvex gets
    // it as its PATH.
    std::string start = "";                                  // the folder searched, below the tree
};

// A tree whose every file but the ignore files holds the word, searched by both.
const std::vector<std::pair<std::string, std::string>> sources = {
    {"a.c", "word\n"},         {"b.h", "word\n"},
    {"notes.log", "word\n"},   {"keep.log", "word\n"},
    {"src/x.c", "word\n"},     {"src/y.h", "word\n"},
    {"src/gen/z.c", "word\n"}, {"src/keep/k.c", "word\n"},
    {"build/out.c", "word\n"}, {"build/deep/o.c", "word\n"},
    {"docs/r.md", "word\n"},   {"docs/build/p.c", "word\n"},
    {"Makefile", "word\n"},
};

// A set, because the two programs may walk the tree in different orders. With cut "/t/" the line
// "/t/src/x.c" becomes "src/x.c"; an empty cut takes nothing away.
std::set<std::string> lines(const std::string& text, const std::string& cut)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(cut, 0) == 0) line.erase(0, cut.size());
        if (line.rfind("./", 0) == 0) line.erase(0, 2);
        if (!line.empty()) out.insert(line);
    }
    return out;
}

// Keeps the shell from expanding globs such as *.c. A quote inside closes the string, is escaped
// and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string rgNames(const SampleTree& tree, const FilterCase& c)
{
    std::string command = "cd " + quoted(tree.host(c.start)) +
                          " && HOME=/nonexistent XDG_CONFIG_HOME=" + quoted(tree.configHome()) +
                          " rg --no-config -l";
    for (const std::string& o : c.options) command += " " + quoted(o);
    command += " word";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class KorvexFiltersAsRg : public ::testing::TestWithParam<FilterCase> {};

TEST_P(KorvexFiltersAsRg, NamesTheFilesRgNames)
{
    const SampleTree tree;
    for (const auto& [name, text] : sources) tree.write(name, text);
    for (const auto& [name, text] : GetParam().files) {
        // An empty .git folder is enough to make the tree a work tree for rg. mkdir makes one
        // level only, so the parent must be there already.
        if (name.back() == '/')
            ::mkdir(tree.host(name).c_str(), 0755);
        else
            tree.write(name, text);
    }
    // Checked before rgNames, since a missing rg would give empty output, which reads as "no file
    // matches".
    ASSERT_EQ(std::system("rg --version >/dev/null 2>&1"), 0) << "rg is needed for this test";
    const std::string rg = rgNames(tree, GetParam());

    std::vector<std::string> args = {"-l", "-r"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const std::string folder = GetParam().start.empty() ? tree.root() : tree.host(GetParam().start);
    args.push_back(folder);
    args.push_back("word");
    const KorvexRun run = tree.run(args);
    // rg's output also gives the status: 1 where it names nothing, as with the glob src, which
    // matches no file's own path.
    EXPECT_EQ(run.status, rg.empty() ? 1 : 0) << run.err;
    EXPECT_EQ(lines(run.out, folder + "/"), lines(rg, "")) << "korvex (left) and rg (right)";
}

// The deeper file outweighs the upper one: !gen brings src/gen/z.c back although the top file
// ignores src/gen, and *.h hides src/y.h but not b.h. build/ has no slash in front or middle, so
// it hides docs/build too.
const std::vector<std::pair<std::string, std::string>> gitTree = {
    {".git/", ""},
    {".gitignore", "build/\n*.log\n!keep.log\nsrc/gen\n"},
    {"src/.gitignore", "!gen\n*.h\n"},
};

const FilterCase filterCases[] = {
    {"ignore files in a work tree", gitTree, {}},
    {"no ignore", gitTree, {"--no-ignore"}},
    {"a start below the top", gitTree, {}, "src"},
    {"gitignore outside a work tree counts for nothing", {{".gitignore", "*.c\n"}}, {}},
    {"dot ignore outside a work tree", {{".ignore", "*.c\n!src/keep/*\n"}}, {}},
    {"dot ignore outweighs gitignore", {{".git/", ""}, {".gitignore", "*.h\n"}, {".ignore", "!b.h\n"}}, {}},
    {"a glob on names", {}, {"-g", "*.c"}},
    {"globs with braces", {}, {"-g", "*.{c,h}"}},
    {"an excluding glob", {}, {"-g", "!*.c"}},
    {"an excluded folder is not entered", {}, {"-g", "!build"}},
    {"an anchored glob", {}, {"-g", "/build/**"}},
    {"the last matching glob decides", {}, {"-g", "*.c", "-g", "!src/**", "-g", "src/keep/*.c"}},
    {"double star across folders", {}, {"--glob=**/build/*.c"}},
    {"a folder only glob", {}, {"-g", "!docs/", "-g", "!Makefile/"}},
    {"a glob naming a folder keeps none of its files", {}, {"-g", "src"}},
    {"a glob in a middle folder", {}, {"-g", "src/*"}},
    {"globs and ignore files below the top", gitTree, {"-g", "!keep/**"}, "src"},
    {"a glob names a dot file", {{".env", "word\n"}, {".hd/f", "word\n"}}, {"-g", ".env"}},
    {"a glob for every name takes dot names too", {{".env", "word\n"}, {".hd/f", "word\n"}}, {"-g", "*"}},
    {"globs outweigh the ignore files", gitTree, {"-g", "*.log", "-g", "build/*.c"}},
};

INSTANTIATE_TEST_SUITE_P(Table, KorvexFiltersAsRg, ::testing::ValuesIn(filterCases), testnames::ByWhat{});

// The DOS view keeps the old program's walk: its files are searched whatever
// an ignore file says.
TEST(KorvexFilters, ADosPathRunHeedsNoIgnoreFile)
{
    const SampleTree tree;
    // Makes the tree a work tree; without it the .gitignore would count for nothing anyway and the
    // test would show nothing.
    tree.write(".git/config", "");
    tree.write(".gitignore", "*.c\n");
    tree.write("a.c", "word\n");
    tree.write("b.txt", "word\n");
    const KorvexRun run = tree.run({"-l", "-r", "C:\\*.*", "word"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out, tree.root() + "/"), (std::set<std::string>{"a.c", "b.txt"}));
}

// A run over several paths takes each with the ignore files around it.
TEST(KorvexFilters, EachPathOfARunHeedsItsOwnIgnoreFiles)
{
    const SampleTree tree;
    ::mkdir(tree.host("a").c_str(), 0755);
    ::mkdir(tree.host("a/.git").c_str(), 0755);
    tree.write("a/.gitignore", "*.c\n");
    tree.write("a/x.c", "word\n");
    tree.write("a/y.h", "word\n");
    tree.write("b/x.c", "word\n");
    tree.write("b/.gitignore", "*.c\n");  // no work tree around it: no rule
    // In either order: nothing of one path's rules stays for the next.
    for (const auto& [first, second] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
        // With -e holding the search string, both remaining arguments are PATHs.
        const KorvexRun run = tree.run({"-l", "-r", "-e", "word", tree.host(first), tree.host(second)});
        EXPECT_EQ(run.status, 0) << run.err;
        // The set is the same in both orders. Were the rule of a still in force for b, b/x.c would
        // be absent when a comes first.
        EXPECT_EQ(lines(run.out, tree.root() + "/"), (std::set<std::string>{"a/y.h", "b/x.c"})) << first;
    }
}

}  // namespace
