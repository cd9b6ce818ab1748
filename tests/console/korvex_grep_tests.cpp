// korvex's grep-spelled options against grep itself: where both mean the same
// thing, the same tree must give the same names, the same records and the same
// exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/raw_record.h"
#include "peer_tools.h"

namespace {

// What grep prints for args.
KorvexRun grep(const Lines& args)
{
    return peer("grep", args);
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
            EXPECT_EQ(sortedRecordLines(r.out), expected.out);
            EXPECT_EQ(r.status, expected.status);
        }
    }
}

// -c as grep -c gives it (with the name, as grep -H gives it for one file),
// -q as grep -q: nothing printed, the same exit status.
TEST_F(KorvexLikeGrep, CountsAndQuietRunsAsGrepGivesThem)
{
    const std::string root = tree.root();
    const struct Case {
        const char* what;
        Lines korvex, grep;
    } cases[] = {
        {"-c", {"-rc", root, "abc"}, {"-rc", "abc", root}},
        {"--count ignoring case", {"-ri", "--count", root, "abc"}, {"-rci", "abc", root}},
        {"-c, nothing matches", {"-rc", root, "zzz"}, {"-rc", "zzz", root}},
        {"-c on one file", {"-c", tree.host("a.txt"), "abc"}, {"-Hc", "abc", tree.host("a.txt")}},
        {"-q", {"-rq", root, "abc"}, {"-rq", "abc", root}},
        {"--quiet, nothing matches", {"-r", "--quiet", root, "zzz"}, {"-rq", "zzz", root}},
        {"-q ignoring case",
         {"-qi", tree.host("sub/deep/d.txt"), "ABC"},
         {"-qi", "ABC", tree.host("sub/deep/d.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun expected = grep(c.grep);
        ASSERT_NE(expected.status, -1);
        const KorvexRun r = tree.run(c.korvex);
        EXPECT_EQ(sortedPieces(r.out, '\n'), sortedPieces(expected.out, '\n'));
        EXPECT_EQ(r.status, expected.status);
    }
}

// A quiet run says "a match" even when a file was not looked through (grep -q
// does the same for a file it cannot read); without a match that file makes
// the status 2, and its problem reaches standard error. A count is given only
// for a file looked through to its end.
TEST_F(KorvexLikeGrep, QuietAndCountAroundAFileNotLookedThrough)
{
    tree.write("long.txt", std::string(hostLineLimit + 1, 'y') + "\nabc\n");
    const KorvexRun found = tree.run({"-q", tree.host("*.txt"), "abc"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, "");
    // The walk goes by name: the match in a.txt ends it before long.txt is read.
    EXPECT_EQ(found.err, "");
    const KorvexRun none = tree.run({"-q", tree.host("*.txt"), "zzz"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, " Line 1 of " + tree.host("long.txt") +
                            " is longer than 64 MiB: the rest of the file "
                            "was not searched\n");
    const KorvexRun counted = tree.run({"-c", tree.host("*.txt"), "abc"});
    EXPECT_EQ(sortedPieces(counted.out, '\n'),
              (Lines{tree.host("a.txt") + ":2", tree.host("c.txt") + ":0", tree.host("empty.txt") + ":0"}));
    EXPECT_EQ(counted.status, 2);
}

// Counting and the quiet answer only look: given with a change, the run is
// refused before any file is touched.
TEST_F(KorvexLikeGrep, CountAndQuietRefuseAChange)
{
    const struct {
        Lines args;
        std::string err;
    } cases[] = {
        {{"-c", "-y", "--replace=X", tree.host("a.txt"), "abc"},
         "korvex: -c (--count) only looks: it goes with neither --replace nor -d\n"},
        {{"-q", "-d", "-y", tree.host("a.txt"), "abc"},
         "korvex: -q (--quiet) only looks: it goes with neither --replace nor -d\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
    }
}

// -m as grep -m: at most NUM matching lines of each file, counted and listed.
TEST_F(KorvexLikeGrep, MaxCountListsAsGrepDoes)
{
    tree.write("many.txt", "abc 1\nno\nabc 2\nabc 3 abc\nabc 4\n");
    const struct Case {
        const char* what;
        Lines korvex, grep;
        bool records;  // compare the record lines of one file
    } cases[] = {
        {"-m 2 -n",
         {"-m", "2", "-n", tree.host("many.txt"), "abc"},
         {"-m", "2", "-n", "abc", tree.host("many.txt")},
         true},
        {"--max-count=1",
         {"--max-count=1", tree.host("many.txt"), "abc"},
         {"-m1", "abc", tree.host("many.txt")},
         true},
        {"-m 9, more than there are",
         {"-m9", tree.host("many.txt"), "abc"},
         {"-m9", "abc", tree.host("many.txt")},
         true},
        {"-c -m 3", {"-rc", "-m3", tree.root(), "abc"}, {"-rc", "-m3", "abc", tree.root()}, false},
        {"-l -m 1", {"-rl", "-m1", tree.root(), "abc"}, {"-rl", "-m1", "abc", tree.root()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun expected = grep(c.grep);
        ASSERT_NE(expected.status, -1);
        const KorvexRun r = tree.run(c.korvex);
        if (c.records)
            EXPECT_EQ(sortedRecordLines(r.out), expected.out);
        else
            EXPECT_EQ(sortedPieces(r.out, '\n'), sortedPieces(expected.out, '\n'));
        EXPECT_EQ(r.status, expected.status);
    }
}

// In a changing run -m NUM makes at most NUM changes in each file: an
// occurrence answered no is no change, and what follows the last change
// stays as it was, unasked.
TEST(KorvexMaxCount, AtMostSoManyChangesInEachFile)
{
    const struct Case {
        const char* what;
        Lines options;
        std::string answers;
        std::string a, b;  // both files afterwards
    } cases[] = {
        {"one change", {"-m1", "-y", "--replace=Z"}, "", "Z foo\nfoo\n", "Z\nfoo\n"},
        {"two changes, in one record", {"-m", "2", "-y", "--replace=Z"}, "", "Z Z\nfoo\n", "Z\nZ\n"},
        {"a no is no change", {"-m1", "--replace=Z"}, "n\ny\ny\n", "foo Z\nfoo\n", "Z\nfoo\n"},
        {"deleting", {"-m1", "-d", "-y"}, "", "foo\n", "foo\n"},
        {"test mode changes nothing", {"-m1", "-t", "-y", "--replace=Z"}, "", "foo foo\nfoo\n", "foo\nfoo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleTree tree;
        tree.write("a.txt", "foo foo\nfoo\n");
        tree.write("b.txt", "foo\nfoo\n");
        Lines args = c.options;
        args.push_back(tree.host("*.txt"));
        args.push_back("foo");
        const KorvexRun r = tree.run(args, c.answers);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tree.read("a.txt"), c.a);
        EXPECT_EQ(tree.read("b.txt"), c.b);
    }
}

// The closing line of -L counts the names it gave, and a file whose records
// were not all judged is not one of them: it may hold a match after all.
TEST_F(KorvexLikeGrep, WithoutMatchNamesOnlyFilesLookedThroughToTheEnd)
{
    tree.write("long.txt", std::string(hostLineLimit + 1, 'y') + "\nabc\n");
    const KorvexRun r = tree.run({"-L", tree.host("*.txt"), "abc"});
    EXPECT_EQ(sortedPieces(r.out, '\n'), (Lines{tree.host("c.txt"), tree.host("empty.txt")}));
    EXPECT_NE(r.err.find("4 file(s) examined. 2 did not contain the search string.\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.status, 2);  // the long line is a file not looked through, as in any run
}

}  // namespace
