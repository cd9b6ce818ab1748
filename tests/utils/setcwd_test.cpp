/*
 * Checks what setcwd returns and where it leaves the current drive and directory. A drive that is
 * refused changes nothing, whereas a directory that fails after a valid drive leaves that drive
 * selected. The fixture starts each test in C:\DATA\SUB, with a second drive E: beside it.
 */
#include "utils/fileops.h"

#include "dos/drives.h"

#include "temp_drive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dos_testing::TempDrive;

std::string cwd()
{
    char buf[80];
    // A failed call becomes a visible mismatch; a null pointer must not reach std::string.
    return dos::getcwd(buf, sizeof buf) ? buf : "<none>";
}

class SetcwdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.mkdir("data/sub");
        t.mkdir("e/work");
        ASSERT_EQ(dos::chdir("\\DATA\\SUB"), 0);
    }
    // Only E: is added, so D: is a gap below the last drive.
    TempDrive t{{{'E', "e"}}};
};

TEST_F(SetcwdTest, DriveTableResults)
{
    // The rows depend on their order, each starting where the one before ended: "sub" resolves
    // only because the previous row left C:\DATA.
    struct Case {
        const char* path;
        int result;
        const char* current;  // afterwards
    } cases[] = {
        {"", 0, "C:\\DATA\\SUB"},      {"C:", 0, "C:\\"},
        {"C:\\", 0, "C:\\"},           {"c:\\\\\\", 0, "C:\\"},
        {"C:\\DATA\\", 0, "C:\\DATA"}, {"sub", 0, "C:\\DATA\\SUB"},
        {"..", 0, "C:\\DATA"},         {"\\", 0, "C:\\"},  // backslashes only: the root of the current drive
        {"\\\\\\", 0, "C:\\"},         {"E:\\WORK", 0, "E:\\WORK"},
        {"C:data", 0, "C:\\DATA"},                                // relative to C:'s own current directory
        {"F:\\", 1, "C:\\DATA"},                                  // beyond the last drive
        {"Z:", 1, "C:\\DATA"},         {"D:\\", -1, "C:\\DATA"},  // within the count but not in the table
        {"\\NOWHERE", -1, "C:\\DATA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setcwd(c.path), c.result) << c.path;
        EXPECT_EQ(cwd(), c.current) << c.path;
    }
}

TEST_F(SetcwdTest, DriveStaysSwitchedWhenTheDirectoryFails)
{
    const std::string tooLong = "E:\\WORK\\" + std::string(60, 'X');
    for (const std::string& path : {std::string("E:\\MISSING"), tooLong}) {
        // Drives count from A = 0 here, so 2 is C: and 4 is E:, while the returned 5 is the drive
        // count. Going back to C: is needed because the previous round ends on E:.
        ASSERT_EQ(dos::setdisk(2), 5);
        EXPECT_EQ(setcwd(path.c_str()), -1) << path;
        EXPECT_EQ(dos::getdisk(), 4) << path;
        EXPECT_EQ(cwd(), "E:\\") << path;
    }
}

TEST_F(SetcwdTest, PathsBeyondSixtyFiveCharactersAreRefusedNotCut)
{
    // Cutting this path at 65 characters would name C:\DATA\SUB, which exists.
    std::string path = "C:\\DATA\\SUB" + std::string(60, '\\') + "MORE";
    EXPECT_EQ(setcwd(path.c_str()), -1);
    EXPECT_EQ(cwd(), "C:\\DATA\\SUB");
    std::string fits = "C:\\DATA\\SUB" + std::string(54, '\\');  // 65 characters
    // Leaves the directory first, so the last check proves that the 65-character path really
    // moved.
    EXPECT_EQ(setcwd("\\"), 0);
    EXPECT_EQ(setcwd(fits.c_str()), 0);
    EXPECT_EQ(cwd(), "C:\\DATA\\SUB");
}

}  // namespace
