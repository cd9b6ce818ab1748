/*
 * Exercises the dos file calls on a small host tree that is rebuilt for each FilesTest case, so a
 * case may delete, move or chmod what it likes. Calls under test get DOS spellings, while the
 * outcome is mostly checked from the host side through the drive object or stat. A failing call is
 * expected to return -1, and several cases then read doserrno for the reason. The search path
 * cases build their own drive instead, because they depend on the PATH variable and on which
 * directories hold a file.
 */
#include "dos/drives.h"
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/files.h"

#include "temp_drive.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using dos_testing::TempDrive;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.write("rw.txt", "rw");
        t.write("ro.txt", "ro");
        // The file can be read but not written, which gives the access, remove and replace cases
        // something to be refused on.
        t.chmod("ro.txt", 0444);
        t.mkdir("dir");
        t.fifo("pipe");
    }
    TempDrive t;
};

TEST_F(FilesTest, AccessTellsExistenceAndWritability)
{
    // The mode holds bits: 0 asks only whether the name exists, 2 asks for writing, 4 for reading
    // and 6 for both. RO.TXT therefore passes 4 and fails 2. A pipe exists but is refused for
    // reading, and a directory counts as writable.
    struct Case {
        const char* path;
        int mode;
        int result;
    } cases[] = {
        {"RW.TXT", 0, 0}, {"RW.TXT", 2, 0},  {"RW.TXT", 6, 0},    {"RO.TXT", 0, 0},
        {"RO.TXT", 4, 0}, {"RO.TXT", 2, -1}, {"DIR", 0, 0},       {"DIR", 2, 0},
        {"PIPE", 0, 0},   {"PIPE", 4, -1},   {"NONE.TXT", 0, -1}, {"NODIR\\X", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::access(c.path, c.mode), c.result) << c.path << " mode " << c.mode;
}

TEST_F(FilesTest, RemoveTakesOnlyWritableFiles)
{
    // This has to come before the table, whose RW.TXT row expects fileNotFound because the file is
    // already gone.
    EXPECT_EQ(dos::remove("rw.txt"), 0);
    EXPECT_FALSE(t.exists("rw.txt"));
    // The host would let the owner of the directory unlink a file with mode 0444, so the refusal
    // for RO.TXT has to come from the dos layer. A missing last name and a missing directory on
    // the way give different errors.
    struct Case {
        const char* path;
        dos::Error error;
    } cases[] = {
        {"RO.TXT", dos::Error::accessDenied},
        {"DIR", dos::Error::accessDenied},
        {"RW.TXT", dos::Error::fileNotFound},
        {"NODIR\\X.TXT", dos::Error::pathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::remove(c.path), -1) << c.path;
        EXPECT_EQ(dos::doserrno(), c.error) << c.path;
    }
    EXPECT_TRUE(t.exists("ro.txt"));
}

TEST_F(FilesTest, RemoveFaultLeavesTheFile)
{
    // The fault stays in force until it is switched off, and the same remove then succeeds. In
    // between, the content must be untouched, not just the name present.
    dos::failRemove(true);
    EXPECT_EQ(dos::remove("RW.TXT"), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::accessDenied);
    EXPECT_EQ(t.read("rw.txt"), "rw");
    dos::failRemove(false);
    EXPECT_EQ(dos::remove("RW.TXT"), 0);
}

TEST_F(FilesTest, RenameNeedsAFreeName)
{
    // A plain host rename would silently replace the target, so this checks that an existing name
    // is refused.
    EXPECT_EQ(dos::rename("RW.TXT", "RO.TXT"), -1);
    EXPECT_EQ(dos::rename("RW.TXT", "DIR\\MOVED.TXT"), 0);
    // The existing directory keeps its lower case host name, while the new file name is created in
    // upper case as given.
    EXPECT_EQ(t.read("dir/MOVED.TXT"), "rw");
    dos::failRename(true);
    EXPECT_EQ(dos::rename("DIR\\MOVED.TXT", "BACK.TXT"), -1);
    EXPECT_TRUE(t.exists("dir/MOVED.TXT"));
}

TEST_F(FilesTest, ReplaceFilePutsOneFileInTheOthersPlace)
{
    t.write("new.tmp", "new");
    EXPECT_EQ(dos::replaceFile("NEW.TMP", "RW.TXT"), 0);
    // The new content appears under the host spelling of the replaced file, rw.txt, not under an
    // upper case name.
    EXPECT_EQ(t.read("rw.txt"), "new");
    EXPECT_FALSE(t.exists("new.tmp"));
    // The first replacement used up new.tmp, so the failing attempts below need a fresh one. After
    // all three of them it must still hold its text.
    t.write("new.tmp", "new");
    EXPECT_EQ(dos::replaceFile("NEW.TMP", "RO.TXT"), -1);  // a read-only file stays
    EXPECT_EQ(dos::replaceFile("NEW.TMP", "DIR"), -1);
    dos::failRename(true);
    EXPECT_EQ(dos::replaceFile("NEW.TMP", "RW.TXT"), -1);
    EXPECT_EQ(t.read("ro.txt"), "ro");
    EXPECT_EQ(t.read("new.tmp"), "new");
}

TEST_F(FilesTest, FileTimesArePackedLocalTimes)
{
    // The date packs years since 1980, month and day, giving 40 * 512 + 2 * 32 + 29 = 20573. The
    // time packs hours, minutes and two-second units, so 29 means 58 seconds and the whole is
    // 47104 + 1888 + 29 = 49021. That is above 32767, so the values must be unsigned.
    std::uint16_t date = (40 << 9) | (2 << 5) | 29,
                  time = (23 << 11) | (59 << 5) | 29;  // 2020-02-29 23:59:58
    EXPECT_EQ(dos::setftime("RW.TXT", date, time), 0);
    std::uint16_t d = 0, tm = 0;
    EXPECT_EQ(dos::getftime("rw.txt", &d, &tm), 0);
    EXPECT_EQ(d, date);
    EXPECT_EQ(tm, time);
    EXPECT_EQ(dos::getftime("NONE.TXT", &d, &tm), -1);
    EXPECT_EQ(dos::setftime("PIPE", date, time), -1);
}

TEST_F(FilesTest, CopyOwnershipGivesTheModeOfTheSource)
{
    t.chmod("rw.txt", 0640);
    t.write("copy.txt", "");
    // Starts from a mode unlike the 0640 of the source, so the check below can't pass unless the
    // mode was really carried over.
    t.chmod("copy.txt", 0666);
    EXPECT_EQ(dos::copyOwnership("RW.TXT", "COPY.TXT"), 0);
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(t.host("rw.txt").c_str(), &a), 0);
    ASSERT_EQ(::stat(t.host("copy.txt").c_str(), &b), 0);
    // The mask drops the file type bits that stat puts in the same field.
    EXPECT_EQ(b.st_mode & 07777, 0640u);
    EXPECT_EQ(b.st_uid, a.st_uid);
    EXPECT_EQ(b.st_gid, a.st_gid);
    EXPECT_EQ(dos::copyOwnership("RW.TXT", "NONE.TXT"), -1);
}

TEST_F(FilesTest, CopyRunnableGivesExecuteBitsToThoseWhoMayRead)
{
    // The results follow one rule: if the source has an execute bit anywhere, each read bit of the
    // target also sets the execute bit of the same class. For target 0640 the read bits 0440 give
    // 0110, which makes 0750.
    struct Case {
        mode_t source, target, result;
    } cases[] = {
        {0755, 0644, 0755},  // a program: everyone who reads it may run it
        {0700, 0640, 0750},  // the group reads, so the group runs
        {0644, 0600, 0600},  // not a program: nothing changes
        {0100, 0604, 0705},  // any execute bit of the source counts
    };
    t.write("copy.txt", "");
    for (const Case& c : cases) {
        // Both modes are set again in each round, since the round before may have added execute
        // bits to the copy.
        t.chmod("rw.txt", c.source);
        t.chmod("copy.txt", c.target);
        EXPECT_EQ(dos::copyRunnable("RW.TXT", "COPY.TXT"), 0) << std::oct << c.source;
        struct stat st {};
        ASSERT_EQ(::stat(t.host("copy.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.result) << std::oct << c.source << " " << c.target;
    }
    EXPECT_EQ(dos::copyRunnable("RW.TXT", "NONE.TXT"), -1);
    EXPECT_EQ(dos::copyRunnable("NONE.TXT", "COPY.TXT"), -1);
}

TEST_F(FilesTest, HostEntryNamesGiveEachHostNameWithItsDosName)
{
    // The four-character extension does not fit a DOS name, so this file gets a numbered alias,
    // while Short.TXT only needs upper case.
    t.write("dir/notes.txt_", "");
    t.write("dir/Short.TXT", "");
    std::vector<dos::HostEntryName> entries;
    ASSERT_EQ(dos::hostEntryNames("DIR\\", entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].host, "Short.TXT");  // byte order: upper case first
    EXPECT_EQ(entries[0].dos, "SHORT.TXT");
    EXPECT_EQ(entries[1].host, "notes.txt_");
    EXPECT_EQ(entries[1].dos, "NOTES~1.TXT");
    // An entry the program makes itself takes its place in that order.
    ASSERT_EQ(dos::mkdir("DIR\\A.TXT"), 0);
    // The same vector is passed again and must be refilled, not appended to: three entries, not
    // five.
    ASSERT_EQ(dos::hostEntryNames("DIR\\", entries), 0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].host, "A.TXT");
    EXPECT_EQ(entries[1].host, "Short.TXT");
    EXPECT_EQ(entries[2].host, "notes.txt_");
    // A failed call also empties the vector, so old entries can't be taken for a result.
    EXPECT_EQ(dos::hostEntryNames("NODIR", entries), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
    EXPECT_TRUE(entries.empty());
}

TEST_F(FilesTest, SameFileSeesThroughNamesAndLinks)
{
    t.symlink("rw.txt", "other.txt");
    EXPECT_TRUE(dos::sameFile("RW.TXT", "rw.txt"));
    EXPECT_TRUE(dos::sameFile("RW.TXT", "\\DIR\\..\\OTHER.TXT"));
    EXPECT_FALSE(dos::sameFile("RW.TXT", "RO.TXT"));
    EXPECT_FALSE(dos::sameFile("RW.TXT", "NONE.TXT"));
}

TEST_F(FilesTest, FileIdIsOneForEveryNameOfAFileOrDirectory)
{
    t.symlink("rw.txt", "other.txt");
    t.symlink("dir", "dirlink");
    // The checks inside don't stop the lambda, because the fatal gtest forms need a function
    // returning void. On failure it reports the path and still returns a value.
    auto id = [](const char* path) {
        dos::FileId found;
        EXPECT_EQ(dos::fileId(path, &found), 0) << path;
        return found;
    };
    EXPECT_EQ(id("RW.TXT"), id("\\DIR\\..\\OTHER.TXT"));
    EXPECT_EQ(id("DIR"), id("DIRLINK"));
    EXPECT_NE(id("RW.TXT"), id("RO.TXT"));
    EXPECT_NE(id("DIR"), id("\\"));
    dos::FileId none;
    EXPECT_EQ(dos::fileId("NONE.TXT", &none), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
}

// Sets PATH for one test and puts the old value back.
class PathVariable {
public:
    explicit PathVariable(const std::string& value)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may not
        // survive the change.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathVariable()
    {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }

private:
    // Empty when PATH was not set at all, which is different from set to an empty text; the
    // destructor then removes the variable.
    std::optional<std::string> old_;
};

TEST(SearchPath, CurrentDirectoryFirstThenEachPathEntry)
{
    TempDrive t;
    t.mkdir("cur");
    t.mkdir("bin1");
    t.mkdir("bin2");
    t.write("bin1/tool.ini", "");
    t.write("bin2/tool.ini", "");
    t.write("bin2/only2.ini", "");
    t.write("bin2/secret.ini", "");
    t.chmod("bin2/secret.ini", 0);
    ASSERT_EQ(dos::chdir("\\CUR"), 0);
    // PATH is in host form here, with a missing directory and an empty entry that must not end the
    // search. Both bin directories hold tool.ini, so the first one listed wins until the current
    // directory gets its own copy.
    PathVariable path("/nowhere:" + t.host("bin1") + "::" + t.host("bin2"));
    const char* found = dos::searchpath("TOOL.INI");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "C:\\BIN1\\TOOL.INI");
    found = dos::searchpath("only2.ini");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "C:\\BIN2\\ONLY2.INI");
    t.write("cur/tool.ini", "");
    found = dos::searchpath("TOOL.INI");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "C:\\CUR\\TOOL.INI");
    EXPECT_EQ(dos::searchpath("MISSING.INI"), nullptr);
    // There, but not readable: passed over (root reads anything, so ask another user).
    t.chmod(".", 0755);
    // ONLY2.INI serves as a probe: if the other user can't reach even that file, a null for
    // SECRET.INI would prove nothing, and the check is dropped.
    int answer = dos_testing::runUnprivileged([] {
        if (!dos::searchpath("ONLY2.INI")) return dos_testing::unreachable;
        return dos::searchpath("SECRET.INI") == nullptr ? 0 : 1;
    });
    if (answer != dos_testing::unreachable) {
        EXPECT_EQ(answer, 0);
    }
}

TEST(SearchPath, TakesADosStylePathToo)
{
    TempDrive t;
    t.mkdir("tools");
    t.write("tools/x.ini", "");
    // Entries are split at semicolons here, so the colon after the drive letter is no separator.
    // The closing backslash must not be doubled in the result.
    PathVariable path("C:\\NOPE;C:\\TOOLS\\");
    const char* found = dos::searchpath("X.INI");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "C:\\TOOLS\\X.INI");
}

}  // namespace
