// A rewrite killed while it writes a file over, and the next start that finishes
// it; a name swapped for a link while the copy back runs; a link out of the tree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine/rewrite_journal.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

class Interrupted : public EngineTest {
protected:
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }
};

class InterruptedRewrite : public Interrupted, public ::testing::WithParamInterface<const char*> {};

// Killed at each point of the copy back, by a hook of the file services (not
// by timing): the next start leaves the file whole, as its original or its
// rewrite, and no work file of ours.
TEST_P(InterruptedRewrite, TheNextStartFinishesTheCopyBack)
{
    const std::string original = manyLines("cat", 3000);  // several pages
    const std::string rewrite = manyLines("do", 3000);    // shorter: the file is cut at the end
    writeFile("A.TXT", original);
    writeFile("KORVEXW.000", "the user's own");  // never touched
    ASSERT_TRUE(killedAt(GetParam(), [this] {
        engine::runRequest().options.y = 1;
        run("A.TXT", "cat", "do");
    })) << "the child was not killed there";
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    run("A.TXT", "nothing");  // the report is the first lines of the next run
    EXPECT_EQ(readFile("A.TXT"), rewrite);
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), "the user's own");
    EXPECT_EQ(outputLines().front(), " The interrupted update of " + host("A.TXT").string() +
                                         " was completed from " + host("KORVEXW.001").string());
}

INSTANTIATE_TEST_SUITE_P(Points, InterruptedRewrite, ::testing::ValuesIn(copyBackPoints), copyBackPointName);

struct DeferredKill {
    const char* what;
    std::vector<std::string> files;  // rewritten in this order, in one folder
    const char* point;
    int pass;  // killed as the point is passed for this time
};

void PrintTo(const DeferredKill& k, std::ostream* os)
{
    *os << k.what;
}

class KilledAroundABarrier : public Interrupted, public ::testing::WithParamInterface<DeferredKill> {};

// A copy back waits for the next barrier to reach the disk, and the journal
// names every file a barrier is for before it begins: killed on either side
// of one, the next start finishes or confirms each file from its work file.
TEST_P(KilledAroundABarrier, TheNextStartFinishesEveryFile)
{
    const DeferredKill& k = GetParam();
    const std::string original = manyLines("cat", 3000);
    const std::string rewrite = manyLines("do", 3000);
    for (const std::string& name : k.files) writeFile(name, original);
    writeFile("KORVEXW.000", "the user's own");
    ASSERT_TRUE(killedAt(
        k.point,
        [this] {
            engine::runRequest().options.y = 1;
            run("*.TXT", "cat", "do");
        },
        k.pass))
        << "the child was not killed there";
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    run("A.TXT", "nothing");
    for (const std::string& name : k.files) EXPECT_EQ(readFile(name), rewrite) << name;
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), "the user's own");
    const std::vector<std::string> lines = outputLines();
    // Each work file took the next number: the one before still waited for the disk.
    const std::vector<std::string> works = {"KORVEXW.001", "KORVEXW.002"};
    for (std::size_t i = 0; i < k.files.size(); ++i) {
        const std::string line = " The interrupted update of " + host(k.files[i]).string() +
                                 " was completed from " + host(works[i]).string();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledAroundABarrier,
    ::testing::Values(
        DeferredKill{
            "after the last copy, before the barrier at the walk's end", {"A.TXT"}, "barrier.begin", 2},
        DeferredKill{"after a batch's copies, at the barrier at the walk's end",
                     {"A.TXT", "B.TXT"},
                     "barrier.begin",
                     2},
        DeferredKill{"at a batch's barrier, before any of its files is touched",
                     {"A.TXT", "B.TXT"},
                     "barrier.begin",
                     1},
        DeferredKill{"between the copies of a batch", {"A.TXT", "B.TXT"}, "overwrite.begin", 2},
        DeferredKill{"in the middle of a batch's second copy", {"A.TXT", "B.TXT"}, "overwrite.half", 2},
        DeferredKill{"after that barrier, before the work file of the copy it held goes",
                     {"A.TXT", "B.TXT"},
                     "barrier.done",
                     2}),
    testnames::ByWhat());

TEST_F(InterruptedRewrite, AKilledRunsWorkFileGoesAtTheNextStartAndTheFileStays)
{
    const std::string original = manyLines("cat", 10);
    writeFile("A.TXT", original);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui.answers.push_back('Y');
        ui.onAsk = [] { raise(SIGKILL); };  // killed while the question waits
        run("A.TXT", "cat", "dog");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(workFiles().size(), 1u);  // left by the killed run
    recoverInterruptedUpdates();
    EXPECT_TRUE(workFiles().empty());
    EXPECT_EQ(readFile("A.TXT"), original);
}

TEST_F(InterruptedRewrite, AFileChangedAfterTheCrashIsLeftAloneAndNamed)
{
    writeFile("A.TXT", manyLines("cat", 3000));
    ASSERT_TRUE(killedAt("overwrite.half", [this] {
        engine::runRequest().options.y = 1;
        run("A.TXT", "cat", "dog");
    }));
    writeFile("A.TXT", "saved by the user after the crash\n");  // in place: the same inode
    EXPECT_EQ(recoverInterruptedUpdates(), 1);
    EXPECT_EQ(readFile("A.TXT"), "saved by the user after the crash\n");
    EXPECT_EQ(readFile("KORVEXW.000"), manyLines("dog", 3000));
    run("A.TXT", "nothing");
    EXPECT_EQ(outputLines().front(),
              " The interrupted update of " + host("A.TXT").string() +
                  " was not completed: the file was changed since; its new text is kept in " +
                  host("KORVEXW.000").string());
}

TEST_F(InterruptedRewrite, ALiveRunsJournalIsNotTakenUp)
{
    writeFile("A.TXT", "cat\n");
    ui.answers.push_back('Y');
    int problems = -1;
    ui.onAsk = [&] {
        // Another start while this run waits: the work file is this run's, not a leftover.
        problems = recoverInterruptedUpdates();
    };
    run("A.TXT", "cat", "dog");
    EXPECT_EQ(problems, 0);
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

// The copy back goes through the descriptor the file was checked through: a
// name swapped for a link in the meantime leads nowhere.
TEST_F(InterruptedRewrite, ANameSwappedForALinkDuringTheCopyBackIsNotFollowed)
{
    writeFile("A.TXT", "cat\n");
    writeFile("OUTSIDE/VICTIM.TXT", "cat\n");
    static std::string folder;
    folder = root.string();
    dos::atFaultPoint("overwrite.begin", [] {
        std::filesystem::rename(folder + "/A.TXT", folder + "/A.OLD");
        std::filesystem::create_symlink(folder + "/OUTSIDE/VICTIM.TXT", folder + "/A.TXT");
    });
    engine::runRequest().options.y = 1;
    run("A.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("OUTSIDE/VICTIM.TXT"), "cat\n");
    EXPECT_EQ(readFile("A.OLD"), "dog\n");  // the file that was checked got the rewrite
}

TEST_F(InterruptedRewrite, ANameSwappedBeforeTheCheckIsReportedAndNothingIsWritten)
{
    writeFile("A.TXT", "cat\n");
    writeFile("OUTSIDE/VICTIM.TXT", "cat\n");
    ui.answers.push_back('Y');
    ui.onAsk = [this] {
        std::filesystem::rename(host("A.TXT"), host("A.OLD"));
        std::filesystem::create_symlink(host("OUTSIDE/VICTIM.TXT"), host("A.TXT"));
    };
    run("A.TXT", "cat", "dog");
    EXPECT_EQ(readFile("OUTSIDE/VICTIM.TXT"), "cat\n");
    EXPECT_EQ(readFile("A.OLD"), "cat\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT: it was replaced by another file")));
    EXPECT_TRUE(listed("--    0 strings replaced. --"));
    EXPECT_EQ(engine::counters().notupdated, 1);
}

TEST_F(InterruptedRewrite, ALinkOutOfTheSearchedFolderIsNotRewritten)
{
    writeFile("T/IN.TXT", "cat\n");
    writeFile("T/SUB/REAL.TXT", "cat\n");
    writeFile("ELSE/NOTES.TXT", "cat\n");
    drive.symlink("../ELSE/NOTES.TXT", "T/NOTES.TXT");
    drive.symlink("SUB/REAL.TXT", "T/LINKED.TXT");  // inside: rewritten once, as REAL.TXT
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = 1;
    run("C:\\T\\*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("ELSE/NOTES.TXT"), "cat\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/T/NOTES.TXT: it links outside the searched folder")));
    EXPECT_EQ(readFile("T/IN.TXT"), "dog\n");
    EXPECT_EQ(readFile("T/SUB/REAL.TXT"), "dog\n");
    EXPECT_EQ(engine::counters().notupdated, 1);
}

}  // namespace
