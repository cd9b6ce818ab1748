// The ignore files as git reads them: each case's tree is walked through the
// name filter, and every path's answer is compared with git's own
// (git check-ignore, which knows nothing of the index with --no-index).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "filter_tree.h"
#include "test_names.h"

namespace {

// A row of the table below. It carries no expected result: the test writes the files, walks the
// tree and lets git judge, so a new row needs a tree and nothing more.
struct IgnoreCase {
    const char* what;
    // Files to write, name and contents: ignore files and the tree's other
    // files; "~/" names one in the home folder, a '/' at the end a folder.
    std::vector<std::pair<std::string, std::string>> files;
    // Defaulted so that a row may leave it out and start at the top; one row sets it, to "sub", to
    // see rules from folders above the start applied.
    std::string start = "";  // the folder the walk starts in
};

// git's answer for each path below start: whether it is searched (not ignored).
std::map<std::string, bool> gitAnswers(const FilterTree& tree, const std::map<std::string, bool>& paths)
{
    // The names asked about, with a NUL after each as -z wants them. The '\0' is appended as a
    // char; as a string literal it would add nothing.
    std::string list;
    for (const auto& entry : paths) {
        std::string path = entry.first;
        // A folder's key ends in '/', which is cut off here and again when the answers are matched
        // up, so both sides spell the path alike.
        if (path.back() == '/') path.pop_back();
        list += path + '\0';
    }
    tree.write(".git/paths-asked", list);
    // The list goes in by standard input because an argument cannot hold a NUL. -v prints the
    // deciding pattern, negated ones too, and -n adds the paths that no pattern matched, so that
    // an answer comes back for those as well.
    const std::string out = tree.shell("git check-ignore --no-index -v -n -z --stdin < .git/paths-asked");
    // Four fields for each path: source, line, pattern, path.
    std::vector<std::string> fields;
    // Empty fields must be kept, since their count places the others. A matched path gives
    // ".gitignore", "1", "*.o", "a.o"; an unmatched one gives "", "", "", "b.c". The NUL after the
    // last field puts at on out.size(), which ends the loop without an extra field.
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\0', at);
        fields.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    std::map<std::string, bool> answers;
    // Takes whole records: with 8 fields i is 0 and 4, and stops at 8. An incomplete record at the
    // end is dropped, and its path then shows up as a missing answer in the test's size check.
    for (std::size_t i = 0; i + 3 < fields.size(); i += 4) {
        const std::string& pattern = fields[i + 2];
        // No pattern means nothing matched, and a leading '!' means the deciding line brought the
        // path back; both count as searched. A pattern for a name that itself begins with '!' is
        // printed with its backslash, "\!bang", and so still counts as ignored.
        const bool ignored = !pattern.empty() && pattern[0] != '!';
        for (const auto& entry : paths) {
            std::string path = entry.first;
            if (path.back() == '/') path.pop_back();
            // Stored under the walk's own key, slash included, so the caller can look up both maps
            // with the same path.
            if (path == fields[i + 3]) answers[entry.first] = !ignored;
        }
    }
    return answers;
}

// Holds no state: the tree is made in the test body, so the rows share no files.
class IgnoreRulesAsGit : public ::testing::TestWithParam<IgnoreCase> {};

TEST_P(IgnoreRulesAsGit, EveryPathIsSearchedExactlyWhenGitDoesNotIgnoreIt)
{
    const FilterTree tree;
    // The "ok" is printed when git init succeeds, and -q keeps other output out of the comparison.
    // Without git the test fails here instead of being skipped.
    ASSERT_EQ(tree.shell("git init -q . && echo ok"), "ok\n") << "git is needed for these tests";
    // Comes after git init, so that a row's own .git/config or .git/info/exclude is the one in
    // place for both the walk and git.
    for (const auto& [name, text] : GetParam().files) tree.write(name, text);
    const std::map<std::string, bool> ours = tree.searched(GetParam().start, true);
    // An empty walk would leave the loop below nothing to compare, and the test would pass without
    // checking anything.
    ASSERT_FALSE(ours.empty());
    const std::map<std::string, bool> git = gitAnswers(tree, ours);
    // The keys of git's answers are taken from ours, so equal sizes mean equal keys, and at()
    // below cannot throw.
    ASSERT_EQ(git.size(), ours.size()) << "git did not answer for every path";
    for (const auto& [path, searched] : ours)
        EXPECT_EQ(searched, git.at(path))
            << path << (searched ? " searched" : " left out") << ", git says otherwise";
}

const IgnoreCase ignoreCases[] = {
    {"names in any folder",
     {{".gitignore", "*.o\ntmp\n"},
      {"a.o", ""},
      {"src/b.o", ""},
      {"tmp/x", ""},
      {"src/tmp/y", ""},
      {"src/tmpx", ""},
      {"src/c.c", ""}}},
    {"negation",
     {{".gitignore", "*.log\n!important.log\n"},
      {"a.log", ""},
      {"important.log", ""},
      {"sub/important.log", ""},
      {"sub/b.log", ""}}},
    {"the last matching line decides",
     {{".gitignore", "!a.txt\n*.txt\n!b.txt\n"}, {"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}}},
    {"anchored by a leading slash",
     {{".gitignore", "/top.txt\n/build\n"},
      {"top.txt", ""},
      {"sub/top.txt", ""},
      {"build/x", ""},
      {"sub/build/y", ""}}},
    {"anchored by a middle slash",
     {{".gitignore", "doc/*.txt\n"}, {"doc/a.txt", ""}, {"doc/sub/b.txt", ""}, {"sub/doc/c.txt", ""}}},
    {"leading double star",
     {{".gitignore", "**/foo\n**/bar/baz\n"},
      {"foo", ""},
      {"x/foo", ""},
      {"x/y/foo/z", ""},
      {"bar/baz", ""},
      {"x/bar/baz", ""},
      {"baz", ""},
      {"bar/qux", ""}}},
    {"trailing double star",
     {{".gitignore", "abc/**\n"}, {"abc/x", ""}, {"abc/d/y", ""}, {"xabc/z", ""}, {"sub/abc/w", ""}}},
    {"double star between slashes",
     {{".gitignore", "a/**/b\n"}, {"a/b", ""}, {"a/x/b", ""}, {"a/x/y/b", ""}, {"a/xb", ""}, {"c/a/b", ""}}},
    {"double star inside a name is one star",
     {{".gitignore", "foo**bar\nx**/y\n"},
      {"foobar", ""},
      {"fooZbar", ""},
      {"d/fooqbar", ""},
      {"xab/y", ""},
      {"x/c/y", ""}}},
    {"folder only patterns",
     {{".gitignore", "logs/\ndata/\n"},
      {"logs/a", ""},
      {"sub/logs/b", ""},
      {"data", ""},
      {"sub/data/x", ""}}},
    {"no file under an excluded folder comes back",
     {{".gitignore", "out/\n!out/keep.txt\n"}, {"out/keep.txt", ""}, {"out/other", ""}}},
    {"the files of a folder can come back",
     {{".gitignore", "out/*\n!out/keep.txt\n"}, {"out/keep.txt", ""}, {"out/other", ""}, {"out/deep/f", ""}}},
    {"escaped hash and bang",
     {{".gitignore", "\\#hash\n\\!bang\n#comment\n"},
      {"#hash", ""},
      {"!bang", ""},
      {"comment", ""},
      {"#comment", ""}}},
    {"trailing blanks",
     {{".gitignore", "trail   \nesc\\ \ntab\t\n"},
      {"trail", ""},
      {"esc ", ""},
      {"esc", ""},
      {"tab", ""},
      {"tab\t", ""}}},
    {"brackets and question marks",
     {{".gitignore", "[abc].txt\n[!x]y.md\nfile?.c\n[a-c]z\n[[:digit:]]n\n[]]r\n"},
      {"a.txt", ""},
      {"d.txt", ""},
      {"zy.md", ""},
      {"xy.md", ""},
      {"file1.c", ""},
      {"file12.c", ""},
      {"bz", ""},
      {"dz", ""},
      {"5n", ""},
      {"an", ""},
      {"]r", ""}}},
    {"nested ignore files override their parents",
     {{".gitignore", "*.tmp\n"},
      {"sub/.gitignore", "!keep.tmp\n/local\n"},
      {"sub/deeper/.gitignore", "*.tmp\n"},
      {"a.tmp", ""},
      {"sub/keep.tmp", ""},
      {"sub/x.tmp", ""},
      {"sub/local/f", ""},
      {"local/f", ""},
      {"sub/deeper/keep.tmp", ""}}},
    {"nested patterns are relative to their folder",
     {{"sub/.gitignore", "docs/*.md\n"}, {"sub/docs/a.md", ""}, {"docs/a.md", ""}, {"sub/x/docs/a.md", ""}}},
    {"the work tree's own excludes",
     {{".git/info/exclude", "*.bak\n"},
      {".gitignore", "!keep.bak\n"},
      {"a.bak", ""},
      {"keep.bak", ""},
      {"d/b.bak", ""}}},
    {"the user's excludes file",
     {{"~/.config/git/ignore", "*.swp\n/top\n"},
      {".gitignore", "!k.swp\n"},
      {"a.swp", ""},
      {"k.swp", ""},
      {"src/b.swp", ""},
      {"top", ""},
      {"src/top", ""}}},
    {"the excludes file git settings name",
     {{"~/.gitconfig", "[core]\n\texcludesFile = ~/my-excludes\n"},
      {"~/my-excludes", "*.orig\n"},
      {"~/.config/git/ignore", "*.swp\n"},
      {"a.orig", ""},
      {"a.swp", ""}}},
    {"the excludes file an included settings file names",
     {{"~/.gitconfig", "[include]\n\tpath = ~/more.gitconfig\n"},
      {"~/more.gitconfig", "[CORE]\n\tExcludesFile = \"~/quoted excludes\"\n"},
      {"~/quoted excludes", "*.orig\n"},
      {"a.orig", ""},
      {"b.c", ""}}},
    {"the excludes file the work tree's settings name",
     {{".git/config",
       "[core]\n\trepositoryformatversion = 0\n\tbare = false\n\texcludesFile = ~/tree-excludes\n"},
      {"~/tree-excludes", "*.tmp\n"},
      {"~/.config/git/ignore", "*.swp\n"},
      {"a.tmp", ""},
      {"a.swp", ""}}},
    {"a start below the top of the work tree",
     {{".gitignore", "sub/skip\n*.x\n"},
      {"sub/.gitignore", "!b.x\n"},
      {"sub/skip/f", ""},
      {"sub/a.x", ""},
      {"sub/b.x", ""},
      {"sub/ok", ""}},
     "sub"},
    {"lines ending in CR LF",
     {{".gitignore", "a.txt\r\nb.txt\r\n"}, {"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}}},
    {"everything but one folder",
     {{".gitignore", "/*\n!/keep/\n!.gitignore\n"},
      {"keep/a", ""},
      {"keep/b/c", ""},
      {"drop/a", ""},
      {"top.txt", ""}}},
    {"double star folders with a name glob",
     {{".gitignore", "doc/**/*.pdf\n*/\n!src/\n"},
      {"doc/a.pdf", ""},
      {"doc/x/y/b.pdf", ""},
      {"src/doc/c.pdf", ""},
      {"src/d/e", ""},
      {"f.pdf", ""}}},
    {"a folder pattern with a middle slash",
     {{".gitignore", "a/b/\n"}, {"a/b/c", ""}, {"a/bb", ""}, {"x/a/b/c", ""}, {"a/c/b/d", ""}}},
    {"a name that is a folder", {{".gitignore", "foo\n"}, {"foo/x", ""}, {"bar/foo/y", ""}}},
};

INSTANTIATE_TEST_SUITE_P(Table, IgnoreRulesAsGit, ::testing::ValuesIn(ignoreCases), testnames::ByWhat{});

// Outside a git work tree a .gitignore is no rule at all, as git and rg see it;
// a .ignore is one everywhere, and outweighs a .gitignore.
TEST(IgnoreFiles, GitignoreCountsInsideAWorkTreeOnlyAndDotIgnoreEverywhere)
{
    const FilterTree tree;
    tree.write(".gitignore", "*.a\n");
    tree.write(".ignore", "*.b\n");
    tree.write("f.a");
    tree.write("f.b");
    tree.write("f.c");
    // f.a is named by the .gitignore alone, f.b by the .ignore alone and f.c by neither, so each
    // answer tells about one file.
    std::map<std::string, bool> searched = tree.searched("", true);
    EXPECT_TRUE(searched.at("f.a"));
    EXPECT_FALSE(searched.at("f.b"));
    EXPECT_TRUE(searched.at("f.c"));

    // A bare .git folder is enough for the walk to take this as a work tree; git itself is not run
    // in this test.
    tree.write(".git/");
    // Now the two files disagree on f.a: "*.a" leaves it out, "!f.a" brings it back.
    tree.write(".ignore", "*.b\n!f.a\n");
    searched = tree.searched("", true);
    EXPECT_TRUE(searched.at("f.a")) << "a .ignore's negation outweighs the .gitignore";
    EXPECT_FALSE(searched.at("f.b"));
    // Passing false turns off both kinds: f.b is still named in the .ignore, yet it is searched.
    searched = tree.searched("", false);
    EXPECT_TRUE(searched.at("f.b")) << "without the ignore files everything is searched";
}

// The user's excludes file is a setting: one that another user could have
// written does not steer the run.
TEST(IgnoreFiles, AnExcludesFileOthersMayWriteIsNotRead)
{
    const FilterTree tree;
    tree.write(".git/");
    tree.write("a.swp");
    // The same file that the "~/" name below writes, as a full path for chmod and chown.
    const std::string excludes = tree.home() + "/.config/git/ignore";
    tree.write("~/.config/git/ignore", "*.swp\n");
    ::chmod(excludes.c_str(), 0644);
    // Shows first that the file is read at mode 0644; otherwise the checks below would prove
    // nothing.
    EXPECT_FALSE(tree.searched("", true).at("a.swp"));
    ::chmod(excludes.c_str(), 0666);
    // The contents are unchanged, so a.swp is searched again because of the write permission for
    // others.
    EXPECT_TRUE(tree.searched("", true).at("a.swp"));
    ::chmod(excludes.c_str(), 0644);
    // The mode is back at 0644 by now, which leaves the owner as the one difference in the last
    // check. The checks above have already run when this skips.
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
    // chown takes a bare number, so no account with this id has to exist.
    ASSERT_EQ(::chown(excludes.c_str(), 4321, 4321), 0);
    EXPECT_TRUE(tree.searched("", true).at("a.swp"));
}

// A work tree another user owns does not name our excludes file: its
// settings could make any file of ours a list of names to leave out.
TEST(IgnoreFiles, TheSettingsOfAWorkTreeAnotherUserOwnsAreNotRead)
{
    const FilterTree tree;
    tree.write(".git/config", "[core]\n\texcludesFile = ~/mine\n");
    tree.write("~/mine", "*.txt\n");
    tree.write("a.txt");
    // Proves that the settings are followed while the file is ours, so that the change of owner
    // explains the later result.
    EXPECT_FALSE(tree.searched("", true).at("a.txt"));
    if (::geteuid() != 0) GTEST_SKIP() << "a work tree of another user needs root to make";
    // Changes the owner of the config file alone; the .git folder and ~/mine keep theirs.
    ASSERT_EQ(::chown((tree.root() + "/.git/config").c_str(), 4321, 4321), 0);
    // ~/mine still lists "*.txt", so a.txt can be searched here because the settings that name
    // that list were passed over.
    EXPECT_TRUE(tree.searched("", true).at("a.txt"));
}

}  // namespace
