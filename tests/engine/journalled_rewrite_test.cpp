// No rewrite without its journal: a file whose journal entry cannot be
// written is left as it was; a work file is named in the journal before it
// is made, so that a kill at any moment leaves nothing the next start cannot
// put right; a recovery that cannot be completed keeps its journal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine/rewrite_journal.h"
#include "engine/state_folder.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

namespace fs = std::filesystem;

class Journalled : public EngineTest {
public:
    using EngineTest::host;
    using EngineTest::writeFile;

protected:
    // Every entry below the drive's root whose name a work file (or the copy
    // of a restore) has, by its path relative to the root.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0)
                found.push_back(entry.path().lexically_relative(root).string());
        for (const auto& entry : fs::recursive_directory_iterator(stateHome))
            if (entry.path().filename().string().rfind("restore-", 0) == 0) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string state() const { return stateHome + "/korvex"; }
};

struct JournalFull {
    const char* what;
    int appends;  // the lines the journal still takes
};

void PrintTo(const JournalFull& j, std::ostream* os)
{
    *os << j.what;
}

class UnjournalledRewrite : public Journalled, public ::testing::WithParamInterface<JournalFull> {};

// The state folder's disk is full: no file is written over without the line
// that lets the next start finish it, and the run goes on to tell each file.
TEST_P(UnjournalledRewrite, LeavesEveryFileAsItWas)
{
    writeFile("A.TXT", manyLines("cat", 3000));
    writeFile("B.TXT", "cat\n");
    applySetting("UNDORUNS=0");  // the journal's lines alone reach the state folder
    engine::runRequest().options.y = 1;
    dos::failHostAppendsAfter(GetParam().appends);
    run("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), manyLines("cat", 3000));
    EXPECT_EQ(readFile("B.TXT"), "cat\n");
    for (const char* name : {"A.TXT", "B.TXT"})
        EXPECT_TRUE(listed(onDrive(std::string(" Unable to update {C}/") + name +
                                   ": its recovery record could not be written (Disk full)")))
            << name;
    EXPECT_EQ(engine::counters().notupdated, 2);
    EXPECT_TRUE(listed("No more files."));
    EXPECT_TRUE(workFiles().empty());
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("A.TXT"), manyLines("cat", 3000));
}

INSTANTIATE_TEST_SUITE_P(Lines, UnjournalledRewrite,
                         ::testing::Values(JournalFull{"the work file's name, before it is made", 0},
                                           JournalFull{"the work file's identity, once it is made", 1},
                                           JournalFull{"the file's copy back", 2}),
                         testnames::ByWhat());

struct KillPoint {
    const char* what;
    const char* point;
    bool asked;  // the run asks about each change: every file is finished before the next question
};

void PrintTo(const KillPoint& k, std::ostream* os)
{
    *os << k.what;
}

class KilledAnywhere : public Journalled, public ::testing::WithParamInterface<KillPoint> {};

// Killed each time the run passes the point, one kill after another: the next
// start leaves every file whole (as it was or as the run made it) and no work
// file of ours anywhere, and the user's own work file untouched.
TEST_P(KilledAnywhere, TheNextStartLeavesNoWorkFileOfOurs)
{
    const KillPoint& k = GetParam();
    // A run that asks answers a question for each line: its files are short.
    const int many = k.asked ? 3 : 3000;
    const std::vector<std::pair<std::string, int>> files = {
        {"A.TXT", many}, {"B.TXT", 1}, {"SUB/C.TXT", 2}, {"SUB/D.TXT", many}};
    engine::runRequest().options.recurse = 1;
    engine::runRequest().options.y = k.asked ? 0 : 1;
    int kills = 0;
    for (int pass = 1; pass < 200; ++pass) {
        for (const auto& [name, lines] : files) writeFile(name, manyLines("cat", lines));
        writeFile("KORVEXW.000", "the user's own");
        ui.answers.assign(16, 'Y');
        const bool killed = killedAt(
            k.point, [this] { run("C:\\*.TXT", "cat", "dog"); }, pass);
        EXPECT_EQ(recoverInterruptedUpdates(), 0) << "killed at pass " << pass;
        listRecoveryReport();
        EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"}) << "killed at pass " << pass;
        EXPECT_EQ(readFile("KORVEXW.000"), "the user's own");
        for (const auto& [name, lines] : files) {
            const std::string now = readFile(name);
            const bool whole = now == manyLines("dog", lines) || (killed && now == manyLines("cat", lines));
            EXPECT_TRUE(whole) << name << (killed ? " killed at pass " : " after pass ") << pass;
        }
        if (!killed) break;
        ++kills;
    }
    EXPECT_GT(kills, 0) << "the run never passed " << k.point;
}

INSTANTIATE_TEST_SUITE_P(
    Points, KilledAnywhere,
    ::testing::Values(KillPoint{"before a folder entry is made or removed", "entries.change", false},
                      KillPoint{"just after a folder entry is made or removed", "entries.changed", false},
                      KillPoint{"moving a spare, before", "entries.change", true},
                      KillPoint{"moving a spare, just after", "entries.changed", true},
                      KillPoint{"at a barrier", "barrier.begin", false},
                      KillPoint{"after a barrier", "barrier.done", false},
                      KillPoint{"before a copy back", "overwrite.begin", false},
                      KillPoint{"in the middle of a copy back", "overwrite.half", false},
                      KillPoint{"before a copy back is cut to length", "overwrite.written", false}),
    testnames::ByWhat());

struct AfterTheCrash {
    const char* what;
    std::function<void(Journalled&)> act;
    std::string said;  // what the start lists of the file ({C}: the drive's folder)
};

void PrintTo(const AfterTheCrash& a, std::ostream* os)
{
    *os << a.what;
}

class UncompletedRecovery : public Journalled, public ::testing::WithParamInterface<AfterTheCrash> {};

// What could not be completed fails the start, is named, and its journal is
// kept in failed/ (named too), out of the way of the starts after it.
TEST_P(UncompletedRecovery, KeepsItsJournalInFailed)
{
    writeFile("A.TXT", manyLines("cat", 3000));
    ASSERT_TRUE(killedAt("overwrite.half", [this] {
        engine::runRequest().options.y = 1;
        run("A.TXT", "cat", "dog");
    }));
    std::vector<std::string> journals;
    for (const std::string& name : dos::folderNames(state()))
        if (name.ends_with(".journal")) journals.push_back(name);
    ASSERT_EQ(journals.size(), 1u);
    GetParam().act(*this);

    EXPECT_EQ(recoverInterruptedUpdates(), 1);
    run("*.TXT", "nothing");
    EXPECT_EQ(outputLines().at(0), onDrive(GetParam().said));
    const std::string kept = state() + "/failed/" + journals[0];
    EXPECT_EQ(outputLines().at(1), " The journal of the interrupted run is kept in " + kept);
    EXPECT_TRUE(fs::is_regular_file(kept));
    EXPECT_FALSE(fs::exists(state() + "/" + journals[0]));

    EXPECT_EQ(recoverInterruptedUpdates(), 0);  // the next start has nothing more to say of it
    run("*.TXT", "nothing");
    EXPECT_FALSE(listed(onDrive(GetParam().said)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncompletedRecovery,
    ::testing::Values(
        AfterTheCrash{
            "the file changed since", [](Journalled& fixture) { fixture.writeFile("A.TXT", "the user's\n"); },
            " The interrupted update of {C}/A.TXT was not completed: the file was changed since; its new "
            "text is kept in {C}/KORVEXW.000"},
        AfterTheCrash{
            "its work file removed", [](Journalled& fixture) { fs::remove(fixture.host("KORVEXW.000")); },
            " The interrupted update of {C}/A.TXT cannot be completed: its work file {C}/KORVEXW.000 is "
            "gone"},
        AfterTheCrash{
            "the file removed", [](Journalled& fixture) { fs::remove(fixture.host("A.TXT")); },
            " The interrupted update of {C}/A.TXT was not completed: the file is not there any more; its "
            "new text is kept in {C}/KORVEXW.000"}),
    testnames::ByWhat());

}  // namespace
