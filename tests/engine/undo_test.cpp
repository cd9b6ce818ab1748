// Taking rewriting runs back: the record each run keeps of its changes, and
// the undo that puts every changed file back to its exact bytes through the
// crash-safe copy back, leaving alone a file changed since. Most runs here
// are real runs of the engine; the record's own limits are tried on rewrites
// the test records itself (recorded_rewrite.h).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/host_file.h"
#include "engine/rewrite_journal.h"
#include "engine/undo_command.h"
#include "engine/undo_format.h"
#include "engine/undo_record.h"
#include "engine/undo_runs.h"
#include "engine/undo_store.h"
#include "engine_fixture.h"
#include "recorded_rewrite.h"
#include "test_names.h"

namespace {

using undo_testing::Edit;

class Undo : public EngineTest {
public:
    using EngineTest::host;
    using EngineTest::readFile;
    using EngineTest::writeFile;

    // A rewriting run over C:\*.TXT; answers for its questions, none: change all.
    void rewrite(const std::string& search, const std::string& replacement, const std::string& answers = "")
    {
        engine::runRequest().options.y = answers.empty() ? 1 : 0;
        engine::runRequest().options.deleting = replacement.empty() ? 1 : 0;
        ui.answers.assign(answers.begin(), answers.end());
        run("C:\\*.TXT", search, replacement);
    }
    std::string shown(const std::string& name) const { return host(name).string(); }
    using EngineTest::run;
    // A run recorded by the test itself, of one that searched the folder given.
    void beginRecordedRunIn(const std::string& folder)
    {
        UndoRunInfo info = undo_testing::runInfo(++clock, "cat", "dog");
        info.folder = dos::realHostPath(host(folder));
        beginUndoRun(info);
    }
    std::string recorded(const std::string& name, const std::vector<Edit>& edits, bool ready = true)
    {
        return undo_testing::rewriteRecorded(host(name), shown(name), edits, ready);
    }

protected:
    void TearDown() override
    {
        setUndoRecordLimit(1LL << 30);
        EngineTest::TearDown();
    }
    std::vector<UndoRunRecord> runs() { return keptUndoRuns(); }
    // A run recorded by the test itself, for what a real run cannot be made to do.
    void beginRecordedRun() { beginUndoRun(undo_testing::runInfo(++clock, "cat", "dog")); }

    long long clock = 1'800'000'000;
};

struct RunCase {
    const char* what;
    std::string original;
    std::string search, replacement;
    std::string answers;  // "": no questions
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.what;
}

class UndoOfARun : public Undo, public ::testing::WithParamInterface<RunCase> {};

// Whatever the run did to the file, the undo gives back its bytes exactly.
TEST_P(UndoOfARun, GivesBackTheExactBytes)
{
    const RunCase& c = GetParam();
    writeFile("A.TXT", c.original);
    writeFile("B.TXT", "no match here\n");
    rewrite(c.search, c.replacement, c.answers);
    ASSERT_NE(readFile("A.TXT"), c.original);
    EXPECT_EQ(undoableFiles(), 1);

    EXPECT_EQ(undoBegin(0, true), undoAllRestored);
    EXPECT_TRUE(listed(" Would restore " + shown("A.TXT")));
    EXPECT_NE(readFile("A.TXT"), c.original);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), c.original);
    EXPECT_EQ(outputLines().at(2), " Restored " + shown("A.TXT"));
    EXPECT_TRUE(listed("--    1 file restored. --"));
    EXPECT_EQ(undoableFiles(), 0);
    EXPECT_EQ(undoBegin(0, false), undoNothing);  // once taken back, nothing is left
    EXPECT_TRUE(listed("Nothing to undo."));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoOfARun,
    ::testing::Values(RunCase{"replace", "one cat\ntwo\ncat and cat\n", "cat", "dog", ""},
                      RunCase{"delete", "one cat\ntwo\ncat and cat\nlast", "cat", "", ""},
                      // Yes, then No, then Next File at the third match: one change only.
                      RunCase{"next file and no answers", "cat 1\ncat 2\nplain\ncat 3\ncat 4\n", "cat", "dog",
                              "YNX"},
                      RunCase{"a replacement that grows", "a cat\nxx\nthe cat sat\n", "cat", "tiger", ""},
                      RunCase{"a replacement that shrinks", "a cat\nxx\nthe cat sat\n", "cat", "c", ""},
                      RunCase{"DOS and Unix line ends, NUL bytes, no last line end",
                              std::string("cat\r\nx\0y cat\nz\r\ncat", 19), "cat", "dog", ""},
                      RunCase{"a Ctrl-Z and text after it", "cat\n\x1a hidden cat\n", "cat", "dog", ""},
                      RunCase{"every record deleted", "cat\ncat\n", "cat", "", ""}),
    testnames::ByWhat());

TEST_F(Undo, ARunCancelledMidwayIsTakenBackForTheFilesItChanged)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\nmore cat\n");
    rewrite("cat", "dog", "YYC");  // A changed; Cancel at B's second match: B keeps its bytes
    ASSERT_EQ(readFile("A.TXT"), "dog\n");
    ASSERT_EQ(readFile("B.TXT"), "cat\nmore cat\n");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].filesChanged(), 1);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\nmore cat\n");
    EXPECT_FALSE(listed(" Restored " + shown("B.TXT")));
}

// A barrier that fails before a file is touched: the record says the file
// was left alone, and the undo has nothing to do for it.
TEST_F(Undo, AFileAFailedBarrierLeftAloneIsNotTakenBack)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    // Asked, each file has a barrier of its own: A's work file, A's copy
    // before B's question, then B's, which fails: B is left alone.
    dos::failSyncsAfter(2);
    rewrite("cat", "dog", "YY");
    dos::clearFaults();
    ASSERT_EQ(readFile("A.TXT"), "dog\n");
    ASSERT_EQ(readFile("B.TXT"), "cat\n");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].filesChanged(), 1);
    EXPECT_EQ(runs()[0].filesToRestore(), 1);

    writeFile("B.TXT", "cat, then the user's own\n");
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat, then the user's own\n");
}

TEST_F(Undo, RunsThatChangeNothingKeepNoRecord)
{
    writeFile("A.TXT", "cat\n");
    rewrite("cat", "dog", "N");  // No: nothing changed
    engine::runRequest().options.testmode = 1;
    rewrite("cat", "dog");
    engine::runRequest().options.testmode = 0;
    run("C:\\*.TXT", "cat");  // a listing run
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(undoRunsList(), undoNothing);
    EXPECT_TRUE(listed("No runs kept."));
}

struct AfterRun {
    const char* what;
    std::function<void(Undo&)> act;
};

void PrintTo(const AfterRun& c, std::ostream* os)
{
    *os << c.what;
}

class UndoAfterAChange : public Undo, public ::testing::WithParamInterface<AfterRun> {};

// A file that is not what the run wrote is never touched: the others are
// restored, the file is listed, and the undo tells of it.
TEST_P(UndoAfterAChange, LeavesTheFileAloneAndSaysSo)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "one cat\n");
    rewrite("cat", "dog");
    GetParam().act(*this);
    const bool existed = exists("B.TXT");
    const std::string left = existed ? readFile("B.TXT") : "";

    EXPECT_EQ(undoBegin(0, true), undoIncomplete);  // test mode tells the same
    EXPECT_TRUE(listed(" Not restored " + shown("B.TXT") + ": changed since"));
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(listed(" Not restored " + shown("B.TXT") + ": changed since"));
    EXPECT_TRUE(listed("--    1 file not restored. --"));
    EXPECT_EQ(exists("B.TXT"), existed);
    if (existed) {
        EXPECT_EQ(readFile("B.TXT"), left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoAfterAChange,
    ::testing::Values(
        AfterRun{"changed by the user",
                 [](Undo& fixture) { fixture.writeFile("B.TXT", "one dog\nand more\n"); }},
        AfterRun{"changed to the same length",
                 [](Undo& fixture) {
                     std::ofstream(fixture.host("B.TXT"), std::ios::binary | std::ios::in) << "ONE";
                 }},
        AfterRun{"removed", [](Undo& fixture) { std::filesystem::remove(fixture.host("B.TXT")); }},
        AfterRun{"replaced by another file with the same bytes",
                 [](Undo& fixture) {
                     // made while the old one is still there, so it is surely another file
                     fixture.writeFile("NEW.TXT", fixture.readFile("B.TXT"));
                     std::filesystem::rename(fixture.host("NEW.TXT"), fixture.host("B.TXT"));
                 }},
        AfterRun{"replaced by a link to a copy",
                 [](Undo& fixture) {
                     fixture.writeFile("COPY.TXT", fixture.readFile("B.TXT"));
                     std::filesystem::remove(fixture.host("B.TXT"));
                     std::filesystem::create_symlink(fixture.host("COPY.TXT"), fixture.host("B.TXT"));
                 }}),
    testnames::ByWhat());

TEST_F(Undo, TwoRunsAreTakenBackInTurn)
{
    writeFile("A.TXT", "cat\nplain\n");
    rewrite("cat", "dog");
    rewrite("plain", "fancy");
    ASSERT_EQ(readFile("A.TXT"), "dog\nfancy\n");

    // The older run first: the file is not what it wrote any more.
    EXPECT_EQ(undoBegin(2, false), undoIncomplete);
    EXPECT_TRUE(listed(" Not restored " + shown("A.TXT") + ": changed since"));
    EXPECT_EQ(readFile("A.TXT"), "dog\nfancy\n");

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "dog\nplain\n");
    // Nothing of the older run was restored, so it is not taken back yet: it comes next.
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\nplain\n");
    EXPECT_EQ(undoBegin(0, false), undoNothing);
    EXPECT_EQ(undoBegin(1, false), undoNothing);  // the newest, taken back already
    EXPECT_EQ(undoBegin(3, false), undoNothing);
    EXPECT_TRUE(listed("Nothing to undo: 2 runs are kept."));
}

struct QuestionCase {
    const char* name;
    std::string a, b;  // the two files before the run
    std::string search, replacement;
    std::string counts;  // what the question says the run did
};

std::string localTimeText(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class UndoQuestion : public Undo, public ::testing::WithParamInterface<QuestionCase> {};

// The question names the run by its time and says what it did, one thing
// and many each in its own words.
TEST_P(UndoQuestion, NamesTheRunAndWhatItDid)
{
    const QuestionCase& c = GetParam();
    writeFile("A.TXT", c.a);
    writeFile("B.TXT", c.b);
    const std::time_t before = std::time(nullptr);
    rewrite(c.search, c.replacement);
    const std::time_t after = std::time(nullptr);

    const UndoableRun run = undoableRun();
    const std::string question = undoQuestion(run);
    const std::string tail = " that " + c.counts + "?";
    EXPECT_TRUE(question == "Undo the run of " + localTimeText(before) + tail ||
                question == "Undo the run of " + localTimeText(after) + tail)
        << question;
    EXPECT_EQ(run.files, undoableFiles());

    ASSERT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(undoableRun().files, 0);  // nothing left to ask about
}

INSTANTIATE_TEST_SUITE_P(Counts, UndoQuestion,
                         ::testing::Values(QuestionCase{"OneRecordOneFile", "cat\n", "plain\n", "cat", "dog",
                                                        "replaced 1 string in 1 file"},
                                           QuestionCase{"ManyRecordsManyFiles", "cat\ncat cat\n", "a cat\n",
                                                        "cat", "dog", "replaced 4 strings in 2 files"},
                                           QuestionCase{"DeletedRecords", "cat\nplain\ncat\n", "plain\n",
                                                        "cat", "", "deleted 2 records in 1 file"}),
                         [](const ::testing::TestParamInfo<QuestionCase>& named) {
                             return std::string(named.param.name);
                         });

TEST_F(Undo, KeepsInodeOwnerPermissionsAndHardLinks)
{
    writeFile("A.TXT", "cat\n");
    drive.chmod("A.TXT", 0640);
    std::filesystem::create_hard_link(host("A.TXT"), host("LINK.DAT"));
    struct stat was;
    ASSERT_EQ(::stat(host("A.TXT").c_str(), &was), 0);
    rewrite("cat", "dog");
    ASSERT_EQ(readFile("LINK.DAT"), "dog\n");

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    struct stat now;
    ASSERT_EQ(::stat(host("A.TXT").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_nlink, 2u);
    EXPECT_EQ(readFile("LINK.DAT"), "cat\n");
}

class UndoKilled : public Undo, public ::testing::WithParamInterface<const char*> {};

// Killed at each point of the copy back, by a hook of the file services: the
// next start finishes the restore from its copy, and the undo counts the
// file as restored when asked again.
TEST_P(UndoKilled, TheNextStartFinishesTheRestore)
{
    const std::string original = manyLines("dog", 3000);  // several pages; the rewrite is longer
    writeFile("A.TXT", original);
    rewrite("dog", "cat");
    ASSERT_EQ(readFile("A.TXT"), manyLines("cat", 3000));
    ASSERT_TRUE(killedAt(GetParam(), [] { undoBegin(0, false); })) << "the undo was not killed there";
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("A.TXT"), original);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    const std::string recovered = " The interrupted update of " + shown("A.TXT") + " was completed from ";
    EXPECT_EQ(outputLines().front().substr(0, recovered.size()), recovered);
    EXPECT_TRUE(listed(' ' + shown("A.TXT") + " is as it was before the run"));
    EXPECT_EQ(undoableFiles(), 0);
    // No copy is left beside the records.
    for (const std::string& name : dos::folderNames(undoFolder()))
        EXPECT_EQ(name.rfind("restore-", 0), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Points, UndoKilled, ::testing::ValuesIn(copyBackPoints), copyBackPointName);

TEST_F(Undo, ARunKilledDuringItsCopyBackCanBeTakenBackAfterTheNextStart)
{
    writeFile("A.TXT", manyLines("cat", 3000));
    ASSERT_TRUE(killedAt("overwrite.half", [this] { rewrite("cat", "dog"); }));
    EXPECT_EQ(recoverInterruptedUpdates(), 0);  // the copy back is finished from the work file
    ASSERT_EQ(readFile("A.TXT"), manyLines("dog", 3000));
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), manyLines("cat", 3000));
}

TEST_F(Undo, TheRecordHoldsTheChangesNotTheFile)
{
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
    writeFile("A.TXT", "cat\n" + big);
    rewrite("cat", "dog");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_LT(undo_store::runBytes(runs()[0].sequence), 1000);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n" + big);
}

TEST_F(Undo, ARunWhoseRecordWouldPassItsLimitSaysSoOnceAndCannotBeUndone)
{
    setUndoRecordLimit(1000);
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", std::string(300, 'x') + " cat\n" + std::string(300, 'y') + " cat\n");
    writeFile("C.TXT", std::string(400, 'z') + " cat\n");
    rewrite("cat", "dog");
    EXPECT_EQ(readFile("C.TXT"), std::string(400, 'z') + " dog\n");  // the run itself goes on
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         " The record of this run would pass 1 GB: the run cannot be undone"),
              1);

    ASSERT_EQ(runs().size(), 1u);
    EXPECT_FALSE(runs()[0].canBeUndone());
    EXPECT_EQ(undoableFiles(), 0);
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_TRUE(listed(" This run cannot be undone: its record would have passed 1 GB"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");  // nothing of it is put back
    EXPECT_EQ(undoRunsList(), undoAllRestored);
    EXPECT_NE(outputLines().at(0).find(", cannot be undone"), std::string::npos);
}

TEST_F(Undo, OnlyTheLastUndoRunsAreKept)
{
    writeFile("A.TXT", "v0\n");
    applySetting("UNDORUNS=3");
    for (int i = 0; i < 5; ++i) rewrite('v' + std::to_string(i), 'v' + std::to_string(i + 1));
    ASSERT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs().front().info.search, "v4");  // the newest are the ones kept
    EXPECT_EQ(runs().back().info.search, "v2");

    applySetting("UNDORUNS=0");  // no record at all
    rewrite("v5", "v6");
    EXPECT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs().front().info.search, "v4");
}

// Four strings in three records, then the three records deleted.
TEST_F(Undo, TheListOfKeptRunsTellsTimePathSearchFilesAndChanges)
{
    writeFile("A.TXT", "cat cat\ncat\n");
    writeFile("B.TXT", "cat\n");
    rewrite("cat", "dog");
    rewrite("dog", "");
    undoBegin(0, false);

    EXPECT_EQ(undoRunsList(), undoAllRestored);
    const std::vector<std::string> lines = outputLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "  1  ");
    const std::string path = shown("") + "*.TXT";
    EXPECT_NE(lines[0].find(path + "  delete \"dog\"  2 files, 3 records deleted, taken back"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(path + "  replace \"cat\" with \"dog\"  2 files, 4 strings replaced"),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(lines[1].find("taken back"), std::string::npos);
}

TEST_F(Undo, AFullDiskDuringTheRestoreKeepsTheOldTextForTheNextStart)
{
    const std::string original = manyLines("cat", 3000);
    writeFile("A.TXT", original);
    rewrite("cat", "dog");
    dos::failWritesAfter(2 * dos::overwritePage);  // the disk is full after two pages of the file
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    dos::clearFaults();
    const std::string failure = " Unable to restore " + shown("A.TXT") + ": the write failed (Disk full)";
    EXPECT_EQ(outputLines().at(2).substr(0, failure.size()), failure);
    EXPECT_NE(readFile("A.TXT"), original);

    abandonJournal();  // as the process leaves it when it ends; the next start:
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("A.TXT"), original);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_TRUE(listed(' ' + shown("A.TXT") + " is as it was before the run"));
}

// What a real run cannot be made to do, on rewrites recorded by the test.
TEST_F(Undo, AKilledRunCanBeTakenBackForTheFilesItGotReady)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    beginRecordedRun();
    recorded("A.TXT", {{1, "dog\n"}});
    recorded("B.TXT", {{1, "dog\n"}}, false);  // killed before B's record was complete
    resetUndoRecorder();                       // as the killed process leaves the record (no end, lock gone)
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\n");
    EXPECT_EQ(undoableFiles(), 0);  // the mark of the undo was read back
}

TEST_F(Undo, ARunGoingOnIsNotTakenBack)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    rewrite("cat", "dog");
    writeFile("A.TXT", "cat\n");
    beginRecordedRun();
    recorded("B.TXT", {{1, "cow\n"}});
    // The second run is still going (its record locked): the last finished run is the first.
    EXPECT_EQ(undoBegin(1, false), undoIncomplete);
    EXPECT_EQ(readFile("B.TXT"), "cow\n");
    EXPECT_EQ(undoableFiles(), 2);
    endUndoRun();
    EXPECT_EQ(undoableFiles(), 1);
}

TEST_F(Undo, ARecordThatDoesNotGiveBackTheOldBytesWritesNothing)
{
    writeFile("A.TXT", "cat\n");
    beginRecordedRun();
    dos::FileId id;
    ASSERT_EQ(dos::hostFileId(host("A.TXT"), &id), 0);
    beginUndoFile(dos::realHostPath(host("A.TXT")), shown("A.TXT"), id, -1);
    addUndoChange(0, 1, "cat\n", "dog\n");
    ASSERT_TRUE(undoFileReady(undo_testing::printOf("something else\n"), undo_testing::printOf("dog\n"), 1));
    writeFile("A.TXT", "dog\n");
    endUndoRun();
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_TRUE(
        listed(" Unable to restore " + shown("A.TXT") + ": its record does not give back its old bytes"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

TEST_F(Undo, AFileWhoseCopyBackNeverHappenedCountsAsRestored)
{
    writeFile("A.TXT", "cat\n");
    rewrite("cat", "dog");
    writeFile("A.TXT", "cat\n");  // as a crash just after the record was on the disk leaves it
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_TRUE(listed(' ' + shown("A.TXT") + " is as it was before the run"));
}

TEST_F(Undo, UndoRunsComesFromTheSettingsFile)
{
    for (const auto& [line, value] : std::vector<std::pair<std::string, long>>{{"UNDORUNS=5", 5},
                                                                               {"undoruns = 0", 0},
                                                                               {"UNDORUNS=-3", 0},
                                                                               {"UNDORUNS=x", 0},
                                                                               {"UNDORUNS=1000", 1000},
                                                                               {"UNDORUNS=1001", 1000}}) {
        std::string text = line;
        parseIniLine(text.data());
        EXPECT_EQ(engine::settings().undoruns, value) << line;
    }
}

// No file is written over without the journal that lets the next start finish it.
TEST_F(Undo, ARestoreWhoseJournalCannotBeWrittenLeavesTheFileAsTheRunLeftIt)
{
    writeFile("A.TXT", "cat\n");
    rewrite("cat", "dog");
    dos::failHostAppendsAfter(0);
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_TRUE(listed(" Unable to restore " + shown("A.TXT") +
                       ": its recovery record could not be written (Disk full)"));
    for (const std::string& name : dos::folderNames(undoFolder()))
        EXPECT_EQ(name.rfind("restore-", 0), std::string::npos) << name;
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);  // nothing of it was taken back
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
}

struct Outside {
    const char* what;
    // Makes the run's record name a file outside its folder, C:\T; the file's name.
    std::function<std::string(Undo&)> make;
};

void PrintTo(const Outside& o, std::ostream* os)
{
    *os << o.what;
}

class UndoOutsideTheRunsFolder : public Undo, public ::testing::WithParamInterface<Outside> {};

// Whatever a record names, an undo writes nothing outside the folder its run
// searched: the file is left alone, and named.
TEST_P(UndoOutsideTheRunsFolder, LeavesTheFileAloneAndSaysSo)
{
    writeFile("T/IN.TXT", "cat\n");
    const std::string name = GetParam().make(*this);
    const std::string left = readFile(name);
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_EQ(readFile(name), left);
    EXPECT_TRUE(listed(" Not restored " + shown(name) + ": it lies outside the run's folder")) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoOutsideTheRunsFolder,
                         ::testing::Values(Outside{"named outside it by its record",
                                                   [](Undo& fixture) {
                                                       fixture.writeFile("ELSE/OUT.TXT", "cat\n");
                                                       fixture.beginRecordedRunIn("T");
                                                       fixture.recorded("ELSE/OUT.TXT", {{1, "dog\n"}});
                                                       endUndoRun();
                                                       return std::string("ELSE/OUT.TXT");
                                                   }},
                                           Outside{"reached through a folder made a link since",
                                                   [](Undo& fixture) {
                                                       fixture.writeFile("T/SUB/A.TXT", "cat\n");
                                                       engine::runRequest().options.recurse = 1;
                                                       engine::runRequest().options.y = 1;
                                                       fixture.run("C:\\T\\*.TXT", "cat", "dog");
                                                       engine::runRequest().options.recurse = 0;
                                                       std::filesystem::create_directories(
                                                           fixture.host("ELSE"));
                                                       std::filesystem::rename(fixture.host("T/SUB"),
                                                                               fixture.host("ELSE/SUB"));
                                                       std::filesystem::create_directory_symlink(
                                                           "../ELSE/SUB", fixture.host("T/SUB"));
                                                       return std::string("T/SUB/A.TXT");
                                                   }}),
                         testnames::ByWhat());

// A file removed and made again in its place may get the same inode number,
// and the bytes the run wrote: the time it was made tells it is another file.
TEST_F(Undo, AFileMadeAgainInItsPlaceIsChangedSince)
{
    writeFile("A.TXT", "cat\n");
    rewrite("cat", "dog");
    dos::HostFacts was;
    ASSERT_EQ(dos::hostFacts(host("A.TXT"), &was), 0);
    if (was.bornAt < 0) GTEST_SKIP() << "this file system keeps no time of making";
    std::filesystem::remove(host("A.TXT"));
    // Made once the clock file systems stamp files by has moved on, until one
    // gets the inode number back (each kept, so that the next takes another).
    timespec now{};
    do ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (now.tv_sec * 1000000000LL + now.tv_nsec <= was.bornAt);
    bool cameBack = false;
    for (int i = 0; i < 50 && !cameBack; ++i) {
        writeFile("MADE" + std::to_string(i) + ".DAT", "dog\n");
        dos::HostFacts made;
        ASSERT_EQ(dos::hostFacts(host("MADE" + std::to_string(i) + ".DAT"), &made), 0);
        if (made.id == was.id) {
            std::filesystem::rename(host("MADE" + std::to_string(i) + ".DAT"), host("A.TXT"));
            cameBack = true;
        }
    }
    if (!cameBack) GTEST_SKIP() << "the file system gave the inode number to no new file";
    EXPECT_EQ(undoBegin(0, true), undoIncomplete);
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_TRUE(listed(" Not restored " + shown("A.TXT") + ": changed since"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

struct EarlierRecord {
    const char* what;
    HashKind kind;
};

void PrintTo(const EarlierRecord& r, std::ostream* os)
{
    *os << r.what;
}

class UndoOfAnEarlierRecord : public Undo, public ::testing::WithParamInterface<EarlierRecord> {};

// The record file an earlier program left is moved into the store the first
// time the kept runs are read, and goes only then; its run is listed, asked
// about and taken back as it was kept, and moved once only.
TEST_P(UndoOfAnEarlierRecord, IsMovedOverOnceAndTakenBack)
{
    writeFile("A.TXT", "one dog\n");
    ASSERT_EQ(dos::makePrivateFolder(undoFolder()), 0);
    const std::string record = undoFolder() + "/run-00000007.kvu";
    std::ofstream(record, std::ios::binary)
        << undo_testing::earlierRecord(GetParam().kind, host("A.TXT"), shown("A.TXT"), "one cat\n",
                                       "one dog\n", dos::realHostPath(host("")));
    ::chmod(record.c_str(), 0600);

    EXPECT_EQ(undoRunsList(), undoAllRestored);
    EXPECT_NE(outputLines().at(0).find("replace \"cat\" with \"dog\"  1 file, 1 change"), std::string::npos)
        << outputLines().at(0);
    EXPECT_FALSE(std::filesystem::exists(record));
    // It kept the records changed, not the strings replaced in them.
    EXPECT_NE(undoQuestion(undoableRun()).find(" that changed 1 record in 1 file?"), std::string::npos);
    EXPECT_EQ(runs().at(0).hashKind, GetParam().kind);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "one cat\n");
    const std::vector<UndoRunRecord> kept = runs();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].takenBack);
    EXPECT_EQ(kept[0].filesToRestore(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoOfAnEarlierRecord,
    ::testing::Values(EarlierRecord{"FNV-1a, without times of making and folder", HashKind::fnv},
                      EarlierRecord{"XXH3, with times of making and folder", HashKind::xxh3}),
    testnames::ByWhat());

// A record this program writes says it hashes with XXH3, and its fingerprints are XXH3's.
TEST_F(Undo, ANewRecordHoldsXxh3Fingerprints)
{
    writeFile("A.TXT", "one cat\n");
    rewrite("cat", "dog");
    const std::vector<UndoRunRecord> runs = keptUndoRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].hashKind, HashKind::xxh3);
    ASSERT_EQ(runs[0].files.size(), 1u);
    EXPECT_EQ(runs[0].files[0].before, (FileFingerprint{8, XXH3_64bits("one cat\n", 8), HashKind::xxh3}));
    EXPECT_EQ(runs[0].files[0].after, (FileFingerprint{8, XXH3_64bits("one dog\n", 8), HashKind::xxh3}));
    EXPECT_FALSE(runs[0].movedOver);
}

struct KilledEarly {
    const char* what;
    std::string text;  // of B.TXT, the file the killed run is asked about
    int question;      // the run is killed as this question is asked
    bool recordBegun;  // its changes so far filled the record's buffer: the record was begun
};

void PrintTo(const KilledEarly& k, std::ostream* os)
{
    *os << k.what;
}

class UndoOfARunKilledEarly : public Undo, public ::testing::WithParamInterface<KilledEarly> {};

// A run killed before its first change leaves no record: nothing of it can
// be taken back, the list does not show it, and it takes no kept run's place.
TEST_P(UndoOfARunKilledEarly, LeavesNoRecordAndTakesNoPlace)
{
    const KilledEarly& k = GetParam();
    applySetting("UNDORUNS=2");
    writeFile("A.TXT", "first\n");
    rewrite("first", "one");  // kept
    writeFile("B.TXT", k.text);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static int asked = 0;
        static int killAt = 0;
        killAt = k.question;
        ui.onAsk = [] {
            if (++asked == killAt) raise(SIGKILL);
        };
        rewrite("cat", "dog", std::string(static_cast<std::size_t>(k.question), 'Y'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed there";
    ASSERT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("B.TXT"), k.text);
    // Begun or not, the record of the killed run is not one of the kept runs.
    EXPECT_EQ(undo_store::storedRuns().size(), k.recordBegun ? 2u : 1u);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].info.search, "first");
    EXPECT_EQ(undoRunsList(), undoAllRestored);
    EXPECT_EQ(outputLines().size(), 1u);

    writeFile("C.TXT", "third\n");
    rewrite("third", "three");
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[0].info.search, "third");
    EXPECT_EQ(runs()[1].info.search, "first");  // still kept
    // The killed run's record is gone with the prune.
    EXPECT_EQ(undo_store::storedRuns(), (std::vector<long long>{runs()[0].sequence, runs()[1].sequence}));
}

std::string manyMatches()
{
    // More than the megabyte of changes the record gathers before it writes them.
    std::string text;
    for (int i = 0; i < 9000; ++i) text += "cat " + std::string(60, 'x') + " " + std::to_string(i) + "\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoOfARunKilledEarly,
                         ::testing::Values(KilledEarly{"at its first question", "cat\n", 1, false},
                                           KilledEarly{"after a megabyte of changes, before its file is done",
                                                       manyMatches(), 8999, true}),
                         testnames::ByWhat());

// Records that cannot be used are named after the list: a run's record is
// never passed by without a word.
TEST_F(Undo, TheListOfKeptRunsNamesTheRecordsItCannotUse)
{
    writeFile("A.TXT", "cat\n");
    rewrite("cat", "dog");
    const std::string folder = undoFolder();
    ASSERT_EQ(dos::makePrivateFolder(folder), 0);
    const auto plant = [&folder](const std::string& name, const std::string& bytes, unsigned mode) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        ::chmod((folder + "/" + name).c_str(), mode);
        return folder + "/" + name;
    };
    const std::string empty = plant("run-00000050.kvu", "", 0600);
    const std::string damaged = plant("run-00000051.kvu", "not a record at all", 0600);
    writeFile("B.TXT", "one dog\n");
    const std::string open = plant("run-00000052.kvu",
                                   undo_testing::earlierRecord(HashKind::xxh3, host("B.TXT"), shown("B.TXT"),
                                                               "one cat\n", "one dog\n", ""),
                                   0622);

    EXPECT_EQ(undoRunsList(), undoIncomplete);
    const std::vector<std::string> lines = outputLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 5), "  1  ");
    EXPECT_NE(lines[0].find("replace \"cat\" with \"dog\"  1 file, 1 string replaced"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], " Ignored " + open + ": it is not private to you");
    EXPECT_EQ(lines[2], " The record " + damaged + " cannot be read");
    EXPECT_EQ(lines[3], " The record " + empty + " is empty");
    // The run is taken back as if they were not there, and they are left as they are.
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    for (const std::string& path : {empty, damaged, open}) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

}  // namespace
