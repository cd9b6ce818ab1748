// No run may lose or corrupt a file: NUL bytes, long lines, Ctrl-Z, stray
// carriage returns, full disks, failed copies, permissions, odd file types.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

class DataSafety : public EngineTest {
protected:
    void replaceAll(const std::string& path, const std::string& search, const std::string& rep)
    {
        y = 1;
        run(path, search, rep);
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
    EXPECT_EQ(readFile("A.TXT"), std::string("x\0y\r\na\0b dog\0z\r\n", 16));
    EXPECT_TRUE(listed("a b cat z"));  // shown with a blank for the NUL
}

TEST_F(DataSafety, MatchesAfterANulByteAreFound)
{
    writeFile("A.TXT", std::string("\0\0cat\n", 6));
    run("*.TXT", "cat");
    EXPECT_TRUE(listed("  cat"));
}

struct Refused {
    const char* what;
    std::string bytes;
};

void PrintTo(const Refused& r, std::ostream* os)
{
    *os << r.what;
}

class NotRewritable : public DataSafety, public ::testing::WithParamInterface<Refused> {};

// A file the work file could not reproduce byte for byte is left as it is.
TEST_P(NotRewritable, FileIsLeftAloneAndReported)
{
    writeFile("A.TXT", GetParam().bytes);
    writeFile("B.TXT", "cat\n");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), GetParam().bytes);
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_EQ(readFile("B.TXT"), "dog\r\n");  // the walk goes on
    EXPECT_TRUE(workFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotRewritable,
    ::testing::Values(Refused{"a line too long to be a record after the match",
                              "cat\n" + std::string(600, 'x') + "\nend\n"},
                      Refused{"text ends at a Ctrl-Z before the end", "cat\n\x1ahidden cat\n"},
                      Refused{"a carriage return that ends no line", "cat\rmore\r\n"},
                      Refused{"a carriage return at the very end", "cat\n\r"},
                      Refused{"a binary file", std::string("\x89PNG cat\r\n\x1a\n\0\0\xff\xfe\n", 17)}),
    testnames::ByWhat());

TEST_F(DataSafety, ACtrlZThatIsTheLastByteOnlyEndsTheText)
{
    writeFile("A.TXT", "cat\n\x1a");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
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
    EXPECT_EQ(readFile("A.BIN"), bytes.substr(0, 120) + "\r\ndog\r\n" + bytes.substr(120) + "\r\n");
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
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(DataSafety, AWorkFileThatCannotBeFlushedIsNeverCopiedBack)
{
    writeFile("A.TXT", "cat\nsmall\n");
    dos::failWritesAfter(3);  // everything fits the stream's buffer: the failure comes at the flush
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "cat\nsmall\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(DataSafety, AFailedCopyBackKeepsTheWorkFileAndSaysWhere)
{
    std::string text, rewritten;
    for (int i = 0; i < 200; ++i) {
        text += "cat " + std::to_string(i) + "\n";
        rewritten += "dog " + std::to_string(i) + "\r\n";
    }
    writeFile("A.TXT", text);
    dos::failWritesAfter(static_cast<long long>(rewritten.size()) +
                         10);  // the work file fits, the copy does not
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_NE(readFile("A.TXT"), text);  // the file was cut: the work file is the complete copy
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), rewritten);
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(listed(onDrive(" Its full text is kept in {C}/KORVEXW.000")));

    // The next rewrite in that directory leaves the kept copy alone.
    writeFile("B.TXT", "cat\n");
    replaceAll("B.TXT", "cat", "dog");
    EXPECT_EQ(readFile("B.TXT"), "dog\r\n");
    EXPECT_EQ(readFile("KORVEXW.000"), rewritten);
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
}

TEST_F(DataSafety, AWorkFileTheDiskCannotTakeIsNeverCopiedBack)
{
    writeFile("A.TXT", "cat\n");
    dos::failSyncsAfter(0);
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(DataSafety, ACopyTheDiskCannotTakeKeepsItsWorkFileAndTheRunGoesOn)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    dos::failSyncsAfter(1);  // A's work file reaches the disk, A's copy does not
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
    EXPECT_EQ(readFile("KORVEXW.000"), "dog\r\n");
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    // B's rewrite fails the same way; its work file is the next one, and A's is left alone.
    EXPECT_EQ(readFile("B.TXT"), "cat\n");
    const std::vector<std::string> lines = outputLines();
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at(onDrive(" Unable to update {C}/A.TXT")),
              at(onDrive(" Its full text is kept in {C}/KORVEXW.000")));
    EXPECT_LT(at(onDrive(" Its full text is kept in {C}/KORVEXW.000")),
              at(onDrive(" Unable to update {C}/B.TXT")));
    EXPECT_LT(at(onDrive(" Unable to update {C}/B.TXT")), at("No more files."));
}

TEST_F(DataSafety, EachCopyIsOnTheDiskBeforeItsWorkFileGoes)
{
    // Three rewrites in one directory: each copy settles before the next work
    // file is made, so every work file takes the first number again.
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) writeFile(name, "cat\n");
    dos::failSyncsAfter(5);  // A and B whole; C's work file synced, its copy not
    replaceAll("*.TXT", "cat", "dog");
    dos::clearFaults();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_EQ(readFile(name), "dog\r\n") << name;
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_TRUE(listed(onDrive(" Its full text is kept in {C}/KORVEXW.000")));
    EXPECT_FALSE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_FALSE(listed(onDrive(" Unable to update {C}/B.TXT")));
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
        y = 1;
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
    const std::string text = "cat\nkeep\n";
    writeFile("A.TXT", text);
    ui.answers.push_back('Y');
    // The rest of the small file is buffered already. The check that the file is
    // unchanged reads it once more; then three bytes of the work file reach the
    // copy, and its reads fail.
    ui.onAsk = [&text] { dos::failReadsAfter(static_cast<long long>(text.size()) + 3); };
    run("A.TXT", "cat", "dog");
    dos::clearFaults();
    EXPECT_EQ(readFile("A.TXT"), "dog");
    EXPECT_EQ(workFiles(), std::vector<std::string>{"KORVEXW.000"});
    EXPECT_EQ(readFile("KORVEXW.000"), "dog\r\nkeep\r\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_TRUE(listed(onDrive(" Its full text is kept in {C}/KORVEXW.000")));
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
    EXPECT_EQ(listed(onDrive(" Unable to update {C}/A.TXT")), c.reported);
    EXPECT_TRUE(workFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDuringTheRewrite,
    ::testing::Values(ChangedMeanwhile{"appended to while the change is asked about", false, false,
                                       "cat\nkeep\nappended by another program\n", true},
                      ChangedMeanwhile{"saved anew while the change is asked about", false, true,
                                       "cat\nsaved by another program\n", true},
                      ChangedMeanwhile{"saved anew just after it was opened", true, true,
                                       "dog\r\nsaved by another program\r\n", false}),
    testnames::ByWhat());

TEST_F(DataSafety, WorkFileTakesTheFirstFreeNumberAndTouchesNoOther)
{
    writeFile("KORVEXW.000", "precious");
    makeDir("KORVEXW.001");
    drive.symlink("elsewhere.txt", "KORVEXW.002");  // creating through it would make a file elsewhere
    writeFile("A.TXT", "cat\n");
    ui.answers.push_back('Y');
    run("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
    EXPECT_EQ(readFile("KORVEXW.000"), "precious");
    EXPECT_FALSE(exists("elsewhere.txt"));
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"KORVEXW.000", "KORVEXW.001", "KORVEXW.002"}));
    EXPECT_STREQ(wfile.spec, "C:\\KORVEXW.003");
}

TEST_F(DataSafety, NoFreeWorkFileNameStopsTheRun)
{
    for (int i = 0; i < 64; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "KORVEXW.%03d", i);
        writeFile(name, "taken");
    }
    writeFile("A.TXT", "cat\n");
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(ui.errors, std::vector<std::string>{onDrive("Unable to open work file: {C}/KORVEXW.063")});
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(outputLines().empty());  // stopped without closing lines
    EXPECT_EQ(readFile("KORVEXW.000"), "taken");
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
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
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
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
}

TEST_F(DataSafety, AReadOnlyFileIsReportedInARewriteAndSearchedInTestMode)
{
    writeFile("A.TXT", "cat\n");
    writeFile("B.TXT", "cat\n");
    ASSERT_EQ(chmod(host("A.TXT").c_str(), 0444), 0);
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "cat\n");
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT")));
    EXPECT_EQ(readFile("B.TXT"), "dog\r\n");

    testmode = 1;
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
    recurse = 1;
    replaceAll("C:\\T\\*.TXT", "a", "aa");
    EXPECT_EQ(readFile("T/A.TXT"), "aa\r\n");
    EXPECT_EQ(readFile("T/S/C.TXT"), "aa\r\n");
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(DataSafety, ALinkBackUpTheTreeIsNotWalkedRoundAndRound)
{
    writeFile("T/A.TXT", "a\n");
    drive.symlink(".", "T/LOOP");
    makeDir("T/SUB");
    drive.symlink("..", "T/SUB/UP");
    writeFile("T/Z/B.TXT", "a\n");  // listed after the loops: still reached
    recurse = 1;
    replaceAll("C:\\T\\*.TXT", "a", "aa");
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("T/A.TXT"), "aa\r\n");
    EXPECT_EQ(readFile("T/Z/B.TXT"), "aa\r\n");
    EXPECT_EQ(outputLines().back(), "2 file(s) examined.");
}

TEST_F(DataSafety, AnythingButARegularFileIsNeverOpened)
{
    writeFile("A.TXT", "cat\n");
    ASSERT_EQ(mkfifo(host("P.TXT").c_str(), 0644), 0);  // opening it would hang the run
    replaceAll("*.TXT", "cat", "dog");
    EXPECT_EQ(readFile("A.TXT"), "dog\r\n");
    EXPECT_EQ(files, 1);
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
