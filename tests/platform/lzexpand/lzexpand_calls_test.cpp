// LZOpenFile, LZRead, LZClose and GetExpandedName on files named by DOS
// paths, with drive C: mapped to a temporary directory.
#include <gtest/gtest.h>

#include <string>

#include "dos/drives.h"
#include "lz_test_support.h"
#include "lzexpand/lzexpand.h"
#include "test_names.h"

using lztest::Bytes;

namespace {

// Maps drive C: to a temporary directory for each test, so that "C:\README.TX_" asked of the LZ
// calls is the file host("README.TX_") names. Tests put files there through host paths and open
// them through DOS paths.
class LzCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a directory there is nothing to map; a fatal failure in SetUp() also keeps the
        // test body from running.
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_EQ(dos::setDriveTable({{'C', dir_.path().string()}}), 0);
    }
    // Runs before dir_ is destroyed, so the drive no longer points at the directory when that
    // goes.
    void TearDown() override { dos::resetDriveTable(); }

    std::filesystem::path host(const std::string& name) const { return dir_.path() / name; }

    // Everything LZRead gives for a handle in blocks of 2048, or the error.
    static Bytes readHandle(HFILE file, int* error)
    {
        Bytes all;
        char block[2048];
        *error = 0;
        for (;;) {
            int n = LZRead(file, block, sizeof block);
            // Zero is the end of the file and a negative value an error; either ends the loop and
            // goes to *error, so 0 there means a proper end. What was read before an error is
            // still returned.
            if (n <= 0) {
                *error = n;
                return all;
            }
            all.insert(all.end(), block, block + n);
        }
    }

    lztest::TempDir dir_;
};

TEST_F(LzCalls, CompressedFileExpandsUnderItsOldName)
{
    Bytes original = lztest::textBytes(5000);
    lztest::writeFile(host("README.TXT"), original);
    ASSERT_FALSE(lztest::compressOldStyle(host("README.TXT")).empty());
    // With the original gone, the contents can come from the compressed file alone.
    std::filesystem::remove(host("README.TXT"));

    char expanded[OFS_MAXPATHNAME] = "junk";
    EXPECT_EQ(GetExpandedName("C:\\README.TX_", expanded), 1);
    EXPECT_STREQ(expanded, "C:\\README.TXT");

    OFSTRUCT ofs;
    HFILE file = LZOpenFile("C:\\README.TX_", &ofs, OF_READ);
    ASSERT_GE(file, 0);
    // The open reports the path it was asked for, not the expanded name.
    EXPECT_STREQ(ofs.szPathName, "C:\\README.TX_");
    int error = 0;
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of bytes.
    EXPECT_TRUE(readHandle(file, &error) == original);
    EXPECT_EQ(error, 0);
    LZClose(file);
    // A closed handle must be refused; expanded merely serves as a buffer here.
    EXPECT_EQ(LZRead(file, expanded, 10), LZERROR_BADINHANDLE);
}

TEST_F(LzCalls, PlainFileReadsAsItIsUnderItsOwnName)
{
    // These bytes carry no SZDD header, so LZRead must hand them on unchanged.
    Bytes original = lztest::noiseBytes(3000, 3);
    lztest::writeFile(host("PROG.EXE"), original);

    char expanded[OFS_MAXPATHNAME];
    EXPECT_EQ(GetExpandedName("C:\\PROG.EXE", expanded), 1);
    EXPECT_STREQ(expanded, "C:\\PROG.EXE");
    HFILE file = LZOpenFile("C:\\PROG.EXE", nullptr, OF_READ);
    ASSERT_GE(file, 0);
    int error = 0;
    EXPECT_TRUE(readHandle(file, &error) == original);
    EXPECT_EQ(error, 0);
    LZClose(file);
}

struct NameCase {
    const char* file;  // host name of the compressed file
    char recorded;     // character recorded in its header
    const char* path;  // DOS path asked for
    const char* expected;
};

// googletest finds this by argument type and uses it to show a failing row by its path.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.path;
}

class ExpandedName : public LzCalls, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExpandedName, ReplacesTheUnderscoreWithTheRecordedCharacter)
{
    const NameCase& c = GetParam();
    // A header with no data behind it is enough, as the name is worked out from the recorded
    // character.
    Bytes file = lztest::szddHeader(0, c.recorded);
    lztest::writeFile(host(c.file), file);
    char expanded[OFS_MAXPATHNAME];
    EXPECT_EQ(GetExpandedName(c.path, expanded), 1);
    EXPECT_STREQ(expanded, c.expected);
}

// The recorded character replaces a final underscore in the case of the path: 'E' makes
// "c:\setup.ex_" into "c:\setup.exe". A recorded zero leaves the underscore, and a name without
// one stays as it is even though 'X' is recorded.
INSTANTIATE_TEST_SUITE_P(Names, ExpandedName,
                         ::testing::Values(NameCase{"SETUP.EX_", 'E', "C:\\SETUP.EX_", "C:\\SETUP.EXE"},
                                           NameCase{"SETUP.EX_", 'E', "c:\\setup.ex_", "c:\\setup.exe"},
                                           NameCase{"MAKEFIL_", 'E', "C:\\MAKEFIL_", "C:\\MAKEFILE"},
                                           NameCase{"README.TX_", '\0', "C:\\README.TX_", "C:\\README.TX_"},
                                           NameCase{"NOTES.TXT", 'X', "C:\\NOTES.TXT", "C:\\NOTES.TXT"}),
                         [](const auto& row) { return testnames::fromWords(row.param.path); });

TEST_F(LzCalls, MissingFileIsAnErrorAndKeepsTheName)
{
    OFSTRUCT ofs;
    EXPECT_EQ(LZOpenFile("C:\\NOFILE.TX_", &ofs, OF_READ), LZERROR_BADINHANDLE);
    // 2 is the DOS error for a file not found.
    EXPECT_EQ(ofs.nErrCode, 2);
    char expanded[OFS_MAXPATHNAME];
    EXPECT_LT(GetExpandedName("C:\\NOFILE.TX_", expanded), 0);
    EXPECT_STREQ(expanded, "C:\\NOFILE.TX_");
}

TEST_F(LzCalls, DamagedHeaderIsRefusedAtOpen)
{
    // 'Q' stands where the default header has the method 'A', so the algorithm is unknown.
    lztest::writeFile(host("BAD.TX_"), lztest::szddHeader(10, 'T', 'Q'));
    EXPECT_EQ(LZOpenFile("C:\\BAD.TX_", nullptr, OF_READ), LZERROR_UNKNOWNALG);
    Bytes cut = lztest::szddHeader(10, 'T');
    // Eleven bytes end inside the 14-byte header. The header is read at open, so the error comes
    // from LZOpenFile and no handle is given out.
    cut.resize(11);
    lztest::writeFile(host("CUT.TX_"), cut);
    EXPECT_EQ(LZOpenFile("C:\\CUT.TX_", nullptr, OF_READ), LZERROR_READ);
}

TEST_F(LzCalls, TruncatedFileFailsOnRead)
{
    Bytes original = lztest::textBytes(10000);
    lztest::writeFile(host("DATA.TXT"), original);
    std::filesystem::path compressed = lztest::compressOldStyle(host("DATA.TXT"));
    ASSERT_FALSE(compressed.empty());
    Bytes file = lztest::readFile(compressed);
    // Cutting the tail leaves the header whole: the open succeeds and the loss shows only while
    // reading.
    file.resize(file.size() - 20);
    lztest::writeFile(compressed, file);

    HFILE handle = LZOpenFile("C:\\DATA.TX_", nullptr, OF_READ);
    ASSERT_GE(handle, 0);
    int error = 0;
    Bytes expanded = readHandle(handle, &error);
    EXPECT_EQ(error, LZERROR_READ);
    EXPECT_LT(expanded.size(), original.size());
    LZClose(handle);
}

TEST_F(LzCalls, OnlyReadingIsOffered)
{
    lztest::writeFile(host("A.TXT"), lztest::textBytes(20));
    EXPECT_EQ(LZOpenFile("C:\\A.TXT", nullptr, OF_CREATE), LZERROR_BADVALUE);
    EXPECT_EQ(LZOpenFile(nullptr, nullptr, OF_READ), LZERROR_BADVALUE);
}

TEST_F(LzCalls, OpenFilesAreIndependent)
{
    Bytes first = lztest::textBytes(3000), second = lztest::noiseBytes(3000, 5);
    lztest::writeFile(host("ONE.TXT"), first);
    lztest::writeFile(host("TWO.BIN"), second);
    ASSERT_FALSE(lztest::compressOldStyle(host("ONE.TXT")).empty());
    HFILE one = LZOpenFile("C:\\ONE.TX_", nullptr, OF_READ);
    HFILE two = LZOpenFile("C:\\TWO.BIN", nullptr, OF_READ);
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    EXPECT_NE(one, two);
    Bytes gotOne, gotTwo;
    char block[1000];
    // The reads take turns, three of 1000 bytes for each 3000-byte file. A position or expansion
    // state shared between the handles would mix up the results.
    for (int i = 0; i < 3; ++i) {
        int n = LZRead(one, block, sizeof block);
        ASSERT_EQ(n, 1000);
        gotOne.insert(gotOne.end(), block, block + n);
        n = LZRead(two, block, sizeof block);
        ASSERT_EQ(n, 1000);
        gotTwo.insert(gotTwo.end(), block, block + n);
    }
    EXPECT_TRUE(gotOne == first);
    EXPECT_TRUE(gotTwo == second);
    LZClose(one);
    LZClose(two);
}

TEST_F(LzCalls, LongNameIsCutToTheBuffer)
{
    // 203 characters, more than the buffer of OFS_MAXPATHNAME holds. The file does not exist, but
    // the name is copied all the same, cut to leave room for the final zero.
    std::string longPath = "C:\\" + std::string(200, 'A');
    // The eight extra bytes are filled with '#', so a write just past OFS_MAXPATHNAME would show.
    char expanded[OFS_MAXPATHNAME + 8];
    std::fill(std::begin(expanded), std::end(expanded), '#');
    GetExpandedName(longPath.c_str(), expanded);
    EXPECT_EQ(std::string(expanded), longPath.substr(0, OFS_MAXPATHNAME - 1));
    EXPECT_EQ(expanded[OFS_MAXPATHNAME], '#');
}

}  // namespace
