// The installer's decisions and arithmetic.
#include "plan.h"

#include <gtest/gtest.h>

#include <cstring>

#include "setup.h"
#include "test_names.h"

namespace {

// One row of the decision table. what becomes part of the test's name, so it has to be unique and
// made of letters and digits.
struct ReplaceCase {
    const char* what;
    char mode;
    DosStamp source, target;
    ReplaceDecision expected;
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, Decides)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(decideReplace(c.mode, c.source, c.target), c.expected);
}

// The date word comes first and outweighs the time: kLaterDay has time 0 and still counts as newer
// than kLaterTime.
const DosStamp kOld{0x5A21, 0x6000}, kSame{0x5A21, 0x6000}, kLaterTime{0x5A21, 0x6001},
    kLaterDay{0x5A22, 0x0000};

// Mode D skips a target that is newer and copies over one of equal stamp. A blank or zero mode
// copies like Y, whatever the dates.
INSTANTIATE_TEST_SUITE_P(
    Modes, Replace,
    ::testing::Values(ReplaceCase{"byDateSameStamp", 'D', kOld, kSame, ReplaceDecision::Copy},
                      ReplaceCase{"byDateNewerTime", 'D', kOld, kLaterTime, ReplaceDecision::Skip},
                      ReplaceCase{"byDateNewerDay", 'D', kOld, kLaterDay, ReplaceDecision::Skip},
                      ReplaceCase{"byDateOlderTarget", 'D', kLaterDay, kLaterTime, ReplaceDecision::Copy},
                      ReplaceCase{"never", 'N', kLaterDay, kOld, ReplaceDecision::Skip},
                      ReplaceCase{"prompt", 'P', kOld, kOld, ReplaceDecision::AskUser},
                      ReplaceCase{"always", 'Y', kOld, kLaterDay, ReplaceDecision::Copy},
                      ReplaceCase{"blankMode", ' ', kOld, kLaterDay, ReplaceDecision::Copy},
                      ReplaceCase{"noMode", 0, kOld, kLaterDay, ReplaceDecision::Copy}),
    testnames::ByWhat());

TEST(Progress, BytesOverSpaceRequired)
{
    // Bytes times 100 over the space: 999 * 100 / 1000 is 99.9 and gives 99. For 4000000000 the
    // product no longer fits 32 bits, and the result is held at 32767.
    EXPECT_EQ(progressPercent(0, 1000, 0, 3), 0);
    EXPECT_EQ(progressPercent(999, 1000, 0, 3), 99);  // truncated, not rounded
    EXPECT_EQ(progressPercent(1000, 1000, 0, 3), 100);
    EXPECT_EQ(progressPercent(3000, 1000, 0, 3), 300);        // more written than announced
    EXPECT_EQ(progressPercent(4000000000u, 1, 0, 3), 32767);  // held in 16 bits, not wrapped
}

TEST(Progress, UnusableSpaceRequiredCountsFilesHandled)
{
    // With zero or negative space the share of files is used instead: 1 of 4 is 25. With no files
    // either the result is 100, not a division by zero.
    EXPECT_EQ(progressPercent(5000, 0, 1, 4), 25);
    EXPECT_EQ(progressPercent(5000, -10, 3, 4), 75);
    EXPECT_EQ(progressPercent(0, 0, 0, 0), 100);
}

TEST(Progress, BarPartsLeaveTheDividingColumn)
{
    // The bar is 300 wide, so 50% fills 150 columns, from 10 up to but not including 160. Column
    // 160 belongs to neither part, and the empty part starts at 161.
    const BarParts half = progressBarParts(10, 20, 50);
    EXPECT_EQ(half.filled.left, 10);
    EXPECT_EQ(half.filled.right, 160);
    EXPECT_EQ(half.filled.bottom, 40);
    EXPECT_EQ(half.empty.left, 161);
    EXPECT_EQ(half.empty.right, 310);
    // 150% of 300 is 450, beyond the right end at 300. The empty part then has its left at or past
    // its right.
    const BarParts over = progressBarParts(0, 0, 150);
    EXPECT_EQ(over.filled.right, 450);             // runs past the frame
    EXPECT_GE(over.empty.left, over.empty.right);  // nothing left empty
}

// The slot owns the new entry; the raw pointer returned lets a caller reach next and chain another
// entry. Filling a used slot frees the entry it held.
IconEntry* icon(std::unique_ptr<IconEntry>& slot, const char* commandLine, const char* title)
{
    slot = std::make_unique<IconEntry>();
    std::strcpy(slot->commandLine, commandLine);
    std::strcpy(slot->title, title);
    return slot.get();
}

TEST(ExecuteText, TheDemoExample)
{
    std::unique_ptr<IconEntry> icons;
    // The inner call makes the first entry and its next is the slot for the second, so the list
    // order is the order of the items in the text.
    icon(icon(icons, "C:\\DEMO\\DEMO.EXE", "Demo")->next, "C:\\DEMO\\DEMOCFG.EXE", "Demo Settings");
    uint32_t length = 0;
    const std::string text = buildExecuteText("Demo Tools", icons.get(), &length);
    EXPECT_EQ(text,
              "[CreateGroup(Demo "
              "Tools)][AddItem(C:\\DEMO\\DEMO.EXE,Demo)][AddItem(C:\\DEMO\\DEMOCFG.EXE,Demo Settings)]");
    // The length counts the terminating null: the parts have 25, 32 and 44 characters, 101 in all,
    // plus 1.
    EXPECT_EQ(length, 102u);
}

TEST(ExecuteText, NoItemsAndTextsTakenAsTheyAre)
{
    uint32_t length = 0;
    EXPECT_EQ(buildExecuteText("Setup", nullptr, &length), "[CreateGroup(Setup)]");
    EXPECT_EQ(length, 21u);
    std::unique_ptr<IconEntry> icons;
    icon(icons, "C:\\A\\B.EXE", "Odd, (title))");
    // Commas and brackets in a title are neither quoted nor escaped.
    EXPECT_EQ(buildExecuteText("G", icons.get(), &length),
              "[CreateGroup(G)][AddItem(C:\\A\\B.EXE,Odd, (title)))]");
}

TEST(ExecuteText, BeyondFourKilobytesIsSentWhole)
{
    std::unique_ptr<IconEntry> icons;
    // Points at the owning pointer to fill next and moves on to each new entry's next, so the list
    // grows at its tail.
    std::unique_ptr<IconEntry>* slot = &icons;
    for (int i = 0; i < 60; ++i)
        slot = &icon(*slot, "C:\\A-LONGER-DIRECTORY-NAME\\PROGRAM.EXE", "An item title of some length")->next;
    uint32_t length = 0;
    const std::string text = buildExecuteText("Group", icons.get(), &length);
    // The case rests on this size: 20 characters for the group and 60 items of 78 make 4700.
    EXPECT_GT(text.size(), 4095u);
    EXPECT_EQ(length, text.size() + 1);
    size_t items = 0;
    for (size_t at = text.find("[AddItem("); at != std::string::npos; at = text.find("[AddItem(", at + 1))
        ++items;
    EXPECT_EQ(items, 60u);
    // A text cut short could still have the right count of item openings, so the end of the last
    // item is checked as well.
    EXPECT_TRUE(text.ends_with(",An item title of some length)]"));
}

TEST(TargetName, NameAndExtensionOfTheExpandedName)
{
    struct Case {
        const char *path, *name, *ext;
    } cases[] = {{"C:\\DIST\\README.TXT", "README", ".TXT"},
                 {"A:\\SETUP.EXE", "SETUP", ".EXE"},
                 {"NOEXT", "NOEXT", ""},
                 {"C:\\D.IR\\LONGFILENAME.TEXT", "LONGFILE", ".TEX"},
                 {"C:\\DIST\\", "", ""}};
    for (const Case& c : cases) {
        // Room for eight characters and a null, and for the dot, three characters and a null.
        // Longer names are cut to fit: LONGFILENAME.TEXT gives LONGFILE and .TEX, and the dot in
        // the directory D.IR is not taken for an extension.
        char name[9], ext[5];
        splitTargetName(c.path, name, ext);
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

}  // namespace
