// The walk of a host path against rg's: where both mean the same thing
// (--hidden, --max-depth, name globs), the same tree must give the same names
// and the same exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer_tools.h"

namespace {

// What rg prints for args, ignore files and the user's rg settings left out.
KorvexRun rg(const Lines& args)
{
    return peer("RIPGREP_CONFIG_PATH= rg --no-ignore --no-messages", args);
}

class KorvexLikeRg : public KorvexTest {
protected:
    void SetUp() override
    {
        KorvexTest::SetUp();
        // Dot-names before and after the other names, at several depths.
        tree.write(".top.txt", "abc\n");
        tree.write(".aaa/in-dot-folder.txt", "abc\n");
        tree.write(".zzz/deeper/in-dot-folder.c", "abc\n");
        tree.write("sub/.hidden.c", "abc\n");
        tree.write("sub/deep/d.c", "abc\n");
        tree.write("sub/deep/er/e.h", "abc\n");
        tree.write("sub/deep/er/NOTES", "abc\n");
        tree.write("z/F.C", "abc\n");
        tree.write("z/none.c", "nothing\n");
    }
};

TEST_F(KorvexLikeRg, HiddenDepthAndGlobsNameTheFilesRgNames)
{
    if (rg({"--version"}).status != 0) GTEST_SKIP() << "rg is not installed";
    const std::string root = tree.root();
    const struct Case {
        const char* what;
        Lines korvex, rg;
    } cases[] = {
        {"dot-names skipped", {"-rl", root, "abc"}, {"-l", "abc", root}},
        {"--hidden", {"-rl", "--hidden", root, "abc"}, {"-l", "--hidden", "abc", root}},
        {"--max-depth=0", {"-rl", "--max-depth=0", root, "abc"}, {"-l", "--max-depth", "0", "abc", root}},
        {"--max-depth=1", {"-rl", "--max-depth=1", root, "abc"}, {"-l", "--max-depth", "1", "abc", root}},
        {"--max-depth=3", {"-rl", "--max-depth=3", root, "abc"}, {"-l", "--max-depth", "3", "abc", root}},
        {"--hidden --max-depth=2",
         {"-rl", "--hidden", "--max-depth=2", root, "abc"},
         {"-l", "--hidden", "--max-depth", "2", "abc", root}},
        // (Without --hidden rg's -g '*.c' takes a dot-file such as .hidden.c too; the shell's
        // '*.c' does not, nor does korvex's.)
        {"globs, case kept",
         {"-rl", "--hidden", root + "/*.c;*.h", "abc"},
         {"-l", "--hidden", "-g", "*.c", "-g", "*.h", "abc", root}},
        {"a class of letters", {"-rl", root + "/[ab].txt", "abc"}, {"-l", "-g", "[ab].txt", "abc", root}},
        {"nothing matches", {"-rl", root + "/*.c", "zzz"}, {"-l", "-g", "*.c", "zzz", root}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KorvexRun expected = rg(c.rg);
        ASSERT_NE(expected.status, -1);
        const KorvexRun r = tree.run(c.korvex);
        EXPECT_EQ(sortedPieces(r.out), sortedPieces(expected.out));
        EXPECT_EQ(r.status, expected.status) << r.err;
    }
}

// The settings line HIDDEN=Y is --hidden's start value; --no-hidden takes it back.
TEST_F(KorvexLikeRg, HiddenFromTheSettingsAndTakenBackOnTheCommandLine)
{
    tree.write("settings.ini", "HIDDEN=Y\n");
    const std::string settings = "--settings=" + tree.host("settings.ini");
    const KorvexRun hidden = tree.run({"-rl", settings, tree.host("sub"), "abc"});
    EXPECT_EQ(sortedPieces(hidden.out),
              (Lines{tree.host("sub/.hidden.c"), tree.host("sub/b.txt"), tree.host("sub/deep/d.c"),
                     tree.host("sub/deep/er/NOTES"), tree.host("sub/deep/er/e.h")}));
    const KorvexRun back = tree.run({"-rl", settings, "--no-hidden", tree.host("sub"), "abc"});
    EXPECT_EQ(sortedPieces(back.out), (Lines{tree.host("sub/b.txt"), tree.host("sub/deep/d.c"),
                                             tree.host("sub/deep/er/NOTES"), tree.host("sub/deep/er/e.h")}));
}

TEST_F(KorvexLikeRg, ABadDepthIsAUsageError)
{
    for (const char* depth : {"--max-depth=-1", "--max-depth=x", "--max-depth="}) {
        const KorvexRun r = tree.run({"-r", depth, tree.root(), "abc"});
        EXPECT_EQ(r.status, 2) << depth;
        EXPECT_NE(r.err.find("for --max-depth: 0 or more"), std::string::npos) << r.err;
    }
}

}  // namespace
