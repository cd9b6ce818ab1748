// korvex's -w, -e and case against grep and rg: where they mean the same
// thing, the same files must give the same records, names and exit status.
// UTF-8 text is compared with rg, whose case and words are Unicode's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer_tools.h"
#include "test_names.h"

namespace {

// The peer's complaints are left out: only what it prints is compared.
const std::string quiet = " 2>/dev/null";

const std::string words = "foo bar\nfoobar\n_foo\nfoo_bar\n(foo)\nbarfoo foo\nFOO\nfoo1 foo\n";
const std::string utf8 = "café\ncaf\nωcaf caf\nCAFÉ au lait\nΩΜΈΓΑ\n\xE2\x84\xAA only\nstraße STRASSE\n";

struct Listing {
    const char* what;
    const char* tool;  // the peer: grep or rg
    std::string file;
    Lines korvex;  // the options; then the file, then SEARCH unless -e is among them
    Lines peer;    // the peer's options and patterns; the file follows
};

class KorvexMatches : public KorvexTest, public ::testing::WithParamInterface<Listing> {};

// Each listed record (with its number) as the peer lists it, the same status.
TEST_P(KorvexMatches, ListsTheRecordsThePeerLists)
{
    const Listing& c = GetParam();
    tree.write("w.txt", words);
    tree.write("u.txt", utf8);
    Lines args = c.korvex;
    const bool byE = std::find(args.begin(), args.end(), "-e") != args.end();
    const std::string search = byE ? "" : args.back();
    if (!byE) args.pop_back();
    args.push_back(tree.host(c.file));
    if (!byE) args.push_back(search);
    Lines peerArgs = c.peer;
    peerArgs.push_back(tree.host(c.file));
    const KorvexRun expected = peer(c.tool, peerArgs, quiet);
    ASSERT_NE(expected.status, -1);
    const KorvexRun r = tree.run(args);
    EXPECT_EQ(recordLines(r.out), expected.out) << r.err;
    EXPECT_EQ(r.status, expected.status) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorvexMatches,
    ::testing::Values(
        Listing{"-w", "grep", "w.txt", {"-n", "-w", "foo"}, {"-n", "-w", "foo"}},
        Listing{"--word-regexp ignoring case",
                "grep",
                "w.txt",
                {"-n", "--word-regexp", "-i", "foo"},
                {"-n", "-wi", "foo"}},
        Listing{
            "-w with a pattern", "grep", "w.txt", {"-n", "-w", "-E", "fo+|bar"}, {"-n", "-wE", "fo+|bar"}},
        Listing{"-w with a digit after", "grep", "w.txt", {"-n", "-w", "foo1"}, {"-n", "-w", "foo1"}},
        Listing{"--no-word-regexp after -w",
                "grep",
                "w.txt",
                {"-n", "-w", "--no-word-regexp", "foo"},
                {"-n", "foo"}},
        Listing{"-e twice",
                "grep",
                "w.txt",
                {"-n", "-e", "_foo", "-e", "barfoo"},
                {"-n", "-e", "_foo", "-e", "barfoo"}},
        Listing{"--regexp with -w",
                "grep",
                "w.txt",
                {"-n", "-w", "--regexp=bar", "-e", "FOO"},
                {"-n", "-w", "-e", "bar", "-e", "FOO"}},
        Listing{"-e patterns",
                "grep",
                "w.txt",
                {"-n", "-E", "-e", "^fo+$", "-e", "o[0-9]"},
                {"-n", "-E", "-e", "^fo+$", "-e", "o[0-9]"}},
        Listing{"-e nothing matches",
                "grep",
                "w.txt",
                {"-n", "-e", "zzz", "-e", "yyy"},
                {"-n", "-e", "zzz", "-e", "yyy"}},
        Listing{"unicode words", "rg", "u.txt", {"-n", "-w", "caf"}, {"-n", "-w", "caf"}},
        Listing{
            "unicode case of accented letters", "rg", "u.txt", {"-n", "-i", "café"}, {"-n", "-i", "café"}},
        Listing{"unicode case of greek", "rg", "u.txt", {"-n", "-i", "ωμέγα"}, {"-n", "-i", "ωμέγα"}},
        Listing{
            "unicode case of the kelvin sign", "rg", "u.txt", {"-n", "-i", "K ONLY"}, {"-n", "-i", "K ONLY"}},
        Listing{"unicode case of sharp s", "rg", "u.txt", {"-n", "-i", "STRAẞE"}, {"-n", "-i", "STRAẞE"}},
        // On a DOS path only a-z fold and only ASCII makes a word, as in grep's C locale.
        Listing{"a dos path folds a-z only",
                "LC_ALL=C grep",
                "u.txt",
                {"--dos-names", "-n", "-i", "café"},
                {"-n", "-i", "café"}},
        Listing{"a dos path knows ascii words",
                "LC_ALL=C grep",
                "u.txt",
                {"--dos-names", "-n", "-w", "caf"},
                {"-n", "-w", "caf"}},
        Listing{"unicode case and words",
                "rg",
                "u.txt",
                {"-n", "-i", "-w", "-e", "CAF", "-e", "Café"},
                {"-n", "-i", "-w", "-e", "CAF", "-e", "Café"}}),
    testnames::ByWhat());

// A replacement with -w and -e changes the occurrences rg's --replace does,
// and every other byte stays.
TEST_F(KorvexTest, ReplacesWholeWordsAndSeveralStringsAsRgDoes)
{
    const struct {
        const char* what;
        Lines korvex;
        Lines rg;
    } cases[] = {
        {"-w", {"-w", "-e", "foo"}, {"-w", "-e", "foo"}},
        {"-w ignoring case in utf-8", {"-w", "-i", "-e", "café"}, {"-w", "-i", "-e", "café"}},
        {"-e twice", {"-e", "foo", "-e", "CAF"}, {"-e", "foo", "-e", "CAF"}},
        {"the longest at one start", {"-e", "fo", "-e", "foobar"}, {"-e", "foobar|fo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("r.txt", words + utf8);
        Lines rgArgs = {"--passthru", "--no-line-number", "-r", "Z"};
        rgArgs.insert(rgArgs.end(), c.rg.begin(), c.rg.end());
        rgArgs.push_back(tree.host("r.txt"));
        const KorvexRun expected = peer("rg", rgArgs, quiet);
        ASSERT_EQ(expected.status, 0);
        Lines args = {"-y", "--replace=Z"};
        args.insert(args.end(), c.korvex.begin(), c.korvex.end());
        args.push_back(tree.host("r.txt"));
        const KorvexRun r = tree.run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tree.read("r.txt"), expected.out);
    }
}

class KorvexSeveralPaths : public KorvexTest {
protected:
    void SetUp() override
    {
        KorvexTest::SetUp();
        tree.write("p1/x.txt", "alpha\n");
        tree.write("p2/y.txt", "beta\nalpha beta\n");
        tree.write("p3/z.txt", "gamma\n");
    }
};

// With -e every argument is a PATH: the names, counts and status grep -r gives
// for the same paths, in the order given.
TEST_F(KorvexSeveralPaths, CoversEachPathInTheOrderGivenAsGrepDoes)
{
    const std::string p1 = tree.host("p1"), p2 = tree.host("p2"), p3 = tree.host("p3");
    const struct {
        const char* what;
        Lines args;  // the same for both
    } cases[] = {
        {"names", {"-rl", "-e", "alpha", "-e", "beta", p2, p1, p3}},
        {"names in another order", {"-rl", "-e", "alpha", "-e", "gamma", p3, p1, p2}},
        {"counts", {"-rc", "-e", "beta", "-e", "gamma", p1, p2, p3}},
        {"files without a match", {"-rL", "-e", "alpha", p1, p2, p3}},
        {"nothing matches", {"-rl", "-e", "zzz", p1, p2}},
        {"whole words", {"-rlw", "-e", "alph", "-e", "beta", p1, p2, p3}},
        {"a path that is a file", {"-rl", "-e", "alpha", tree.host("p2/y.txt"), p1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun expected = peer("grep", c.args, quiet);
        ASSERT_NE(expected.status, -1);
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.out, expected.out) << r.err;
        EXPECT_EQ(r.status, expected.status) << r.err;
        // One run: its closing lines once.
        EXPECT_EQ(r.err.find("file(s) examined"), r.err.rfind("file(s) examined")) << r.err;
    }

    // A path that cannot be searched is an error; the others are still searched.
    const KorvexRun missing = tree.run({"-rl", "-e", "alpha", p1, tree.host("none/*.txt"), p2});
    EXPECT_EQ(sortedPieces(missing.out), (Lines{tree.host("p1/x.txt"), tree.host("p2/y.txt")}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Invalid path: " + tree.host("none") + "/"), std::string::npos) << missing.err;
}

TEST_F(KorvexSeveralPaths, OneRewriteOverEveryPathIsTakenBackAsOne)
{
    const KorvexRun r =
        tree.run({"-r", "-y", "--replace=Z", "-e", "alpha", "-e", "gamma", tree.host("p1"), tree.host("p3")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tree.read("p1/x.txt"), "Z\n");
    EXPECT_EQ(tree.read("p2/y.txt"), "beta\nalpha beta\n");
    EXPECT_EQ(tree.read("p3/z.txt"), "Z\n");
    const KorvexRun undone = tree.run({"--undo"});
    EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(tree.read("p1/x.txt"), "alpha\n");
    EXPECT_EQ(tree.read("p3/z.txt"), "gamma\n");
}

// Without -e the form stays PATH SEARCH: more arguments are a wildcard the
// shell expanded; with -e, a PATH must be given.
TEST_F(KorvexTest, ArgumentsWithAndWithoutE)
{
    const struct {
        Lines args;
        std::string err;
    } cases[] = {
        {{tree.host("a.txt"), tree.host("sub/b.txt"), "abc"},
         "korvex: 3 arguments where PATH and SEARCH are expected"},
        {{"-e", "abc"}, "korvex: PATH is needed (with -e, every argument is a PATH)"},
        {{"-e", "", tree.host("a.txt")}, "korvex: the search string is empty"},
        {{"-e"}, "korvex: option '-e' needs a value"},
        {{"--undo", "-w"}, "korvex: --undo goes with no search option but -t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
}

}  // namespace
