// Reading SETUP.INI into the installer's state.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "setup.h"
#include "temp_drive.h"
#include "test_names.h"

namespace {

// Gives each test its own temporary drive and a freshly reset setupState. The tests put a script
// on the drive, have it parsed, then check the fields and linked lists left in that shared state.
class Script : public ::testing::Test {
protected:
    dos_testing::TempDrive drive;

    void SetUp() override
    {
        // setupState is global, so without this reset the values and lists from one test would
        // still be there in the next.
        resetSetupState();
        drive.mkdir("dist");
        std::strcpy(setupState.setupDir, "C:\\DIST\\");
        // Must name the same file that read() writes as dist/SETUP.INI, or the parser would not
        // find the test's text.
        std::strcpy(setupState.scriptPath, "C:\\DIST\\SETUP.INI");
    }
    void read(const std::string& text)
    {
        drive.write("dist/SETUP.INI", text);
        readSetupScript();
    }
};

TEST_F(Script, NoScriptGivesEveryDefault)
{
    // Called directly instead of through read(), so the directory exists but holds no script.
    readSetupScript();
    EXPECT_STREQ(setupState.appName, "Setup");
    EXPECT_EQ(setupState.spaceRequired, 1000000);
    EXPECT_STREQ(setupState.installDir, "C:");  // "C:\" loses its backslash
    EXPECT_STREQ(setupState.groupDescription, "Setup");
    EXPECT_STREQ(setupState.readMeName, "NOREADME");
    EXPECT_EQ(setupState.fileList, nullptr);
}

TEST_F(Script, ApplicationKeys)
{
    // After C++ escaping the directory is C:\APP followed by two backslashes, and one of them
    // survives. The number has a leading blank to skip and ends at the x.
    read("[Application]\nName=Demo Tools\nSpaceRequired= 12345xyz\nDirectory=C:\\APP\\\\\n"
         "ReadMe=noreadme\n");
    EXPECT_STREQ(setupState.appName, "Demo Tools");
    EXPECT_EQ(setupState.spaceRequired, 12345);
    EXPECT_STREQ(setupState.installDir, "C:\\APP\\");         // only the last backslash goes
    EXPECT_STREQ(setupState.groupDescription, "Demo Tools");  // defaults to the name
    EXPECT_STREQ(setupState.readMeName, "noreadme");
}

TEST_F(Script, TextsAreCutToTheirFields)
{
    // Every text is longer than its field: 100 characters are cut to 64, 60 to 40, 50 to 40, and
    // the 18 of the read-me name to 14, which ends just after the dot.
    read("[Application]\nName=" + std::string(100, 'N') + "\nGroup Description=" + std::string(60, 'G') +
         "\nReadMe=AVERYLONGNAME.TEXT\n[Icons]\nA.EXE=" + std::string(50, 'T') + "\n");
    EXPECT_EQ(std::string(setupState.appName), std::string(64, 'N'));
    EXPECT_EQ(std::string(setupState.groupDescription), std::string(40, 'G'));
    EXPECT_STREQ(setupState.readMeName, "AVERYLONGNAME.");
    // Icons are built by a separate call, made after the script has been read.
    readIconList();
    ASSERT_NE(setupState.iconList, nullptr);
    EXPECT_EQ(std::string(setupState.iconList->title), std::string(40, 'T'));
}

TEST_F(Script, ANulByteMakesNoFileOfTheNamesAroundIt)
{
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, embedded NUL included; a plain C string would end
    // after the A. The damaged line yields no entry at all, neither A nor B.EXE, and reading goes
    // on with the next line.
    read("[Files]\nA\0B.EXE=Tools,1\nC.EXE=Help,1\n"s);
    ASSERT_NE(setupState.fileList, nullptr);
    EXPECT_STREQ(setupState.fileList->sourceName, "C.EXE");
    EXPECT_STREQ(setupState.fileList->description, "Help");
    EXPECT_EQ(fileCount(), 1);
}

struct EntryCase {
    const char* value;
    const char* description;
    int disk;
    char mode;
};

class FileValue : public Script, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(FileValue, SplitsIntoDescriptionDiskAndMode)
{
    const EntryCase& c = GetParam();
    read(std::string("[Files]\nA.EXE=") + c.value + "\n");
    // Holds for the empty value too: the key alone is enough to create an entry.
    ASSERT_NE(setupState.fileList, nullptr);
    const FileEntry& e = *setupState.fileList;
    EXPECT_STREQ(e.sourceName, "A.EXE");
    EXPECT_STREQ(e.description, c.description);
    EXPECT_EQ(e.diskNumber, c.disk);
    EXPECT_EQ(e.replaceMode, c.mode);
    EXPECT_EQ(e.isSystem, 0);
}

// In ",2,N" the 2 becomes the description and N is read as the disk, giving 0, which leaves no
// field for the mode. 70000 wraps to 4464. The mode is the first character of its field, in upper
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileValue,
    ::testing::Values(EntryCase{"Main program,1,p", "Main program", 1, 'P'},
                      EntryCase{",2,N", "2", 0, 0},  // leading comma skipped: fields move up
                      EntryCase{"Description only", "Description only", 0, 0},
                      EntryCase{"Docs,1, P", "Docs", 1, ' '},       // a blank is the mode character
                      EntryCase{"Docs,,,3,,d", "Docs", 3, 'D'},     // empty fields are skipped
                      EntryCase{"Docs, -2x,yes", "Docs", -2, 'Y'},  // sign and digits up to the first other
                      EntryCase{"Docs,70000,n", "Docs", 70000 - 65536, 'N'},  // kept in 16 bits
                      EntryCase{"", "", 0, 0}),
    [](const ::testing::TestParamInfo<EntryCase>& row) { return testnames::fromWords(row.param.value); });

TEST_F(Script, FilesThenSystemEachInScriptOrder)
{
    // System comes first in the script, yet its entries must follow those from Files; within each
    // section the order is kept, not sorted.
    read("[System]\nS1.DLL=one\nS2.DLL=two\n[Files]\nZ.EXE=z\nA.EXE=a\n");
    std::vector<std::string> order;
    std::vector<int> system;
    for (const FileEntry* e = setupState.fileList.get(); e; e = e->next.get()) {
        order.push_back(e->sourceName);
        system.push_back(e->isSystem);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Z.EXE", "A.EXE", "S1.DLL", "S2.DLL"}));
    EXPECT_EQ(system, (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(Script, IconCommandLinesUseTheFinalDirectory)
{
    read("[Icons]\nDEMO.EXE=Demo\nDEMOCFG.EXE=Demo Settings\n");
    // Changed between the two reads on purpose: command lines built while the script was being
    // read would still hold the default directory.
    std::strcpy(setupState.installDir, "D:\\ELSEWHERE");
    readIconList();
    ASSERT_NE(setupState.iconList, nullptr);
    EXPECT_STREQ(setupState.iconList->commandLine, "D:\\ELSEWHERE\\DEMO.EXE");
    ASSERT_NE(setupState.iconList->next, nullptr);
    EXPECT_STREQ(setupState.iconList->next->title, "Demo Settings");
}

// Needs no fixture, since the conversion works on the string alone.
TEST(ScriptNumber, ConvertsAsTheRuntimeDoes)
{
    EXPECT_EQ(scriptNumber("  42"), 42);
    EXPECT_EQ(scriptNumber("+7z"), 7);
    EXPECT_EQ(scriptNumber("-15"), -15);
    EXPECT_EQ(scriptNumber("none"), 0);
    EXPECT_EQ(scriptNumber(""), 0);
    // 4294967297 is 2^32 + 1, so 1 is left in 32 bits.
    EXPECT_EQ(scriptNumber("4294967297"), 1);  // wraps, never overflows
}

}  // namespace
