// korvex's grep-spelled options against grep itself: where both mean the same
// thing, the same tree must give the same names, the same records and the same
// exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "korvex_process.h"

namespace {

using Lines = std::vector<std::string>;

// What grep prints for args (the tree's paths need no quoting beyond '...').
KorvexRun grep(const Lines& args)
{
    std::string command = "grep";
    for (const std::string& a : args) command += " '" + a + "'";
    KorvexRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The pieces of output that end with end, sorted: the walk's order is not grep's.
Lines sortedPieces(const std::string& output, char end)
{
    Lines pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = output.find(end, from)) != std::string::npos; from = at + 1)
        pieces.push_back(output.substr(from, at - from));
    if (from < output.size()) pieces.push_back(output.substr(from) + "<no end>");
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// The record lines of a listing: what grep prints for one file.
std::string recordLines(const std::string& listing)
{
    std::string records;
    for (const std::string& line : sortedPieces(listing, '\n'))
        if (line.rfind("**** File ", 0) != 0 && line.rfind("-- ", 0) != 0) records += line + "\n";
    return records;
}

class KorvexLikeGrep : public KorvexTest {
protected:
    void SetUp() override
    {
        KorvexTest::SetUp();
        tree.write("c.txt", "nothing here\n");
        tree.write("empty.txt", "");
        tree.write("sub/deep/d.txt", "ABC\nlast abc\n");
    }
};

// -l and -L as grep -l and -L: the names of the files with (without) a
// matching line; an empty file holds none. -n numbers the lines.
TEST_F(KorvexLikeGrep, NamesAndLineNumbersAsGrepGivesThem)
{
    const std::string root = tree.root();
    const struct Case {
        const char* what;
        Lines korvex, grep;
        char end;  // what ends each name
    } cases[] = {
        {"-l", {"-rl", root, "abc"}, {"-rl", "abc", root}, '\n'},
        {"--files-with-matches", {"-r", "--files-with-matches", root, "abc"}, {"-rl", "abc", root}, '\n'},
        {"-l ignoring case", {"-rli", root, "abc"}, {"-rli", "abc", root}, '\n'},
        {"-L", {"-rL", root, "abc"}, {"-rL", "abc", root}, '\n'},
        {"-L, nothing matches", {"-rL", root, "zzz"}, {"-rL", "zzz", root}, '\n'},
        {"-L, all match", {"-rL", root, "e"}, {"-rL", "e", root}, '\n'},
        {"-L with NUL ends", {"-rL0", root, "abc"}, {"-rLZ", "abc", root}, '\0'},
        {"-L ignoring case", {"-ri", "--files-without-match", root, "abc"}, {"-riL", "abc", root}, '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun expected = grep(c.grep);
        ASSERT_NE(expected.status, -1);
        const KorvexRun r = tree.run(c.korvex);
        EXPECT_EQ(sortedPieces(r.out, c.end), sortedPieces(expected.out, c.end));
        EXPECT_EQ(r.status, expected.status);
    }

    struct Numbered {
        const char* file;
        const char* search;
    };
    for (const Numbered& c : {Numbered{"a.txt", "abc"}, Numbered{"sub/deep/d.txt", "abc"},
                              Numbered{"c.txt", "abc"}, Numbered{"a.txt", "none"}}) {
        SCOPED_TRACE(std::string("-n ") + c.file + " " + c.search);
        const KorvexRun expected = grep({"-n", c.search, tree.host(c.file)});
        for (const char* flag : {"-n", "--line-number"}) {
            const KorvexRun r = tree.run({flag, tree.host(c.file), c.search});
            EXPECT_EQ(recordLines(r.out), expected.out);
            EXPECT_EQ(r.status, expected.status);
        }
    }
}

// The closing line of -L counts the names it gave, and a file whose records
// were not all judged is not one of them: it may hold a match after all.
TEST_F(KorvexLikeGrep, WithoutMatchNamesOnlyFilesLookedThroughToTheEnd)
{
    tree.write("long.txt", std::string(700, 'y') + "\nabc\n");
    const KorvexRun r = tree.run({"-L", tree.host("*.txt"), "abc"});
    EXPECT_EQ(sortedPieces(r.out, '\n'), (Lines{tree.host("c.txt"), tree.host("empty.txt")}));
    EXPECT_NE(r.err.find("4 file(s) examined. 2 did not contain the search string.\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.status, 2);  // the long line is a file not looked through, as in any run
}

}  // namespace
