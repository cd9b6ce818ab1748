// Taking rewriting runs back: the record a run keeps of its changes, and the
// undo that puts every changed file back to its exact bytes, leaving alone a
// file changed since. The rewrites here are made by the test, record by
// record, as a run makes them: the changes recorded, then the file written
// over in place.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/host_io.h"
#include "engine/undo_record.h"
#include "engine/undo_restore.h"
#include "engine/undo_runs.h"
#include "engine_fixture.h"
#include "recorded_rewrite.h"
#include "test_names.h"

namespace {

using undo_testing::Edit;

class Undo : public EngineTest {
public:
    using EngineTest::host;
    using EngineTest::writeFile;

protected:
    void TearDown() override
    {
        setUndoRecordLimit(1LL << 30);
        EngineTest::TearDown();
    }

    void beginRun(const std::string& search = "cat", const std::string& replacement = "dog")
    {
        beginUndoRun(undo_testing::runInfo(++clock, search, replacement));
    }

    std::string realHost(const std::string& relative) const { return dos::resolvedHostPath(host(relative)); }

    FileFingerprint printOf(const std::string& bytes) { return undo_testing::printOf(host("A.TXT"), bytes); }

    // Rewrites one file as a run does (recorded_rewrite.h).
    std::string rewrite(const std::string& name, const std::vector<Edit>& edits, bool ready = true)
    {
        return undo_testing::rewriteRecorded(host(name), "C:\\" + name, edits, ready);
    }

    std::vector<UndoRunRecord> runs() { return keptUndoRuns(); }

    long long clock = 1'800'000'000;
};

struct RunCase {
    const char* what;
    std::string original;
    std::vector<Edit> edits;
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
    beginRun();
    const std::string after = rewrite("A.TXT", c.edits);
    endUndoRun();
    ASSERT_NE(readFile("A.TXT"), c.original);
    EXPECT_EQ(undoableFiles(), 1);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), c.original);
    EXPECT_TRUE(listed(" Restored C:\\A.TXT"));
    EXPECT_TRUE(listed("-- " + std::string("   1") + " files restored. --"));
    EXPECT_EQ(undoableFiles(), 0);
    EXPECT_EQ(undoBegin(0, false), undoNothing);  // once taken back, nothing is left
    EXPECT_TRUE(listed("Nothing to undo."));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoOfARun,
    ::testing::Values(
        RunCase{"replace", "one cat\ntwo\ncat and cat\n", {{1, "one dog\n"}, {3, "dog and dog\n"}}},
        RunCase{"delete", "one cat\ntwo\ncat and cat\nlast", {{1, std::nullopt}, {3, std::nullopt}}},
        // Yes at the first, No at the second, Next File at the third match: one change only.
        RunCase{"next file and no answers", "cat 1\ncat 2\nplain\ncat 3\ncat 4\n", {{1, "dog 1\n"}}},
        RunCase{"replacement that grows and shrinks",
                "a cat\nxx\nthe cat sat\n",
                {{1, "a tiger\n"}, {3, "the  sat\n"}}},
        RunCase{"DOS and Unix line ends, NUL bytes, no last line end",
                std::string("cat\r\nx\0y cat\nz\r\ncat", 19),
                {{1, "dog\r\n"}, {2, std::string("x\0y dog\n", 8)}, {4, "dog"}}},
        RunCase{"every record deleted", "cat\ncat\n", {{1, std::nullopt}, {2, std::nullopt}}}),
    testnames::ByWhat());

TEST_F(Undo, ARunCancelledMidwayRestoresTheFilesItChangedOnly)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\nmore cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    rewrite("B.TXT", {{1, "dog\n"}}, false);  // Cancel at its second match: B keeps its bytes
    endUndoRun();
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].filesChanged(), 1);

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\nmore cat\n");
    EXPECT_FALSE(listed(" Restored C:\\B.TXT"));
}

TEST_F(Undo, AFileLeftAsItWasByTheRewriteIsNotListed)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    rewrite("B.TXT", {{1, "dog\n"}}, false);
    undoFileDropped();  // changed by another program meanwhile: the copy back was given up
    endUndoRun();
    EXPECT_EQ(undoableFiles(), 1);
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
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    rewrite("B.TXT", {{1, "one dog\n"}});
    endUndoRun();
    GetParam().act(*this);
    const bool existed = exists("B.TXT");
    const std::string left = existed ? readFile("B.TXT") : "";

    EXPECT_EQ(undoBegin(0, true), undoIncomplete);  // test mode tells the same
    EXPECT_TRUE(listed(" Not restored C:\\B.TXT: changed since"));
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(listed(" Not restored C:\\B.TXT: changed since"));
    EXPECT_TRUE(listed("-- " + std::string("   1") + " files not restored. --"));
    EXPECT_EQ(exists("B.TXT"), existed);
    if (existed) {
        EXPECT_EQ(readFile("B.TXT"), left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoAfterAChange,
    ::testing::Values(
        AfterRun{"changed by the user", [](Undo& t) { t.writeFile("B.TXT", "one dog\nand more\n"); }},
        AfterRun{"changed to the same length",
                 [](Undo& t) { std::ofstream(t.host("B.TXT"), std::ios::binary | std::ios::in) << "ONE"; }},
        AfterRun{"removed", [](Undo& t) { std::filesystem::remove(t.host("B.TXT")); }},
        AfterRun{"replaced by another file with the same bytes",
                 [](Undo& t) {
                     // made while the old one is still there, so it is surely another file
                     t.writeFile("NEW.TXT", "one dog\n");
                     std::filesystem::rename(t.host("NEW.TXT"), t.host("B.TXT"));
                 }},
        AfterRun{"replaced by a link to a copy",
                 [](Undo& t) {
                     t.writeFile("COPY.TXT", "one dog\n");
                     std::filesystem::remove(t.host("B.TXT"));
                     std::filesystem::create_symlink(t.host("COPY.TXT"), t.host("B.TXT"));
                 }}),
    testnames::ByWhat());

TEST_F(Undo, TwoRunsAreTakenBackInTurn)
{
    writeFile("A.TXT", "cat\nplain\n");
    beginRun("cat", "dog");
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    beginRun("plain", "fancy");
    rewrite("A.TXT", {{2, "fancy\n"}});
    endUndoRun();
    ASSERT_EQ(readFile("A.TXT"), "dog\nfancy\n");

    // The older run first: the file is not what it wrote any more.
    EXPECT_EQ(undoBegin(2, true), undoIncomplete);
    EXPECT_TRUE(listed(" Not restored C:\\A.TXT: changed since"));

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "dog\nplain\n");
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\nplain\n");
    EXPECT_EQ(undoBegin(0, false), undoNothing);
    EXPECT_EQ(undoBegin(1, false), undoNothing);  // the newest, taken back already
    EXPECT_EQ(undoBegin(3, false), undoNothing);
    EXPECT_TRUE(listed("Nothing to undo: 2 runs are kept."));
}

TEST_F(Undo, KeepsInodeOwnerPermissionsAndHardLinks)
{
    writeFile("A.TXT", "cat\n");
    drive.chmod("A.TXT", 0640);
    std::filesystem::create_hard_link(host("A.TXT"), host("LINK.TXT"));
    struct stat was;
    ASSERT_EQ(::stat(host("A.TXT").c_str(), &was), 0);
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    ASSERT_EQ(readFile("LINK.TXT"), "dog\n");

    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    struct stat now;
    ASSERT_EQ(::stat(host("A.TXT").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_nlink, 2u);
    EXPECT_EQ(readFile("LINK.TXT"), "cat\n");
}

TEST_F(Undo, TestModeListsWhatWouldBeRestoredAndChangesNothing)
{
    writeFile("A.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    EXPECT_EQ(undoBegin(0, true), undoAllRestored);
    EXPECT_TRUE(listed(" Would restore C:\\A.TXT"));
    EXPECT_TRUE(listed("-- " + std::string("   1") + " files would have been restored. TEST MODE --"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(undoableFiles(), 1);  // still there to be undone
}

TEST_F(Undo, AFileWhoseCopyBackNeverHappenedCountsAsRestored)
{
    writeFile("A.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    writeFile("A.TXT", "cat\n");  // as a crash just after the record was on the disk leaves it
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_TRUE(listed(" C:\\A.TXT is as it was before the run"));
}

TEST_F(Undo, TheRecordHoldsTheChangesNotTheFile)
{
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
    writeFile("A.TXT", "cat\n" + big);
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_LT(std::filesystem::file_size(runs()[0].recordPath), 1000u);
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n" + big);
}

TEST_F(Undo, ARunWhoseRecordWouldPassItsLimitCannotBeUndone)
{
    setUndoRecordLimit(600);
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", std::string(300, 'x') + " cat\n" + std::string(300, 'y') + " cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    EXPECT_EQ(undoProblemOnce(), "");
    beginUndoFile(realHost("B.TXT"), "C:\\B.TXT", {}, printOf("x"));
    addUndoChange(0, 1, std::string(300, 'x') + " cat\n", std::string(300, 'x') + " dog\n");
    addUndoChange(305, 2, std::string(300, 'y') + " cat\n", std::string(300, 'y') + " dog\n");
    EXPECT_FALSE(undoFileReady(printOf("y")));
    EXPECT_EQ(undoProblemOnce(), "The record of this run would pass 1 GB: the run cannot be undone");
    EXPECT_EQ(undoProblemOnce(), "");  // said once
    endUndoRun();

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
    writeFile("A.TXT", "cat\n");
    undoruns = 3;
    for (int i = 0; i < 5; ++i) {
        beginRun();
        rewrite("A.TXT", {{1, "version " + std::to_string(i) + "\n"}});
        endUndoRun();
    }
    EXPECT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs().front().info.time, clock);  // the newest are the ones kept

    undoruns = 0;  // no record at all
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    EXPECT_EQ(runs().size(), 3u);
    EXPECT_EQ(runs().front().info.time, clock - 1);
}

TEST_F(Undo, ARunThatChangedNoFileKeepsNoRecord)
{
    writeFile("A.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}}, false);
    undoFileDropped();
    endUndoRun();
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(undoRunsList(), undoNothing);
    EXPECT_TRUE(listed("No runs kept."));
}

TEST_F(Undo, AKilledRunCanBeTakenBackForTheFilesItGotReady)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    rewrite("B.TXT", {{1, "dog\n"}}, false);  // killed before B's record was complete
    const std::string record = runs().at(0).recordPath;
    resetUndoRecorder();  // as the killed process leaves the record (no end, lock gone)
    {
        // and with half an entry written at its end
        std::ofstream(record, std::ios::binary | std::ios::app) << "C\x40";
    }
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\n");
    EXPECT_EQ(undoableFiles(), 0);  // the mark of the undo was read back past the cut
}

TEST_F(Undo, ARunGoingOnIsNotTakenBack)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    beginRun();
    rewrite("B.TXT", {{1, "dog\n"}});
    // The second run is still going (its record locked): the last finished run is the first.
    EXPECT_EQ(undoBegin(1, false), undoIncomplete);
    EXPECT_EQ(readFile("B.TXT"), "dog\n");
    EXPECT_EQ(undoBegin(0, false), undoAllRestored);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    endUndoRun();
}

TEST_F(Undo, TheListOfKeptRunsTellsTimePathSearchFilesAndChanges)
{
    writeFile("A.TXT", "cat\ncat\n");
    writeFile("B.TXT", "cat\n");
    beginRun("cat", "dog");
    rewrite("A.TXT", {{1, "dog\n"}, {2, "dog\n"}});
    rewrite("B.TXT", {{1, "dog\n"}});
    endUndoRun();
    beginRun("dog", "");
    rewrite("B.TXT", {{1, std::nullopt}});
    endUndoRun();
    undoBegin(0, false);

    EXPECT_EQ(undoRunsList(), undoAllRestored);
    const std::vector<std::string> lines = outputLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "  1  ");
    EXPECT_NE(lines[0].find("C:\\*.TXT  delete \"dog\"  1 file, 1 change, taken back"), std::string::npos);
    EXPECT_NE(lines[1].find("C:\\*.TXT  replace \"cat\" with \"dog\"  2 files, 3 changes"),
              std::string::npos);
    EXPECT_EQ(lines[1].find("taken back"), std::string::npos);
}

TEST_F(Undo, ARecordThatDoesNotGiveBackTheOldBytesWritesNothing)
{
    writeFile("A.TXT", "cat\n");
    beginRun();
    dos::FileId id;
    ASSERT_EQ(dos::hostFileIdentity(host("A.TXT"), id), 0);
    beginUndoFile(realHost("A.TXT"), "C:\\A.TXT", id, printOf("something else\n"));
    addUndoChange(0, 1, "cat\n", "dog\n");
    ASSERT_TRUE(undoFileReady(printOf("dog\n")));
    writeFile("A.TXT", "dog\n");
    endUndoRun();
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_TRUE(listed(" Unable to restore C:\\A.TXT: its record does not give back its old bytes"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

TEST_F(Undo, AFileThatCannotBeWrittenIsListedAndCanBeRestoredLater)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    writeFile("A.TXT", "cat\n");
    beginRun();
    rewrite("A.TXT", {{1, "dog\n"}});
    endUndoRun();
    drive.chmod("A.TXT", 0444);
    EXPECT_EQ(undoBegin(0, false), undoIncomplete);
    EXPECT_TRUE(listed(" Unable to restore C:\\A.TXT: it cannot be opened for writing (Permission denied)"));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    drive.chmod("A.TXT", 0644);
    EXPECT_EQ(undoBegin(1, false), undoAllRestored);  // the run by its number: the file left is tried again
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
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
        EXPECT_EQ(undoruns, value) << line;
    }
}

}  // namespace
