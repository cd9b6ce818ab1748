// Records longer than the DOS view's 584 characters: a host path's run
// searches, lists, replaces and deletes them whole; a DOS path's run ends the
// file's scan at them and leaves the file as it is.
#include <string>
#include <vector>

#include "engine/run_outcome.h"
#include "test_names.h"
#include "view_run.h"

namespace {

using Lines = std::vector<std::string>;

// A line of 100,001 characters with "cat" in its middle, and the same line changed.
const std::string longHalf(50000, 'y');
const std::string longCat = longHalf + "cat" + longHalf;
const std::string longDog = longHalf + "dog" + longHalf;
const std::string question = " Replace the above record with the following?";
const std::string dosCut =
    " Line 2 of {C}/A.TXT is longer than 584 characters: the rest of the file was not searched";

struct Case {
    const char* what;
    std::string before;
    std::string replacement;
    bool deleting;
    // What each view lists before the closing lines, and the file afterwards.
    Lines hostLines;
    std::string hostAfter;
    Lines dosLines;
    std::string dosAfter;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

const Case cases[] = {
    {"a long line is listed whole",
     "cat 1\n" + longCat + "\ncat 2\n",
     "",
     false,
     {"**** File {C}/A.TXT ****", "cat 1", longCat, "cat 2", "-- A.TXT contains 3 matching records."},
     "cat 1\n" + longCat + "\ncat 2\n",
     {"**** File {C}/A.TXT ****", "cat 1", dosCut, "-- A.TXT contains 1 matching record."},
     "cat 1\n" + longCat + "\ncat 2\n"},
    {"a long line is replaced; its CR LF, the other line ends and the text after a Ctrl-Z stay",
     "cat 1\r\n" + longCat + "\r\ncat 2\n\x1a" + "cat\r\n",
     "dog",
     false,
     {"**** File {C}/A.TXT ****", "cat 1", question, "dog 1", "Replaced.", longCat, question, longDog,
      "Replaced.", "cat 2", question, "dog 2", "Replaced.", "-- A.TXT contains 3 matching records.",
      "--    3 strings replaced. --", " "},
     "dog 1\r\n" + longDog + "\r\ndog 2\n\x1a" + "cat\r\n",
     {"**** File {C}/A.TXT ****", "cat 1", dosCut,
      " Unable to update {C}/A.TXT: it has a line longer than 584 characters",
      "-- A.TXT contains 1 matching record.", "--    0 strings replaced. --", " "},
     "cat 1\r\n" + longCat + "\r\ncat 2\n\x1a" + "cat\r\n"},
    {"a long line is deleted",
     "cat 1\n" + longCat + "\nkept\n",
     "",
     true,
     {"**** File {C}/A.TXT ****", "cat 1", " Delete the above record?", "Deleted.", longCat,
      " Delete the above record?", "Deleted.", "-- A.TXT contains 2 matching records.",
      "--    2 records deleted. --", " "},
     "kept\n",
     {"**** File {C}/A.TXT ****", "cat 1", dosCut,
      " Unable to update {C}/A.TXT: it has a line longer than 584 characters",
      "-- A.TXT contains 1 matching record.", "--    0 records deleted. --", " "},
     "cat 1\n" + longCat + "\nkept\n"},
    {"a long last line without a line end is replaced and keeps having none",
     "x\n" + longCat,
     "dog",
     false,
     {"**** File {C}/A.TXT ****", longCat, question, longDog, "Replaced.",
      "-- A.TXT contains 1 matching record.", "--    1 strings replaced. --", " "},
     "x\n" + longDog,
     {dosCut},
     "x\n" + longCat},
};

class LongRecords : public ViewTest, public ::testing::WithParamInterface<std::tuple<View, Case>> {};

TEST_P(LongRecords, AreDealtWithAsTheViewSays)
{
    const auto& [view, c] = GetParam();
    writeFile("A.TXT", c.before);
    engine::runRequest().options.y = 1;
    engine::runRequest().options.deleting = c.deleting ? 1 : 0;
    runIn(view, "*.TXT", "cat", c.replacement);
    Lines expected = onDrive(view == View::host ? c.hostLines : c.dosLines);
    expected.push_back("No more files.");
    expected.push_back("1 file(s) examined.");
    EXPECT_EQ(outputLines(), expected);
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(readFile("A.TXT"), view == View::host ? c.hostAfter : c.dosAfter);
    EXPECT_FALSE(exists("KORVEXW.000"));
    // Only the DOS view's cut is a file not looked through.
    EXPECT_EQ(runIncomplete(), view == View::dos);
    // The room the long line took is given back once it is read.
    EXPECT_LE(scanRecord().rec.capacity(), 64u * 1024);
}

INSTANTIATE_TEST_SUITE_P(BothViews, LongRecords,
                         ::testing::Combine(::testing::Values(View::dos, View::host),
                                            ::testing::ValuesIn(cases)),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param) == View::dos ? "dos_" : "host_") +
                                    testnames::fromWords(std::get<1>(row.param).what);
                         });

class LongRecord : public ViewTest, public ::testing::WithParamInterface<View> {};

// A replacement may make a record of any length for a host path; a DOS path's
// record has its fixed room, and the run stops before the change.
TEST_P(LongRecord, AReplacementMakesItLonger)
{
    const std::string before = "ab" + std::string(582, 'y') + "\r\nab\n";  // 584 characters, then 2
    writeFile("A.TXT", before);
    engine::runRequest().options.y = 1;
    runIn(GetParam(), "*.TXT", "ab", "abab");
    if (GetParam() == View::host) {
        EXPECT_TRUE(ui.errors.empty());
        EXPECT_EQ(readFile("A.TXT"), "abab" + std::string(582, 'y') + "\r\nabab\n");
    } else {
        EXPECT_EQ(ui.errors, Lines{"New record contains more than the maximun 584 bytes."});
        EXPECT_EQ(readFile("A.TXT"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(BothViews, LongRecord, ::testing::Values(View::dos, View::host),
                         [](const auto& row) {
                             return std::string(row.param == View::dos ? "dos" : "host");
                         });

class LineLimit : public ViewTest {
protected:
    // "cat" lines around one of length characters.
    static std::string around(std::size_t length)
    {
        return "cat 1\n" + std::string(length, 'y') + "\ncat 2\n";
    }
};

// 64 MiB is the one limit a host path's line has: one longer ends the file's
// scan as the DOS view's limit does, and a rewrite leaves the file whole.
TEST_F(LineLimit, ALineLongerThan64MiBEndsTheScanAndKeepsTheFile)
{
    const std::string tooLong = around(hostLineLimit + 1);
    writeFile("A.TXT", tooLong);
    writeFile("B.TXT", around(hostLineLimit));
    engine::runRequest().options.y = 1;
    runIn(View::host, "*.TXT", "cat", "dog");
    EXPECT_TRUE(
        listed(onDrive(" Line 2 of {C}/A.TXT is longer than 64 MiB: the rest of the file was not searched")));
    EXPECT_TRUE(listed(onDrive(" Unable to update {C}/A.TXT: it has a line longer than 64 MiB")));
    EXPECT_TRUE(listed("-- A.TXT contains 1 matching record."));
    EXPECT_EQ(readFile("A.TXT"), tooLong);
    // A line of exactly 64 MiB is a record.
    EXPECT_EQ(readFile("B.TXT"), "dog 1\n" + std::string(hostLineLimit, 'y') + "\ndog 2\n");
    EXPECT_EQ(engine::counters().cutshort, 1);
    EXPECT_TRUE(runIncomplete());
    EXPECT_FALSE(exists("KORVEXW.000"));
}

TEST_F(LineLimit, AListingNamesTheLineLongerThan64MiB)
{
    writeFile("A.TXT", around(hostLineLimit + 1));
    runIn(View::host, "*.TXT", "cat");
    EXPECT_EQ(
        outputLines(),
        onDrive(Lines{"**** File {C}/A.TXT ****", "cat 1",
                      " Line 2 of {C}/A.TXT is longer than 64 MiB: the rest of the file was not searched",
                      "-- A.TXT contains 1 matching record.", "No more files.", "1 file(s) examined."}));
}

}  // namespace
