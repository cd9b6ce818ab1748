/*
 * Checks the translation of paths between the host and DOS, in both directions, and the completion
 * of a relative DOS path. Each test works on a small tree in a temporary drive, seen as C:, with
 * one long name in each of two folders so that aliases turn up along the way. A translation
 * returns 0 and fills its output string, or returns -1 and leaves the reason in doserrno.
 */
#include "dos/drives.h"
#include "dos/error.h"
#include "dos/paths.h"

#include "host_dir.h"
#include "temp_drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

namespace {

using dos_testing::TempDrive;

class PathsTest : public ::testing::Test {
protected:
    // The two long names are in different folders, so each is the first of its stem there and gets
    // number 1: VERYLO~1.DIR and VERYLO~1.TEX.
    void SetUp() override
    {
        t.mkdir("home/me/src");
        t.mkdir("home/me/Projects/verylongname.dir");
        t.write("home/me/src/main.c", "");
        t.write("home/me/src/verylongname.text", "");
    }
    TempDrive t;
};

TEST_F(PathsTest, HostPathsBecomeDosPaths)
{
    // The last component need not exist: new.txt fits 8.3 and is just put in upper case. A pattern
    // is put in upper case too but not cut, so "*.longext" keeps all seven letters.
    struct Case {
        std::string host;
        const char* dos;
    } cases[] = {
        {t.host("home/me/src/*.c"), "C:\\HOME\\ME\\SRC\\*.C"},
        {t.host("home/me/src/verylongname.text"), "C:\\HOME\\ME\\SRC\\VERYLO~1.TEX"},
        {t.host("home/me/Projects/verylongname.dir"), "C:\\HOME\\ME\\PROJECTS\\VERYLO~1.DIR"},
        {t.host("home/me/src/"), "C:\\HOME\\ME\\SRC"},
        {t.host("home/./me/../me/src/new.txt"), "C:\\HOME\\ME\\SRC\\NEW.TXT"},
        {t.host("home/me/src/*.longext"), "C:\\HOME\\ME\\SRC\\*.LONGEXT"},
        {t.root(), "C:\\"},
    };
    for (const Case& c : cases) {
        std::string dos;
        EXPECT_EQ(dos::toDosPath(c.host, dos), 0) << c.host;
        EXPECT_EQ(dos, c.dos) << c.host;
    }
}

TEST_F(PathsTest, APatternAtTheEndIsNamedWithoutTheFolderBeingRead)
{
    t.write("home/me/src/star*.txt", "");  // a host name may hold a wildcard
    // The folders above at rest and their names known.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string dos;
    ASSERT_EQ(dos::toDosPath(t.host("home/me/src"), dos), 0);
    // Taken after the first translation, which has already read the folders above src, so that
    // from here on only a reading of src itself can raise the count.
    const std::uint64_t before = dos::detail::dirReadings();
    ASSERT_EQ(dos::toDosPath(t.host("home/me/src/*.TXT"), dos), 0);
    EXPECT_EQ(dos, "C:\\HOME\\ME\\SRC\\*.TXT");
    EXPECT_EQ(dos::detail::dirReadings(), before);
    // A pattern that is an entry's host name is that entry, by its DOS name.
    ASSERT_EQ(dos::toDosPath(t.host("home/me/src/star*.txt"), dos), 0);
    EXPECT_EQ(dos, "C:\\HOME\\ME\\SRC\\STAR~1.TXT");
    // The one reading is of src: the entry's alias depends on its neighbours, so the folder has to
    // be listed to find it.
    EXPECT_EQ(dos::detail::dirReadings(), before + 1);
}

TEST_F(PathsTest, HostPathsWithoutADosFormFail)
{
    std::string dos;
    // The name is too long for 8.3 and no entry bears it, so there is neither an alias to look up
    // nor a valid new name to make.
    EXPECT_EQ(dos::toDosPath(t.host("home/me/src/not-there-long-name.text"), dos), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::pathNotFound);
    EXPECT_EQ(dos::toDosPath(t.host("home/me/*/x"), dos), -1);  // wildcards only in the last component
    EXPECT_EQ(dos::toDosPath("/", dos), -1);                    // outside every drive
    EXPECT_EQ(dos::doserrno(), dos::Error::invalidDrive);
    EXPECT_EQ(dos::toDosPath("", dos), -1);
}

TEST_F(PathsTest, RelativeHostPathsStartAtTheHostDirectory)
{
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end. The checks in between are EXPECTs, which carry on after a failure and still reach that
    // last step.
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(t.host("home/me").c_str()), 0);
    std::string dos;
    EXPECT_EQ(dos::toDosPath("src/main.c", dos), 0);
    EXPECT_EQ(dos, "C:\\HOME\\ME\\SRC\\MAIN.C");
    ASSERT_EQ(::chdir(before), 0);
}

TEST_F(PathsTest, TheDeepestDriveRootWins)
{
    // D: lies inside C:, so the file has two possible names, C:\HOME\ME\SRC\MAIN.C and
    // D:\SRC\MAIN.C. The drive with the longer matching root must be chosen.
    ASSERT_EQ(dos::setDriveTable({{'C', t.root()}, {'D', t.host("home/me")}}), 0);
    std::string dos;
    EXPECT_EQ(dos::toDosPath(t.host("home/me/src/main.c"), dos), 0);
    EXPECT_EQ(dos, "D:\\SRC\\MAIN.C");
}

TEST_F(PathsTest, DosPathsFindHostEntriesIgnoringCase)
{
    // Existing entries come back in their host spelling, whatever case was asked for. In the
    // fourth path the first ".." leads from VERYLO~1.DIR to PROJECTS and the second to ME, from
    // where SRC is found.
    struct Case {
        const char* dos;
        std::string host;
    } cases[] = {
        {"C:\\HOME\\ME\\SRC\\MAIN.C", t.host("home/me/src/main.c")},
        {"c:/home/me/src/Main.C", t.host("home/me/src/main.c")},
        {"\\home\\me\\src\\verylo~1.tex", t.host("home/me/src/verylongname.text")},
        {"\\HOME\\ME\\PROJECTS\\VERYLO~1.DIR\\..\\.\\..\\SRC", t.host("home/me/src")},
        {"\\HOME\\ME\\SRC\\NEW.TXT", t.host("home/me/src/NEW.TXT")},  // a new name keeps its spelling
        {"\\home\\me\\src\\new.txt", t.host("home/me/src/new.txt")},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos::toHostPath(c.dos, host), 0) << c.dos;
        EXPECT_EQ(host, c.host) << c.dos;
    }
}

TEST_F(PathsTest, DosPathsThatLeadNowhereFail)
{
    // A file used as a folder, as in MAIN.C\X, counts as a path not found, and so does ".." above
    // the root, which is not quietly held at the root.
    struct Case {
        const char* dos;
        dos::Error error;
    } cases[] = {
        {"\\HOME\\NOBODY\\X.TXT", dos::Error::pathNotFound},
        {"\\HOME\\ME\\SRC\\MAIN.C\\X", dos::Error::pathNotFound},
        {"\\HOME\\ME\\SRC\\VERYLONGNAME.TEXT", dos::Error::pathNotFound},  // only DOS names are found
        {"\\..", dos::Error::pathNotFound},
        {"X:\\", dos::Error::invalidDrive},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(dos::toHostPath(c.dos, host), -1) << c.dos;
        EXPECT_EQ(dos::doserrno(), c.error) << c.dos;
    }
}

TEST_F(PathsTest, FullPathResolvesAgainstTheCurrentDirectory)
{
    // Relative paths and a bare "C:" start from this directory. The result need not exist: the
    // tree has no \A\B, yet that path is completed.
    ASSERT_EQ(dos::chdir("\\HOME\\ME"), 0);
    struct Case {
        const char* path;
        const char* full;
    } cases[] = {
        {"src\\main.c", "C:\\HOME\\ME\\SRC\\MAIN.C"},
        {"..\\x", "C:\\HOME\\X"},
        {"C:", "C:\\HOME\\ME"},
        {"c:\\a\\.\\b\\", "C:\\A\\B"},
        {"/", "C:\\"},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_EQ(dos::fullPath(c.path, full), 0) << c.path;
        EXPECT_EQ(full, c.full) << c.path;
    }
    std::string full;
    EXPECT_EQ(dos::fullPath("\\..", full), -1);
    // With the drive and the backslash this makes 93 characters, which is refused as too long
    // instead of being cut.
    EXPECT_EQ(dos::fullPath(("\\" + std::string(90, 'A')).c_str(), full), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::nameTooLong);
}

}  // namespace
