/*
 * Checks profileLookup, which answers from INI text in memory, and GetPrivateProfileString, which
 * answers from a file named by a DOS path. Many tests share the text kProfile, so a change to one
 * of its lines can move the expected results of several of them. With a section and a key the
 * answer is a value or the default. With a null key it is the list of the section's keys, and with
 * a null section too the list of sections; names() splits such a list for comparison.
 */
#include "windows/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "temp_drive.h"
#include "test_names.h"

namespace {

// The first section ends its lines with CR LF and the later ones with a bare LF, so both are
// covered. The literal is split after \x1a because a hex escape takes in every hex digit that
// follows: joined to AfterEof, it would swallow the A.
const char* const kProfile = "; a comment before any section\r\n"
                             "stray=before any section\r\n"
                             "[Application]\r\n"
                             "  Name  =  Demo Tools  \r\n"
                             "Quoted=\"  kept blanks  \"\r\n"
                             "Half=\"open\r\n"
                             "Empty=\r\n"
                             "; Name=commented out\r\n"
                             "Inline=a ; not a comment\r\n"
                             "no equals sign here\r\n"
                             "name=second spelling loses\r\n"
                             "[ Files ]\n"
                             "A.EXE=Main program,1,p\n"
                             "b.txt=Docs,1, P\n"
                             "[application]\n"
                             "Name=later section of the same name\n"
                             "[Empty]\n"
                             "[Last]\n"
                             "Key=value\x1a"
                             "AfterEof=never seen\n";

// One lookup with both names given. Where nothing may be found, expected is the default text
// itself.
struct ValueCase {
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ProfileValue, IsFound)
{
    const ValueCase& c = GetParam();
    char out[256];
    int n = profileLookup(kProfile, c.section, c.key, "<default>", out, sizeof out);
    EXPECT_STREQ(out, c.expected);
    // The return value leaves out the closing NUL: Demo Tools gives 10, the empty value 0.
    EXPECT_EQ(n, int(std::string(c.expected).size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileValue,
    ::testing::Values(ValueCase{"Application", "Name", "Demo Tools"},         // blanks around key and value
                      ValueCase{"APPLICATION", "nAmE", "Demo Tools"},         // case of section and key
                      ValueCase{"Application", "Quoted", "  kept blanks  "},  // quotes go, blanks inside stay
                      ValueCase{"Application", "Half", "\"open"},             // one quote is text
                      ValueCase{"Application", "Empty", ""},  // present but empty: not the default
                      ValueCase{"Application", "Inline", "a ; not a comment"},
                      ValueCase{"Application", "Missing", "<default>"},
                      ValueCase{"Nowhere", "Name", "<default>"},
                      ValueCase{"Files", "a.exe",
                                "Main program,1,p"},  // section name with blanks inside brackets
                      ValueCase{"Last", "Key", "value"},
                      ValueCase{"Last", "AfterEof", "<default>"},  // Ctrl-Z ends the file
                      ValueCase{"", "stray", "<default>"}),
    [](const ::testing::TestParamInfo<ValueCase>& row) {
        // gtest wants a different name for each row, so a new row needs a section and key pair of
        // its own. The empty section is put into words to keep its name readable.
        return testnames::fromWords(*row.param.section ? row.param.section : "no section") + "_" +
               testnames::fromWords(row.param.key);
    });

// Steps from string to string and stops at the first empty one, the list's closing NUL. For
// "A.EXE\0b.txt\0\0" the pointer moves by 6 twice and then finds the end. Without that last NUL
// the loop would run past the list.
std::vector<std::string> names(const char* list)
{
    std::vector<std::string> out;
    for (const char* p = list; *p; p += std::string(p).size() + 1) out.emplace_back(p);
    return out;
}

TEST(ProfileList, KeysInFileOrderWithClosingDoubleNul)
{
    char out[64];
    // Filled with x so that the NUL expected at out[12] must come from the call.
    std::memset(out, 'x', sizeof out);
    int n = profileLookup(kProfile, "files", nullptr, "", out, sizeof out);
    EXPECT_EQ(names(out), (std::vector<std::string>{"A.EXE", "b.txt"}));
    EXPECT_EQ(n, 12);  // "A.EXE\0b.txt\0" before the closing NUL
    EXPECT_EQ(out[12], '\0');
}

TEST(ProfileList, FirstSectionOfANameCountsAndRepeatedKeysAreListedOnce)
{
    char out[128];
    profileLookup(kProfile, "Application", nullptr, "", out, sizeof out);
    // The line name=second spelling loses repeats Name in another case and adds nothing; nor do
    // the comment line and the line without an equals sign.
    EXPECT_EQ(names(out), (std::vector<std::string>{"Name", "Quoted", "Half", "Empty", "Inline"}));
    profileLookup(kProfile, "Application", "Name", "", out, sizeof out);
    EXPECT_STREQ(out, "Demo Tools");
}

TEST(ProfileList, AbsentAndEmptySectionsGiveEmptyLists)
{
    // An empty section and an absent one look the same to the caller: count 0 and two NULs, even
    // with a default given.
    for (const char* section : {"Empty", "Absent"}) {
        char out[8] = "xxxxxxx";
        EXPECT_EQ(profileLookup(kProfile, section, nullptr, "ignored", out, sizeof out), 0);
        EXPECT_EQ(out[0], '\0');
        EXPECT_EQ(out[1], '\0');
    }
}

TEST(ProfileList, NamesThatDoNotFitWholeAreLeftOut)
{
    char out[10];
    // "A.EXE\0" takes 6, the closing NUL 1; "b.txt\0" would need 6 more.
    int n = profileLookup(kProfile, "Files", nullptr, "", out, sizeof out);
    // Both names would need 6 + 6 + 1 = 13 bytes. A name is dropped whole, unlike a value, which
    // is cut. The count takes in the NUL after each name but not the closing one.
    EXPECT_EQ(names(out), (std::vector<std::string>{"A.EXE"}));
    EXPECT_EQ(n, 6);
}

TEST(ProfileList, SectionNamesWhenNoSectionIsGiven)
{
    char out[128];
    profileLookup(kProfile, nullptr, nullptr, "", out, sizeof out);
    // The blanks in [ Files ] are trimmed, [application] counts as a repeat of the first section,
    // and [Empty] is listed though it has no keys.
    EXPECT_EQ(names(out), (std::vector<std::string>{"Application", "Files", "Empty", "Last"}));
}

TEST(ProfileList, AByteOrderMarkBeforeTheFirstSectionIsSkipped)
{
    char out[64];
    const std::string marked = "\xEF\xBB\xBF[Application]\r\nName=Demo\r\n";
    EXPECT_EQ(profileLookup(marked, "Application", "Name", "Setup", out, sizeof out), 4);
    EXPECT_STREQ(out, "Demo");
    // Only at the very start: elsewhere the bytes are text like any other.
    const std::string later = "[Application]\r\n\xEF\xBB\xBFName=Demo\r\n";
    // The three bytes are now part of the key, so Name is not found and the default comes back.
    profileLookup(later, "Application", "Name", "Setup", out, sizeof out);
    EXPECT_STREQ(out, "Setup");
}

TEST(ProfileText, ALineEndsAtItsFirstNulByte)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length; made from a plain literal, the string would end at the
    // first NUL.
    const std::string text = "[Files]\nA\0B.EXE=Tools,1\nC.EXE=Help\0,1\n[Ic\0ons]\nD.EXE=x\n"s;
    char out[64];
    // The key before the NUL has no '=': the line holds no key, and no name is split in two.
    profileLookup(text, "Files", nullptr, "", out, sizeof out);
    EXPECT_EQ(names(out), (std::vector<std::string>{"C.EXE"}));
    // The count says what the caller can read.
    EXPECT_EQ(profileLookup(text, "Files", "C.EXE", "", out, sizeof out), 4);
    EXPECT_STREQ(out, "Help");
    profileLookup(text, nullptr, nullptr, "", out, sizeof out);
    // The header is cut to "[Ic" and has lost its closing bracket, yet it still opens a section
    // named Ic.
    EXPECT_EQ(names(out), (std::vector<std::string>{"Files", "Ic"}));
}

TEST(ProfileCapacity, ValuesAndDefaultsAreCutToFit)
{
    // Five bytes hold four characters and the NUL. The count is that of the cut text, not of the
    // full value.
    char out[5];
    EXPECT_EQ(profileLookup(kProfile, "Application", "Name", "", out, sizeof out), 4);
    EXPECT_STREQ(out, "Demo");
    EXPECT_EQ(profileLookup(kProfile, "Application", "None", "123456", out, sizeof out), 4);
    EXPECT_STREQ(out, "1234");
    char one[1] = {'x'};
    // One byte has room for the NUL alone, so the count is 0.
    EXPECT_EQ(profileLookup(kProfile, "Application", "Name", "", one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(profileLookup(kProfile, "Application", "Name", "", one, 0), 0);
}

TEST(ProfileFile, ReadThroughDosPathAndMissingFileGivesDefaults)
{
    dos_testing::TempDrive drive;
    // Written in lower case and asked for in upper case: the path must be matched to the host's
    // file without regard to case.
    drive.mkdir("dist");
    drive.write("dist/setup.ini", "[Application]\r\nName=From Disk\r\n");
    char out[40];
    GetPrivateProfileString("Application", "Name", "Setup", out, sizeof out, "C:\\DIST\\SETUP.INI");
    EXPECT_STREQ(out, "From Disk");
    GetPrivateProfileString("Application", "Name", "Setup", out, sizeof out, "C:\\DIST\\NONE.INI");
    EXPECT_STREQ(out, "Setup");
    // A missing file gives the same empty list, closed by two NULs, as a missing section.
    GetPrivateProfileString("Files", nullptr, "", out, sizeof out, "C:\\DIST\\NONE.INI");
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], '\0');
}

}  // namespace
