// korvex --undo and --runs: runs of korvex itself kept, listed, taken back to
// the exact bytes; files changed since left alone; the exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korvex_process.h"

namespace {

// Each test runs the program itself in the fixture's tree and checks three things: exit status,
// printed text and the bytes on disk. Status 0 means done, 1 that there was nothing to undo or
// list, 2 a usage error or a file that could not be restored.
class KorvexUndo : public KorvexTest {
protected:
    // A replacing run without questions over the tree.
    void replaceRun(const std::string& search, const std::string& replacement)
    {
        // With -r the mask *.txt also reaches sub/b.txt, so one run covers both files; -y keeps it
        // from waiting for an answer.
        const KorvexRun r = tree.run({"-r", "-y", "--replace=" + replacement, tree.host("*.txt"), search});
        // A failed ASSERT leaves only this helper, not the calling test, which is why callers
        // check a file's text afterwards.
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

TEST_F(KorvexUndo, TakesBackTheLastRunToTheExactBytes)
{
    // CR LF, a bare line feed and a last line without an end stand in one file, so an undo that
    // normalised line ends would show. It holds three matches, and a.txt two (abc and xabcx),
    // which makes the 5 strings listed below.
    tree.write("sub/b.txt", "abc def\r\nno CR LF here\nabc\r\nlast line without end abc");
    const std::string b = tree.read("sub/b.txt");
    replaceRun("abc", "xyz");
    ASSERT_EQ(tree.read("a.txt"), "xyz\nxxyzx\nnone\n");

    const KorvexRun listed = tree.run({"--runs"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("  1  "), std::string::npos) << listed.out;
    EXPECT_NE(
        listed.out.find(tree.host("*.txt") + "  replace \"abc\" with \"xyz\"  2 files, 5 strings replaced\n"),
        std::string::npos)
        << listed.out;

    // A test run must neither write nor use up the kept run: the file still reads xyz afterwards,
    // and the real --undo below still finds it.
    const KorvexRun test = tree.run({"--undo", "--test"});
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    EXPECT_NE(test.out.find(" Would restore " + tree.host("a.txt") + "\n"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("-- " + std::string("   2") + " files would have been restored. TEST MODE --"),
              std::string::npos);
    EXPECT_EQ(tree.read("a.txt"), "xyz\nxxyzx\nnone\n");

    const KorvexRun undo = tree.run({"--undo"});
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    // Both lines are looked for as one string, which also fixes their order and that nothing
    // stands between them.
    EXPECT_NE(
        undo.out.find(" Restored " + tree.host("a.txt") + "\n Restored " + tree.host("sub/b.txt") + "\n"),
        std::string::npos)
        << undo.out;
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
    EXPECT_EQ(tree.read("sub/b.txt"), b);

    // A run taken back completely does not count again, so the second --undo ends with 1 and
    // restores nothing.
    const KorvexRun again = tree.run({"--undo"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "Nothing to undo.\n");
}

TEST_F(KorvexUndo, RunsAreTakenBackInTurnOrByNumber)
{
    // Both runs change the same file, so the second's result hides the first's. Numbers count back
    // from the newest: none to two is run 1, xabcx to one is run 2.
    replaceRun("xabcx", "one");
    replaceRun("none", "two");
    ASSERT_EQ(tree.read("a.txt"), "abc\none\ntwo\n");

    // The older one first: the file is not what it wrote any more.
    const KorvexRun older = tree.run({"--undo=2"});
    EXPECT_EQ(older.status, 2);
    EXPECT_NE(older.err.find(" Not restored " + tree.host("a.txt") + ": changed since\n"), std::string::npos)
        << older.err;
    EXPECT_EQ(tree.read("a.txt"), "abc\none\ntwo\n");

    // Nothing of it was restored, so it is not taken back: it comes after the newer one.
    EXPECT_EQ(tree.run({"--undo"}).status, 0);
    // This undo gives back exactly the bytes that the older run wrote, so that run no longer
    // counts as changed since and the next --undo can take it.
    EXPECT_EQ(tree.read("a.txt"), "abc\none\nnone\n");
    EXPECT_EQ(tree.run({"--undo"}).status, 0);
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
    EXPECT_EQ(tree.run({"--undo"}).status, 1);
    // A number does not get round the mark either: run 1 is still listed but already taken back.
    EXPECT_EQ(tree.run({"--undo=1"}).status, 1);
    const KorvexRun runs = tree.run({"--runs"});
    // The newest run is listed first; the line end and the 2 after it show that the mark belongs
    // to run 1.
    EXPECT_NE(runs.out.find("1 file, 1 string replaced, taken back\n  2"), std::string::npos) << runs.out;
}

TEST_F(KorvexUndo, AFileChangedSinceIsLeftAloneAndTheStatusSaysSo)
{
    replaceRun("abc", "xyz");
    tree.write("sub/b.txt", "the user's own text\n");
    const KorvexRun undo = tree.run({"--undo"});
    // Status 2 reports the file left out although a.txt was restored: one changed file does not
    // hold back the others.
    EXPECT_EQ(undo.status, 2);
    EXPECT_NE(undo.err.find(" Not restored " + tree.host("sub/b.txt") + ": changed since\n"),
              std::string::npos);
    EXPECT_EQ(tree.read("sub/b.txt"), "the user's own text\n");
    EXPECT_EQ(tree.read("a.txt"), "abc\nxabcx\nnone\n");
}

TEST_F(KorvexUndo, KeepsPermissionsAndHardLinks)
{
    // A file created anew under a common umask would get 0644, so 0600 shows whether the mode was
    // kept.
    ASSERT_EQ(::chmod(tree.host("a.txt").c_str(), 0600), 0);
    // Both names share one inode. Had the run or the undo put a new file in its place, link.txt
    // would keep the old bytes and the link count would drop to 1.
    std::filesystem::create_hard_link(tree.host("a.txt"), tree.host("link.txt"));
    replaceRun("abc", "xyz");
    ASSERT_EQ(tree.read("link.txt"), "xyz\nxxyzx\nnone\n");
    EXPECT_EQ(tree.run({"--undo"}).status, 0);
    struct stat st;
    ASSERT_EQ(::stat(tree.host("a.txt").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(tree.read("link.txt"), "abc\nxabcx\nnone\n");
}

TEST_F(KorvexUndo, WithNoRunKeptThereIsNothingToUndoOrList)
{
    const KorvexRun runs = tree.run({"--runs"});
    EXPECT_EQ(runs.status, 1);
    EXPECT_EQ(runs.out, "No runs kept.\n");
    EXPECT_EQ(tree.run({"--undo"}).status, 1);
    // With a number the message also says how many runs are kept; without one it is just "Nothing
    // to undo."
    EXPECT_EQ(tree.run({"--undo=3"}).out, "Nothing to undo: 0 runs are kept.\n");
}

TEST_F(KorvexUndo, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--undo=0"}, "korvex: invalid run number '0' (1 is the last run, 2 the one before, ...)\n"},
        {{"--undo=x"}, "korvex: invalid run number 'x' (1 is the last run, 2 the one before, ...)\n"},
        {{"--undo", tree.host("*.txt"), "abc"}, "korvex: --undo takes no PATH or SEARCH\n"},
        {{"--undo", "-r"}, "korvex: --undo goes with no search option but -t\n"},
        {{"--runs", "-t"}, "korvex: --runs goes with no search option\n"},
        {{"--runs", "--undo"}, "korvex: --undo and --runs go alone\n"},
    };
    for (const Case& c : cases) {
        const KorvexRun r = tree.run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        // Only the start of the error text is compared, so more may follow the message. A shorter
        // text is no problem for substr and simply compares unequal.
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    }
}

}  // namespace
