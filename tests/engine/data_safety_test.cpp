// No run may lose or corrupt a file: NUL bytes, long lines, Ctrl-Z, stray
// carriage returns, full disks, failed copies, permissions, odd file types.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine/rewrite_journal.h"
#include "engine/state_folder.h"
#include "engine_fixture.h"
#include "test_names.h"
#include "unprivileged.h"

namespace {

class DataSafety : public EngineTest {
protected:
    void replaceAll(const std::string& path, const std::string& search, const std::string& rep)
    {
        engine::runRequest().options.y = 1;
        run(path, search, rep);
    }
    // Whether a line of the list starts with prefix (a " Unable to update" line goes on with its reason).
    bool listedStart(const std::string& prefix) const
    {
        for (const std::string& line : outputLines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Files of the first count work file names, each holding "taken".
    void takeWorkFileNames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "KORVEXW.%03d", i);
            writeFile(name, "taken");
        }
    }
    std::vector<std::string> workFiles()
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            if (entry.path().filename().string().rfind("KORVEXW.", 0) == 0)
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(DataSafety, RecordsWithNulBytesAreWrittenBackWhole)
{
    writeFile("A.TXT", std::string("x\0y\na\0b cat\0z\n", 14));
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), std::string("x\0y\na\0b dog\0z\n", 14));
    EXPECT_TRUE(listed("a b cat z"));  // shown with a blank for the NUL
}

TEST_F(DataSafety, MatchesAfterANulByteAreFound)
{
    writeFile("A.TXT", std::string("\0\0cat\n", 6));
    run("*.TXT", "cat");
    EXPECT_TRUE(listed("  cat"));
}

struct Kept {
    const char* what;
    std::string before;  // the file
    std::string after;   // the file after cat -> dog: only the change swapped
};

void PrintTo(const Kept& k, std::ostream* os)
{
    *os << k.what;
}

class EveryByteKept : public DataSafety, public ::testing::WithParamInterface<Kept> {};

// A rewrite changes the replaced occurrences and nothing else: each line keeps
// its own end, and every byte the text view does not show stays where it was.
TEST_P(EveryByteKept, OnlyTheChangeChanges)
{
    writeFile("A.TXT", GetParam().before);
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), GetParam().after);
    EXPECT_FALSE(listedStart(" Unable to update"));
    EXPECT_TRUE(workFiles().empty());
}

const std::string line584 = std::string(581, 'y') + "cat";

INSTANTIATE_TEST_SUITE_P(
    Cases, EveryByteKept,
    ::testing::Values(
        Kept{"LF line ends", "a\ncat\nb\n", "a\ndog\nb\n"},
        Kept{"CR LF line ends", "a\r\ncat\r\nb\r\n", "a\r\ndog\r\nb\r\n"},
        Kept{"mixed line ends", "a\r\ncat\nb\r\ncat\r\n", "a\r\ndog\nb\r\ndog\r\n"},
        Kept{"no line end on the last line", "a\ncat", "a\ndog"},
        Kept{"a final Ctrl-Z", "cat\r\n\x1a", "dog\r\n\x1a"},
        Kept{"a Ctrl-Z inside, bytes after it", "cat\n\x1ahidden cat\n", "dog\n\x1ahidden cat\n"},
        Kept{"a Ctrl-Z inside a line", "cat x\x1a cat\n", "dog x\x1a cat\n"},
        Kept{"a lone CR inside a line", "cat\rmore cat\r\n", "dog\rmore dog\r\n"},
        Kept{"CRs after the last line", "cat\n\r", "dog\n\r"},
        Kept{"a CR inside the occurrence goes with it", "ca\rt\n", "dog\n"},
        Kept{"NUL bytes", std::string("\0cat\0\n\0", 8), std::string("\0dog\0\n\0", 8)},
        Kept{"binary bytes", std::string("\x89PNG cat\r\n\x1a\n\0\0\xff\xfe\n", 17),
             std::string("\x89PNG dog\r\n\x1a\n\0\0\xff\xfe\n", 17)},
        Kept{"UTF-8", "Gr\xc3\xbc\xc3\x9f cat \xe2\x82\xac\n", "Gr\xc3\xbc\xc3\x9f dog \xe2\x82\xac\n"},
        Kept{"a line of exactly 584 characters", line584 + "\r\nend\n",
             std::string(581, 'y') + "dog\r\nend\n"}),
    [](const ::testing::TestParamInfo<Kept>& row) { return "case" + std::to_string(row.index); });

TEST_F(DataSafety, AReplacementsOwnLineEndsAreWrittenAsTyped)
{
    writeFile("A.TXT", "one cat\r\ntwo\n");
    replaceAll("*.TXT", "cat", "x~ny~r~n");
    EXPECT_EQ(readFile("A.TXT"), "one x\ny\r\n\r\ntwo\n");
}

TEST_F(DataSafety, ALongLineKeepsTheFileAndListsItsMatchesBeforeIt)
{
    const std::string text = "cat 1\ncat 2\n" + std::string(600, 'x') + "\ncat 3\n";
    writeFile("A.TXT", text);
    writeFile("B.TXT", "cat\n");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), text);
    EXPECT_EQ(readFile("B.TXT"), "dog\n");  // the walk goes on
    const std::vector<std::string> lines = outputLines();
    const std::vector<std::string> a(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(a,
              onDrive(std::vector<std::string>{
                  "**** File {C}/A.TXT ****", "cat 1", "cat 2",
                  " Line 3 of {C}/A.TXT is longer than 584 characters: the rest of the file was not searched",
                  " Unable to update {C}/A.TXT: it has a line longer than 584 characters",
                  "-- A.TXT contains 2 matching records.", "--    0 strings replaced. --", " "}));
    EXPECT_TRUE(ui.asked.empty());  // no question about a change that cannot be made
    EXPECT_EQ(engine::counters().notupdated, 1);
    EXPECT_EQ(engine::counters().cutshort, 1);
    EXPECT_TRUE(workFiles().empty());
}

// A line is measured whole wherever the reads of the file cut it, its CRs
// not counted: 584 characters may be rewritten, 585 may not.
TEST_F(DataSafety, ALineIsMeasuredAcrossTheReadsItSpans)
{
    std::string start = "cat\n";
    while (start.size() < 8000) start += "short line\n";
    std::string crs;
    for (int i = 0; i < 292; ++i) crs += "y\r";  // 292 characters, 584 bytes
    const std::string fits = start + "cat " + std::string(288, 'y') + crs + "\ncat\n";
    const std::string tooLong = start + "cat " + std::string(289, 'y') + crs + "\ncat\n";
    writeFile("A.TXT", fits);
    writeFile("B.TXT", tooLong);
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog" + start.substr(3) + "dog " + std::string(288, 'y') + crs + "\ndog\n");
    EXPECT_EQ(readFile("B.TXT"), tooLong);
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/B.TXT: it has a line longer than 584 characters")));
}

TEST_F(DataSafety, ListingRunsReadThoseFilesAsText)
{
    writeFile("A.TXT", "cat 1\n\x1a"
                       "cat 2\n");
    writeFile("B.BIN", std::string("\0\x01\xff"
                                   "cat\r\x02\n",
                                   10) +
                           std::string(2000, '\x7f') + "cat\n");
    run("*.*", "cat");
    EXPECT_TRUE(listed("-- A.TXT contains 1 matching record."));
    EXPECT_TRUE(listed("-- B.BIN contains 1 matching record."));  // the long line ends its scan
}

TEST_F(DataSafety, BinaryBytesSurviveARewriteThatCanReproduceThem)
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        if (c != '\r' && c != 26 && c != '\n') bytes += static_cast<char>(c);
    writeFile("A.BIN", bytes.substr(0, 120) + "\ncat\n" + bytes.substr(120) + "\n");
    replaceAll("*.BIN", "cat", "dog");
    EXPECT_EQ(readFile("A.BIN"), bytes.substr(0, 120) + "\ndog\n" + bytes.substr(120) + "\n");
}

TEST_F(DataSafety, AFullDiskWhileWritingTheWorkFileLeavesTheFileAlone)
{
    std::string text = "cat\n";
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
    writeFile("A.TXT", text);
    dos::failWritesAfter(1000);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), text);
    EXPECT_TRUE(
        listed(onDrive(" Unable to update {C}/A.TXT: the work file could not be written (Disk full)")));
    EXPECT_TRUE(listed("--    0 strings replaced. --"));
    EXPECT_EQ(engine::counters().notupdated, 1);
    EXPECT_TRUE(workFiles().empty());
}

// A failed write to one file's work file says nothing about the next file, nor
// about a later listing run.
TEST_F(DataSafety, AFailedWorkFileWriteConcernsItsOwnFileOnly)
{
    std::string text = "cat\n";
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
    writeFile("A.TXT", text);
    writeFile("B.TXT", "cat\n");
    ui.answers = {'Y', 'Y'};
    ui.onAsk = [] { dos::failWritesAfter(1000); };  // A's work file fills the disk
    run("*.TXT", "cat", "dog");
    dos::clearFaults();
    ui.onAsk = nullptr;
    EXPECT_EQ(readFile("A.TXT"), text);
    EXPECT_EQ(ui.asked.size(), 2u);  // B's match was found and asked about
    writeFile("C.TXT", "cat 1\ncat 2\n");
    run("C.TXT", "cat");
    EXPECT_TRUE(listed("-- C.TXT contains 2 matching records."));
}

TEST_F(DataSafety, AWorkFileThatCannotBeFlushedIsNeverCopiedBack)
{
    writeFile("A.TXT", "cat\nsmall\n");
    dos::failWritesAfter(3);  // everything fits the stream's buffer: the failure comes at the flush
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "cat\nsmall\n");
    EXPECT_TRUE(listedStart(onDrive(" Unable to update {C}/A.TXT: the work file could not be written")));
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(DataSafety, AFailedCopyBackKeepsTheWorkFileAndSaysWhere)
{
    std::string text, rewritten;
    for (int i = 0; i < 2000; ++i) {
        text += "cat " + std::to_string(i) + "\n";
        rewritten += "dog " + std::to_string(i) + "\n";
    }
    writeFile("A.TXT", text);
    // The work file fits, one page of the copy and a bit do not.
    dos::failWritesAfter(static_cast<long long>(rewritten.size()) + dos::overwritePage + 10);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_NE(readFile("A.TXT"), text);  // the file was cut: the work file is the complete copy
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), rewritten);
    EXPECT_TRUE(listedStart(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(listed(onDrive(" Its full text is kept in {C}/KORVEXW.000")));

    // The next rewrite in that directory leaves the kept copy alone.
    writeFile("B.TXT", "cat\n");
    replaceAll("B.TXT", "cat", "dog");
    EXPECT_EQ(readFile("B.TXT"), "dog\n");
    EXPECT_EQ(readFile("KORVEXW.000"), rewritten);
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
}

// Before a file is touched one barrier puts its work file, the record of its
// changes, its journal entry and the copy back of the file before on the
// disk. An armed sync fault counts each stream as one sync: the work
// file, then the copy back, as when each had a sync of its own.
class SyncFaults : public DataSafety {
protected:
    // Where the first line starting with start is in the list (its size: none).
    long at(const std::string& start) const
    {
        const std::vector<std::string> lines = outputLines();
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.rfind(start, 0) == 0; }) -
               lines.begin();
    }
};

// A replacing run syncs the files it changed (each, by the descriptor it
// wrote them through), the folders that hold its work files and its journal
// (their names must last a crash), and never a file it only read.
TEST_F(SyncFaults, ARunSyncsWhatItChangedAndNothingItOnlyRead)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "a cat and a cat\n");
    writeFile("C.TXT", "dog\n");
    std::mutex lock;
    std::set<std::string> data, entries;
    dos::onHostSync([&](int fd, bool folderEntries) {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
        const std::lock_guard<std::mutex> hold(lock);
        if (n > 0) (folderEntries ? entries : data).insert(std::string(path, static_cast<std::size_t>(n)));
    });
    replaceAll("*.TXT", "cat", "dog");
    dos::onHostSync(nullptr);
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), "a dog and a dog\n");
    const std::string real = std::filesystem::canonical(root).string();
    for (const char* name : {"A.TXT", "B.TXT"}) EXPECT_EQ(data.count(real + "/" + name), 1u) << name;
    EXPECT_EQ(data.count(real + "/C.TXT"), 0u);
    EXPECT_EQ(entries.count(real), 1u);  // the work files' names
    ASSERT_FALSE(stateFolder().path.empty());
    EXPECT_EQ(entries.count(std::filesystem::canonical(stateFolder().path).string()), 1u);  // the journal's
}

TEST_F(SyncFaults, AWorkFileTheDiskCannotTakeIsNeverCopiedBack)
{
    writeFile("A.TXT", "cat\n");
    dos::failSyncsAfter(0);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(
        listed(onDrive(" Unable to update {C}/A.TXT: the work file could not be written (Write fault)")));
    EXPECT_TRUE(listed("--    0 strings replaced. --"));
    EXPECT_EQ(engine::counters().notupdated, 1);
    EXPECT_TRUE(workFiles().empty());
    // The journal says the work file is done with: the next start has nothing to finish.
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
}

TEST_F(SyncFaults, ACopyTheDiskCannotTakeKeepsItsWorkFileAndTheRunGoesOn)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    writeFile("C.TXT", "cat\n");
    // The batch's barrier holds the three work files; the copies wait for the
    // one at the end of the walk, which fails: each keeps its work file.
    dos::failSyncsAfter(3);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    const std::vector<std::string> kept{"KORVEXW.000", "KORVEXW.001", "KORVEXW.002"};
    EXPECT_EQ(workFiles(), kept);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_EQ(readFile(name), "dog\n") << name;
    for (const std::string& work : kept) EXPECT_EQ(readFile(work), "dog\n") << work;
    EXPECT_EQ(engine::counters().notupdated, 3);
    // Each named after the summaries, which could not know yet, in order, before the end.
    long last = at("-- C.TXT contains 1 matching record.");
    for (const char* name : {"A", "B", "C"}) {
        const std::string failed = onDrive(std::string(" Unable to update {C}/") + name +
                                           ".TXT: the copy back failed (Write fault)");
        EXPECT_LT(last, at(failed)) << name;
        last = at(failed);
    }
    EXPECT_LT(at(onDrive(" Its full text is kept in {C}/KORVEXW.002")), at("No more files."));
}

// A barrier fails for the whole batch: every file of it is named, counted and
// left as it was, in the list's order; its work files go, nothing to finish.
TEST_F(SyncFaults, AFailedBarrierNamesEveryFileOfItsBatch)
{
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(name, "cat\n");
    dos::failSyncsAfter(1);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_EQ(readFile(name), "cat\n") << name;
    EXPECT_TRUE(workFiles().empty());
    EXPECT_EQ(engine::counters().notupdated, 3);
    long last = -1;
    for (const char* name : {"A", "B", "C"}) {
        const std::string failed = onDrive(std::string(" Unable to update {C}/") + name +
                                           ".TXT: the work file could not be written (Write fault)");
        const std::string summary = std::string("-- ") + name + ".TXT contains 1 matching record.";
        EXPECT_LT(last, at(failed)) << name;
        EXPECT_LT(at(failed), at(summary)) << name;
        EXPECT_TRUE(listed("--    0 strings replaced. --"));
        last = at(summary);
    }
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_EQ(readFile(name), "cat\n") << name;
}

// A prompting run waits for the user: no copy back waits for the disk meanwhile.
TEST_F(DataSafety, NoCopyWaitsForTheDiskWhileTheUserIsAsked)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    ui.answers = {'Y', 'Y'};
    std::vector<std::vector<std::string>> seen;
    ui.onAsk = [&] { seen.push_back(workFiles()); };
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), "dog\n");
    // At B's question A's work file is gone: its copy was put on the disk
    // before B's work file was made, which so takes the first number again.
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"KORVEXW.000"}, {"KORVEXW.000"}}));
    EXPECT_TRUE(workFiles().empty());
}

// The work file whose copy waits for the next barrier holds its name; a work
// file that finds no other free takes it once that copy is settled.
TEST_F(DataSafety, AWaitingCopyGivesUpTheLastFreeWorkFileName)
{
    takeWorkFileNames(63);
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), "dog\n");
    EXPECT_EQ(workFiles().size(), 63u);
    EXPECT_FALSE(exists("KORVEXW.063"));
    EXPECT_EQ(readFile("KORVEXW.000"), "taken");
}

TEST_F(DataSafety, AReadErrorIsReportedAndTheWalkGoesOn)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    dos::failReadsAfter(0);
    run("A.TXT", "cat");
    dos::clearFaults();
    EXPECT_EQ(outputLines(), (std::vector<std::string>{onDrive(" Unable to read {C}/A.TXT"), "No more files.",
                                                       "1 file(s) examined."}));
    run("B.TXT", "cat");
    EXPECT_TRUE(listed("-- B.TXT contains 1 matching record."));
}

struct ReadFault {
    const char* what;
    bool prompting;     // the fault is armed as the first question is asked, else before the run
    long long allowed;  // bytes the host still delivers from then on
};

void PrintTo(const ReadFault& r, std::ostream* os)
{
    *os << r.what;
}

class ReadFaultInARewrite : public DataSafety, public ::testing::WithParamInterface<ReadFault> {};

// Whatever pass of a rewrite a read fails in, the file keeps every byte and no
// work file is left behind.
TEST_P(ReadFaultInARewrite, LeavesTheFileAlone)
{
    const std::string text = "cat\nkeep\n";
    writeFile("A.TXT", text);
    if (GetParam().prompting) {
        ui.answers.push_back('Y');
        ui.onAsk = [] { dos::failReadsAfter(GetParam().allowed); };
    } else {
        engine::runRequest().options.y = 1;
        dos::failReadsAfter(GetParam().allowed);
    }
    run("A.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), text);
    EXPECT_TRUE(listed(onDrive(" Unable to read {C}/A.TXT")));
    EXPECT_TRUE(workFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFaultInARewrite,
                         ::testing::Values(ReadFault{"in the first pass", false, 0},
                                           ReadFault{"in the second pass, after the change", true, 0}),
                         testnames::ByWhat());

TEST_F(DataSafety, AReadErrorInTheCopyBackKeepsTheWorkFile)
{
    std::string text = "cat\n", rewritten = "dog\n";
    for (int i = 0; i < 3000; ++i) {
        text += "keep " + std::to_string(i) + "\n";
        rewritten += "keep " + std::to_string(i) + "\n";
    }
    writeFile("A.TXT", text);
    ui.answers.push_back('Y');
    // The whole file is read ahead already. The work file is read back, then
    // the check just before the copy reads the file again; then one page of
    // the work file reaches the copy, and its reads fail.
    ui.onAsk = [&] {
        dos::failReadsAfter(static_cast<long long>(text.size() + rewritten.size()) + dos::overwritePage + 10);
    };
    run("A.TXT", "cat", "dog");
    dos::clearFaults();
    const std::string torn = readFile("A.TXT");
    EXPECT_EQ(torn.substr(0, dos::overwritePage), rewritten.substr(0, dos::overwritePage));
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), rewritten);
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT: the copy back failed (Read fault)")));
    EXPECT_TRUE(listed(onDrive(" Its full text is kept in {C}/KORVEXW.000")));
    EXPECT_TRUE(listed("--    0 strings replaced. --"));

    // The next start finishes the copy back from the work file the journal names.
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    listRecoveryReport();
    EXPECT_EQ(outputLines().back(), " The interrupted update of " + host("A.TXT").string() +
                                        " was completed from " + host("KORVEXW.000").string());
    EXPECT_EQ(readFile("A.TXT"), rewritten);
    EXPECT_TRUE(workFiles().empty());
}

struct ChangedMeanwhile {
    const char* what;
    bool asFileOpens;    // when the status line names the file, else while the change is asked about
    bool byNewFile;      // another program saves a new file in its place, else it appends in place
    std::string result;  // the file's bytes afterwards
    bool reported;       // " Unable to update" is listed
};

void PrintTo(const ChangedMeanwhile& c, std::ostream* os)
{
    *os << c.what;
}

class ChangedDuringTheRewrite : public DataSafety, public ::testing::WithParamInterface<ChangedMeanwhile> {};

// What another program writes while a file is being rewritten is never lost:
// either the rewrite works on its text, or the file is left with it.
TEST_P(ChangedDuringTheRewrite, TheOtherProgramsTextSurvives)
{
    const ChangedMeanwhile& c = GetParam();
    writeFile("A.TXT", "cat\nkeep\n");
    bool done = false;
    auto change = [this, &c, &done] {
        if (done) return;
        done = true;
        if (c.byNewFile) {
            writeFile("NEW.TMP", "cat\nsaved by another program\n");
            std::filesystem::rename(host("NEW.TMP"), host("A.TXT"));
        } else {
            writeFile("A.TXT", "cat\nkeep\nappended by another program\n");
        }
    };
    (c.asFileOpens ? ui.onStatus : ui.onAsk) = change;
    ui.answers.push_back('Y');
    run("A.TXT", "cat", "dog");
    ASSERT_TRUE(done);
    EXPECT_EQ(readFile("A.TXT"), c.result);
    EXPECT_EQ(listedStart(onDrive(" Unable to update {C}/A.TXT")), c.reported);
    EXPECT_TRUE(workFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDuringTheRewrite,
    ::testing::Values(ChangedMeanwhile{"appended to while the change is asked about: the rewrite reads it",
                                       false, false, "dog\nkeep\nappended by another program\n", false},
                      ChangedMeanwhile{"saved anew while the change is asked about", false, true,
                                       "cat\nsaved by another program\n", true},
                      ChangedMeanwhile{"saved anew just after it was opened", true, true,
                                       "dog\nsaved by another program\n", false}),
    testnames::ByWhat());

TEST_F(DataSafety, WorkFileTakesTheFirstFreeNumberAndTouchesNoOther)
{
    writeFile("KORVEXW.000", "precious");
    makeDir("KORVEXW.001");
    drive.symlink("elsewhere.txt", "KORVEXW.002");  // creating through it would make a file elsewhere
    writeFile("A.TXT", "cat\n");
    ui.answers.push_back('Y');
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("KORVEXW.000"), "precious");
    EXPECT_FALSE(exists("elsewhere.txt"));
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"KORVEXW.000", "KORVEXW.001", "KORVEXW.002"}));
    EXPECT_STREQ(engine::workFile().wfile.spec, "C:\\KORVEXW.003");
}

TEST_F(DataSafety, NoFreeWorkFileNameStopsTheRun)
{
    takeWorkFileNames(64);
    writeFile("A.TXT", "cat\n");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(ui.errors, std::vector<std::string>{onDrive("Unable to open work file: {C}/KORVEXW.063")});
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(outputLines().empty());  // stopped without closing lines
    EXPECT_EQ(readFile("KORVEXW.000"), "taken");
}

// A folder that takes no new file (read-only to the user) leaves each matching
// file in it as it is, named with the reason; the walk and the run go on. This
// is the engine's own: the window lists the same lines.
TEST_F(DataSafety, AFolderThatTakesNoWorkFileLeavesItsFilesAndTheRunGoesOn)
{
    writeFile("A.TXT", "cat\n");
    writeFile("RO/B.TXT", "cat\n");
    writeFile("RO/C.TXT", "no match\n");
    writeFile("Z/D.TXT", "cat\n");
    // Root writes into any folder: the run is made by a user without privileges.
    if (geteuid() == 0) {
        bool given = true;
        for (const std::string& folder : {root.string(), stateHome}) {
            given = given && ::chown(folder.c_str(), 65534, 65534) == 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                given = given && ::chown(entry.path().c_str(), 65534, 65534) == 0;
        }
        if (!given) GTEST_SKIP() << "the tree cannot be given to user nobody";
    }
    drive.chmod("RO", 0555);
    const std::string listing = stateHome + "/listing";
    const int answer = dos_testing::runUnprivileged([&] {
        if (::access(root.c_str(), W_OK) != 0) return dos_testing::unreachable;
        engine::runRequest().options.recurse = 1;
        replaceAll("*.TXT", "cat", "dog");
        std::ofstream out(listing);
        for (const std::string& line : outputLines()) out << line << "\n";
        for (const std::string& error : ui.errors) out << "ERROR " << error << "\n";
        return out.good() ? 0 : 1;
    });
    drive.chmod("RO", 0755);
    if (answer == dos_testing::unreachable) GTEST_SKIP() << "no user without privileges can reach the tree";
    ASSERT_EQ(answer, 0);
    std::vector<std::string> lines;
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   onDrive(" Unable to update {C}/RO/B.TXT: its folder cannot be written (Access denied)")),
        1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("ERROR", 0) == 0; }),
              0);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "-- D.TXT contains 1 matching record.") != lines.end());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"No more files.", "4 file(s) examined."}));
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("RO/B.TXT"), "cat\n");
    EXPECT_EQ(readFile("Z/D.TXT"), "dog\n");
}

TEST_F(DataSafety, ARewrittenFileKeepsItsPermissionsAndOwner)
{
    writeFile("A.TXT", "cat\n");
    const std::string file = host("A.TXT").string();
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (geteuid() == 0) {  // only root can give the file another owner first
        ASSERT_EQ(chown(file.c_str(), 1234, 5678), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    replaceAll("*.TXT", "cat", "dog");
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(DataSafety, TheWorkFileIsReadableByItsOwnerOnly)
{
    writeFile("A.TXT", "cat\n");
    ASSERT_EQ(chmod(host("A.TXT").c_str(), 0600), 0);  // a private file
    const mode_t umaskWas = umask(0);
    mode_t workMode = 0;
    ui.answers.push_back('Y');
    ui.onAsk = [this, &workMode] {
        struct stat st {};
        if (stat(host("KORVEXW.000").c_str(), &st) == 0) workMode = st.st_mode & 0777;
    };
    run("*.TXT", "cat", "dog");
    umask(umaskWas);
    EXPECT_EQ(workMode, 0600u);  // its copy of the text is as private
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
}

TEST_F(DataSafety, AReadOnlyFileIsReportedInARewriteAndSearchedInTestMode)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    ASSERT_EQ(chmod(host("A.TXT").c_str(), 0444), 0);
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(listedStart(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_EQ(readFile("B.TXT"), "dog\n");

    engine::runRequest().options.testmode = 1;
    replaceAll("A.TXT", "cat", "dog");
    EXPECT_TRUE(listed("--    1 strings would have been replaced. TEST MODE --"));
}

// Links let one file or directory be reached under several names: a run must
// still change each file once, or a replacement like a -> aa would be made again
// on its own result.
TEST_F(DataSafety, AFileReachedUnderTwoNamesIsRewrittenOnce)
{
    writeFile("T/A.TXT", "a\n");
    drive.symlink("A.TXT", "T/B.TXT");
    writeFile("T/S/C.TXT", "a\n");
    drive.symlink("S", "T/OTHER");  // a second way into S
    ASSERT_EQ(link(host("T/S/C.TXT").c_str(), host("T/S/D.TXT").c_str()), 0);
    engine::runRequest().options.recurse = 1;
    replaceAll("C:\\T\\*.TXT", "a", "aa");
    EXPECT_EQ(readFile("T/A.TXT"), "aa\n");
    EXPECT_EQ(readFile("T/S/C.TXT"), "aa\n");
    EXPECT_TRUE(ui.errors.empty());
}

// The walk lists a folder once, as it is when it gets there: no work file of
// the run is listed or searched, not even one still waiting for its copy's
// barrier in a folder a link leads into again. Each work file here would
// match (cat -> cats) and be rewritten in turn.
TEST_F(DataSafety, NoWorkFileOfTheRunIsListedOrSearched)
{
    for (const char* name : {"T/S/A.TXT", "T/S/B.TXT", "T/S/C.TXT", "T/D.TXT"}) writeFile(name, "cat\n");
    drive.symlink("S", "T/OTHER");  // a second way into S, walked first
    engine::runRequest().options.recurse = 1;
    replaceAll("C:\\T\\*.*", "cat", "cats");
    for (const char* name : {"T/S/A.TXT", "T/S/B.TXT", "T/S/C.TXT", "T/D.TXT"})
        EXPECT_EQ(readFile(name), "cats\n") << name;
    for (const std::string& line : outputLines()) EXPECT_EQ(line.find("KORVEXW"), std::string::npos) << line;
    EXPECT_EQ(outputLines().back(), "7 file(s) examined.");  // D, then A, B, C by each way
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host("T")))
        EXPECT_NE(entry.path().filename().string().rfind("KORVEXW.", 0), 0u) << entry.path();
}

TEST_F(DataSafety, ALinkBackUpTheTreeIsNotWalkedRoundAndRound)
{
    writeFile("T/A.TXT", "a\n");
    drive.symlink(".", "T/LOOP");
    makeDir("T/SUB");
    drive.symlink("..", "T/SUB/UP");
    writeFile("T/Z/B.TXT", "a\n");  // listed after the loops: still reached
    engine::runRequest().options.recurse = 1;
    replaceAll("C:\\T\\*.TXT", "a", "aa");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("T/A.TXT"), "aa\n");
    EXPECT_EQ(readFile("T/Z/B.TXT"), "aa\n");
    EXPECT_EQ(outputLines().back(), "2 file(s) examined.");
}

TEST_F(DataSafety, AnythingButARegularFileIsNeverOpened)
{
    writeFile("A.TXT", "cat\n");
    ASSERT_EQ(mkfifo(host("P.TXT").c_str(), 0644), 0);  // opening it would hang the run
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(engine::counters().files, 1);
}

TEST_F(DataSafety, AFileWithoutAMatchIsNeverRewritten)
{
    writeFile("A.TXT", "nothing here\n");
    const std::string file = host("A.TXT").string();
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    replaceAll("*.TXT", "cat", "dog");
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(readFile("A.TXT"), "nothing here\n");
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace

namespace {

// Where each line of the list stands, -1 when it is not there.
long lineAt(const std::vector<std::string>& lines, const std::string& line)
{
    const auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<long>(at - lines.begin());
}

}  // namespace

// The files of a batch are checked just before their copies back: one another
// program changed while the batch waited is the only one left alone, and
// named there, in the list's old order.
TEST_F(DataSafety, AFileChangedWhileItsBatchWaitsIsTheOnlyOneLeftAlone)
{
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(name, "cat\n");
    ui.onStatus = [this] {
        if (ui.statusTexts.back().find("C.TXT") != std::string::npos) writeFile("B.TXT", "cat and more\n");
    };
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), "cat and more\n");
    EXPECT_EQ(readFile("C.TXT"), "dog\n");
    EXPECT_TRUE(workFiles().empty());
    EXPECT_EQ(engine::counters().notupdated, 1);
    const std::vector<std::string> lines = outputLines();
    const std::string changed = onDrive(" Unable to update {C}/B.TXT: it was changed by another program");
    const std::vector<long> order = {lineAt(lines, "-- A.TXT contains 1 matching record."),
                                     lineAt(lines, onDrive("**** File {C}/B.TXT ****")),
                                     lineAt(lines, changed),
                                     lineAt(lines, "-- B.TXT contains 1 matching record."),
                                     lineAt(lines, "--    0 strings replaced. --"),
                                     lineAt(lines, onDrive("**** File {C}/C.TXT ****")),
                                     lineAt(lines, "-- C.TXT contains 1 matching record."),
                                     lineAt(lines, "No more files.")};
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_GE(order[i], 0) << i;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("B.TXT"), "cat and more\n");
}

// The walk goes on while a batch's barrier runs, so a file is checked once
// more just before its copy back: one another program saved after its
// barrier began is left alone too.
TEST_F(DataSafety, AFileSavedWhileItsBarrierRanIsLeftAlone)
{
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(name, "cat\n");
    static std::string b;
    b = host("B.TXT").string();
    static bool saved;
    saved = false;
    dos::atFaultPoint("barrier.done", [] {
        if (saved) return;
        saved = true;
        if (std::FILE* f = std::fopen(b.c_str(), "a")) {  // in place: the same file
            std::fputs("saved by another program\n", f);
            std::fclose(f);
        }
    });
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), "cat\nsaved by another program\n");
    EXPECT_EQ(readFile("C.TXT"), "dog\n");
    EXPECT_EQ(engine::counters().notupdated, 1);
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/B.TXT: it was changed by another program")));
    EXPECT_TRUE(workFiles().empty());
    abandonJournal();
    EXPECT_EQ(recoverInterruptedUpdates(), 0);
    EXPECT_EQ(readFile("B.TXT"), "cat\nsaved by another program\n");
}

// Many batches, each finished while the next is read: every file's lines
// and ending still come together, and the files in the walk's order.
TEST_F(DataSafety, FilesOfManyBatchesAreListedInOrderEachWithItsEnding)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.TXT", i);
        names.push_back(name);
        writeFile(name, i % 4 == 3 ? "nothing\n" : "cat\ncat\n");
    }
    replaceAll("*.TXT", "cat", "dog");
    const std::vector<std::string> lines = outputLines();
    long last = -1;
    for (int i = 0; i < 30; ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(readFile(names[i]), "nothing\n");
            continue;
        }
        EXPECT_EQ(readFile(names[i]), "dog\ndog\n");
        const long heading = lineAt(lines, onDrive("**** File {C}/" + names[i] + " ****"));
        const long ending = lineAt(lines, "-- " + names[i] + " contains 2 matching records.");
        ASSERT_GT(heading, last) << names[i];
        ASSERT_GT(ending, heading) << names[i];
        // Each record: itself, the question, the new record, "Replaced.".
        EXPECT_EQ(ending - heading, 9) << names[i];
        EXPECT_EQ(lines[static_cast<std::size_t>(ending + 1)], "--    2 strings replaced. --") << names[i];
        last = ending;
    }
    EXPECT_TRUE(workFiles().empty());
}

// A file with many matching lines in the middle of a batch: the files before
// it are finished as its lines pass the limit of what is held, so they are
// listed long before it ends, and still in order.
TEST_F(DataSafety, AFileWithManyMatchesEndsTheBatchBeforeIt)
{
    std::string many;
    for (int i = 0; i < 6000; ++i) many += "cat " + std::to_string(i) + "\n";
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", many);
    writeFile("C.TXT", "cat\n");
    long addedAtC = -1;
    std::size_t heldAtC = 1;
    ui.onStatus = [&] {
        if (ui.statusTexts.back().find("C.TXT") == std::string::npos) return;
        addedAtC = ui.linesAdded;
        heldAtC = heldLineBytes();
    };
    replaceAll("*.TXT", "cat", "dog");
    std::string rewritten;
    for (int i = 0; i < 6000; ++i) rewritten += "dog " + std::to_string(i) + "\n";
    EXPECT_EQ(readFile("A.TXT"), "dog\n");
    EXPECT_EQ(readFile("B.TXT"), rewritten);
    EXPECT_EQ(readFile("C.TXT"), "dog\n");
    const std::vector<std::string> lines = outputLines();
    const long bHeading = lineAt(lines, onDrive("**** File {C}/B.TXT ****"));
    const long bSummary = lineAt(lines, "-- B.TXT contains 6000 matching records.");
    // Every line before B's ending was listed when C was reached: none of B's
    // was held to its end. Its ending waits for the batch it began.
    EXPECT_EQ(addedAtC, bSummary);
    EXPECT_EQ(heldAtC, 0u);
    EXPECT_LT(lineAt(lines, "-- A.TXT contains 1 matching record."), bHeading);
    EXPECT_EQ(lineAt(lines, "cat 0"), bHeading + 1);
    EXPECT_LT(lineAt(lines, "cat 5999"), bSummary);
    EXPECT_LT(bSummary, lineAt(lines, onDrive("**** File {C}/C.TXT ****")));
    // Each record line of B in its own order.
    long last = bHeading;
    for (int i = 0; i < 6000; i += 997) {
        const long at = lineAt(lines, "cat " + std::to_string(i));
        EXPECT_GT(at, last) << i;
        last = at;
    }
}
