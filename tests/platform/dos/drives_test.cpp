/*
 * Exercises the drive table and what rests on it: the current drive, a current directory for each
 * drive, and making and removing directories. Most tests build a temporary tree mapped as C:,
 * change the host side directly, then make DOS calls and compare the answer, the DOS error and the
 * resulting current directory. The table, the current directories and the error are shared by the
 * whole process, so a test sets up its own table first and clears the error where an old one could
 * pass for a new one.
 */
#include "dos/drives.h"
#include "dos/error.h"
#include "dos/files.h"
#include "dos/find.h"

#include "temp_drive.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

using dos_testing::TempDrive;

// The full name on the current drive, or a text no directory can have when the call fails, so a
// failure shows up in the comparison.
std::string cwd()
{
    char buf[dos::maxCurrentDir + 1];
    return dos::getcwd(buf, sizeof buf) ? buf : "<none>";
}

TEST(DriveTable, DefaultMapsCToTheHostRoot)
{
    dos::resetDriveTable();
    // Drives are counted from A:, so C: as last letter gives 3, while getdisk numbers from 0 and
    // gives 2 for the same drive.
    EXPECT_EQ(dos::lastDrive(), 3);
    EXPECT_EQ(dos::getdisk(), 2);
    ASSERT_EQ(dos::driveTable().size(), 1u);
    EXPECT_EQ(dos::driveTable()[0].hostRoot, "/");
}

TEST(DriveTable, RejectsBadTablesAndKeepsTheOldOne)
{
    TempDrive t;
    t.write("file", "x");
    struct Case {
        const char* why;
        std::vector<dos::DriveEntry> table;
    } cases[] = {
        {"empty", {}},
        {"bad letter", {{'1', t.root()}}},
        {"repeated letter", {{'C', t.root()}, {'c', t.root()}}},
        {"missing root", {{'C', t.host("nowhere")}}},
        {"root is a file", {{'C', t.host("file")}}},
        {"relative root", {{'C', "tmp"}}},
    };
    // A refused table must leave the one set by TempDrive in force, not a half-filled or empty
    // one.
    for (const Case& c : cases) {
        EXPECT_EQ(dos::setDriveTable(c.table), -1) << c.why;
        EXPECT_EQ(dos::driveTable()[0].hostRoot, t.root()) << c.why;
    }
}

TEST(DriveTable, LastLetterGivesTheDriveCount)
{
    TempDrive t({{'F', "f"}});
    EXPECT_EQ(dos::lastDrive(), 6);
    // The answer is the drive count whether or not the drive was changed, so only getdisk tells if
    // the call worked.
    EXPECT_EQ(dos::setdisk(5), 6);
    EXPECT_EQ(dos::getdisk(), 5);
    EXPECT_EQ(dos::setdisk(3), 6);  // D: is not in the table: nothing changes
    EXPECT_EQ(dos::getdisk(), 5);
    EXPECT_EQ(dos::setdisk(20), 6);
    EXPECT_EQ(dos::getdisk(), 5);
}

TEST(CurrentDirectory, EachDriveKeepsItsOwn)
{
    TempDrive t({{'D', "d"}});
    t.mkdir("data/sub");
    t.mkdir("d/other");
    ASSERT_EQ(dos::getdisk(), 2);  // the host's directory is outside both drives: the first one
    EXPECT_EQ(cwd(), "C:\\");
    EXPECT_EQ(dos::chdir("data\\SUB"), 0);
    EXPECT_EQ(cwd(), "C:\\DATA\\SUB");
    EXPECT_EQ(dos::chdir("D:other"), 0);  // changes D:'s directory, not the current drive
    EXPECT_EQ(cwd(), "C:\\DATA\\SUB");
    char dir[64];
    // getcurdir numbers drives from 1 and takes 0 for the current one, so D: is 4 here but 3 for
    // setdisk below. The name comes without the letter and the leading backslash.
    ASSERT_EQ(dos::getcurdir(4, dir), 0);
    EXPECT_STREQ(dir, "OTHER");
    ASSERT_EQ(dos::getcurdir(0, dir), 0);
    EXPECT_STREQ(dir, "DATA\\SUB");
    EXPECT_EQ(dos::getcurdir(5, dir), -1);
    dos::setdisk(3);
    EXPECT_EQ(cwd(), "D:\\OTHER");
    dos::setdisk(2);
    EXPECT_EQ(dos::chdir(".."), 0);
    EXPECT_EQ(cwd(), "C:\\DATA");
    EXPECT_EQ(dos::chdir("/"), 0);
    EXPECT_EQ(cwd(), "C:\\");
}

TEST(CurrentDirectory, IsNamedAsItWasMadeCurrentAndStillLookedAtWhenUsed)
{
    TempDrive t;
    t.mkdir("data/verylongname");
    t.write("data/verylongname/a.txt", "x");
    ASSERT_EQ(dos::chdir("\\DATA\\VERYLO~1"), 0);
    // The name is kept as the caller gave it, short form included, and not replaced by the host's
    // verylongname.
    EXPECT_EQ(cwd(), "C:\\DATA\\VERYLO~1");
    dos::ffblk blk;
    EXPECT_EQ(dos::findfirst("C:\\DATA\\VERYLO~1\\*.*", &blk, 0), 0);
    EXPECT_STREQ(blk.ff_name, "A.TXT");
    // Gone from the host: searches in it and the way back up find that out.
    ASSERT_EQ(::unlink(t.host("data/verylongname/a.txt").c_str()), 0);
    ASSERT_EQ(::rmdir(t.host("data/verylongname").c_str()), 0);
    EXPECT_EQ(dos::findfirst("*.*", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::pathNotFound);
    EXPECT_EQ(dos::findfirst("C:\\DATA\\VERYLO~1\\*.*", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::pathNotFound);
    EXPECT_EQ(dos::chdir("\\DATA\\VERYLO~1"), -1);
    // Going up needs only the parent to exist, so a program can leave a directory that has been
    // deleted under it.
    EXPECT_EQ(dos::chdir(".."), 0);
    EXPECT_EQ(cwd(), "C:\\DATA");
}

TEST(CurrentDirectory, ChdirFailuresChangeNothing)
{
    TempDrive t;
    t.mkdir("data");
    t.write("data/file.txt", "x");
    ASSERT_EQ(dos::chdir("\\DATA"), 0);
    struct Case {
        const char* path;
        dos::Error error;
    } cases[] = {
        {"\\MISSING", dos::Error::pathNotFound}, {"FILE.TXT", dos::Error::pathNotFound},
        {"\\..", dos::Error::pathNotFound},      {"Q:\\", dos::Error::invalidDrive},
        {"", dos::Error::pathNotFound},
    };
    for (const Case& c : cases) {
        // Without this the error of the previous case, often the same one, could hide a call that
        // set none.
        dos::setDoserrno(dos::Error::none);
        EXPECT_EQ(dos::chdir(c.path), -1) << c.path;
        EXPECT_EQ(dos::doserrno(), c.error) << c.path;
        EXPECT_EQ(cwd(), "C:\\DATA") << c.path;
    }
}

// A link is entered for what it leads to, never for what the listing calls it.
TEST(CurrentDirectory, LinksAreEnteredOnlyWhenTheyLeadToADirectory)
{
    TempDrive t;
    t.mkdir("data/sub");
    t.write("data/file.txt", "x");
    t.symlink("sub", "data/dirlink");
    t.symlink("file.txt", "data/filelink");
    t.symlink("nowhere", "data/broken");
    ASSERT_EQ(dos::chdir("\\DATA"), 0);
    for (const char* refused : {"FILELINK", "BROKEN", "FILE.TXT"}) {
        dos::setDoserrno(dos::Error::none);
        EXPECT_EQ(dos::chdir(refused), -1) << refused;
        EXPECT_EQ(dos::doserrno(), dos::Error::pathNotFound) << refused;
        EXPECT_EQ(cwd(), "C:\\DATA") << refused;
    }
    EXPECT_EQ(dos::chdir("DIRLINK"), 0);
    // The link keeps its own name here and does not turn into SUB, the directory it leads to.
    EXPECT_EQ(cwd(), "C:\\DATA\\DIRLINK");
    EXPECT_EQ(dos::chdir("\\DATA\\SUB"), 0);
    EXPECT_EQ(cwd(), "C:\\DATA\\SUB");
}

// The body's answer: 0 when the call succeeded, else the class of its failure.
int refusal(int result)
{
    // The error is read only after a failure, as a successful call need not clear it.
    return result == -1 ? static_cast<int>(dos::doserrno()) : 0;
}

TEST(CurrentDirectory, NoSearchPermissionIsARefusedAccess)
{
    TempDrive t;
    t.chmod(".", 0755);
    t.mkdir("open");
    t.mkdir("locked");
    // Readable but without the search bit, so the folder can be listed and not entered.
    t.chmod("locked", 0600);
    // Root is not held back by permission bits, so the calls are made as an unprivileged user. The
    // open folder is tried first: if even that fails, the tree itself is out of reach and the test
    // proves nothing.
    int answer = dos_testing::runUnprivileged([] {
        if (dos::chdir("OPEN") != 0 || dos::chdir("\\") != 0) return dos_testing::unreachable;
        return refusal(dos::chdir("LOCKED"));
    });
    if (answer == dos_testing::unreachable)
        GTEST_SKIP() << "the temporary tree is out of an unprivileged user's reach";
    EXPECT_EQ(answer, static_cast<int>(dos::Error::accessDenied));
}

// Six levels of eight characters and one of 5 + 3: a DOS full name of exactly 66.
const std::string deepHost = "DIRNAME8/DIRNAME8/DIRNAME8/DIRNAME8/DIRNAME8/DIRNAME8/XXXXX.XXX";
// Counted out: 3 for the drive and root, six times 9 for a name with its backslash, and 9 for the
// last name make 66.
const std::string deepDos = "C:\\DIRNAME8\\DIRNAME8\\DIRNAME8\\DIRNAME8\\DIRNAME8\\DIRNAME8\\XXXXX.XXX";

TEST(CurrentDirectory, FullNameIsAtMostSixtySixCharacters)
{
    ASSERT_EQ(deepDos.size(), 66u);
    TempDrive t;
    t.mkdir(deepHost + "/Y");
    EXPECT_EQ(dos::chdir(deepDos.c_str()), 0);
    EXPECT_EQ(cwd(), deepDos);
    // The directory exists, but "\Y" would make the name 68 characters long.
    EXPECT_EQ(dos::chdir("Y"), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::nameTooLong);
    EXPECT_EQ(cwd(), deepDos);
    // Too small for the name, which must give null and not a cut-off path.
    char small[10];
    EXPECT_EQ(dos::getcwd(small, sizeof small), nullptr);
}

TEST(CurrentDirectory, StartsInTheDeepestHostAncestorThatFits)
{
    TempDrive t;
    // Two levels below the longest name that fits: adding "\TOODEEP" to the 66 characters would
    // make 74.
    t.mkdir(deepHost + "/TOODEEP/EVENMORE");
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(t.host(deepHost + "/TOODEEP/EVENMORE").c_str()), 0);
    EXPECT_EQ(dos::setDriveTable({{'C', t.root()}}), 0);
    EXPECT_EQ(cwd(), deepDos);
    // The root of E: lies one level further down, which saves 9 characters. TOODEEP now fits at
    // 65, and EVENMORE would again make 74.
    EXPECT_EQ(dos::setDriveTable({{'C', t.root()}, {'E', t.host("DIRNAME8")}}), 0);
    EXPECT_EQ(dos::getdisk(), 4);  // the deeper root holds the host directory
    EXPECT_EQ(cwd(), "E:\\DIRNAME8\\DIRNAME8\\DIRNAME8\\DIRNAME8\\DIRNAME8\\XXXXX.XXX\\TOODEEP");
    // The host's directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(::chdir(before), 0);
}

TEST(Directories, MkdirReportsDosErrorClasses)
{
    TempDrive t;
    t.mkdir("have");
    t.write("file.txt", "x");
    EXPECT_EQ(dos::mkdir("NEW"), 0);
    EXPECT_TRUE(t.exists("NEW"));
    // The existing parent is found in any case, and the new name is created in the spelling given.
    EXPECT_EQ(dos::mkdir("have\\new"), 0);
    EXPECT_TRUE(t.exists("have/new"));
    struct Case {
        const char* path;
        dos::Error error;
    } cases[] = {
        {"HAVE", dos::Error::accessDenied},  // an existing directory
        {"have", dos::Error::accessDenied},         {"FILE.TXT", dos::Error::accessDenied},
        {"MISSING\\NEW", dos::Error::pathNotFound}, {"TOOLONGNAME", dos::Error::accessDenied},
        {"\\", dos::Error::accessDenied},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::mkdir(c.path), -1) << c.path;
        EXPECT_EQ(dos::doserrno(), c.error) << c.path;
    }
    // A name of more than eight characters is refused as a whole, not cut to eight and created.
    EXPECT_FALSE(t.exists("TOOLONGNAME"));
}

TEST(Directories, MkdirInAReadOnlyDirectoryIsRefused)
{
    TempDrive t;
    t.chmod(".", 0755);
    t.mkdir("open");
    // Open to everyone, so the unprivileged user's success here shows that the refusal in ro comes
    // from its own mode.
    t.chmod("open", 0777);
    t.mkdir("ro");
    t.chmod("ro", 0555);
    int answer = dos_testing::runUnprivileged([] {
        if (dos::mkdir("OPEN\\NEW") != 0) return dos_testing::unreachable;
        return refusal(dos::mkdir("RO\\NEW"));
    });
    if (answer == dos_testing::unreachable)
        GTEST_SKIP() << "the temporary tree is out of an unprivileged user's reach";
    EXPECT_EQ(answer, static_cast<int>(dos::Error::accessDenied));
    EXPECT_TRUE(t.exists("open/NEW"));
    EXPECT_FALSE(t.exists("ro/NEW"));
}

TEST(Directories, RmdirRemovesOnlyEmptyDirectories)
{
    TempDrive t;
    t.mkdir("empty");
    t.mkdir("full");
    t.write("full/x", "x");
    EXPECT_EQ(dos::rmdir("EMPTY"), 0);
    EXPECT_FALSE(t.exists("empty"));
    EXPECT_EQ(dos::rmdir("FULL"), -1);
    // The refused call must not have emptied the directory on its way to failing.
    EXPECT_TRUE(t.exists("full/x"));
    // The path names a file, which rmdir does not remove either.
    EXPECT_EQ(dos::rmdir("FULL\\X"), -1);
}

}  // namespace
