// Every kind of run on a small tree: the output lines and the files afterwards.
#include <string>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "engine_fixture.h"
#include "test_names.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The choices a scenario makes for its run. All zero is a plain listing that changes no file,
// which is what a scenario gets from empty braces.
struct Options {
    int ignorecase = 0, deleting = 0, y = 0, testmode = 0, recurse = 0, names = 0;
};

// One run and what it must leave. Lines and errors are written with {C} in place of the drive's
// shown path, which onDrive fills in, since that path differs between machines. An empty after
// means that no file's bytes are compared. errors comes last and has a default, so scenarios that
// expect none can leave it out.
struct Scenario {
    const char* what;
    Files before;
    std::string path, search, rep;
    Options options;
    std::vector<std::string> lines;
    Files after;  // the files whose bytes are checked afterwards
    std::vector<std::string> errors = {};
};

// Lets GoogleTest name a failing scenario by its description instead of dumping the struct.
void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.what;
}

const std::string replaceQuestion = " Replace the above record with the following?";

class RunKinds : public EngineTest {
protected:
    // Writes the scenario's files, sets the options, runs, then compares the complete list of
    // lines and errors, so an extra line fails as surely as a missing one. The files to check are
    // compared byte by byte, because line ends matter in several scenarios.
    void play(const Scenario& s)
    {
        SCOPED_TRACE(s.what);
        for (const auto& [name, bytes] : s.before) writeFile(name, bytes);
        // All six options are written, zeros included, so the scenario alone decides them.
        engine::runRequest().options.ignorecase = static_cast<std::int16_t>(s.options.ignorecase);
        engine::runRequest().options.deleting = static_cast<std::int16_t>(s.options.deleting);
        engine::runRequest().options.y = static_cast<std::int16_t>(s.options.y);
        engine::runRequest().options.testmode = static_cast<std::int16_t>(s.options.testmode);
        engine::runRequest().options.recurse = static_cast<std::int16_t>(s.options.recurse);
        engine::runRequest().options.names = static_cast<std::int16_t>(s.options.names);
        run(s.path, s.search, s.rep);
        EXPECT_EQ(outputLines(), onDrive(s.lines));
        EXPECT_EQ(ui.errors, onDrive(s.errors));
        for (const auto& [name, bytes] : s.after) EXPECT_EQ(readFile(name), bytes) << name;
        // Whatever the kind of run, no work file may be left in the folder, even when a file was
        // rewritten or the path was invalid.
        EXPECT_FALSE(exists("KORVEXW.000"));
    }
};

class RunKindsTable : public RunKinds, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RunKindsTable, OutputAndFiles)
{
    play(GetParam());
}

// Changes are made without a question to the user; the question line is still listed before each
// one.
Options withY()
{
    Options o;
    o.y = 1;
    return o;
}
// Lists what a replacing run would do and leaves the files as they are; only the summary line
// differs from the real run.
Options withYTest()
{
    Options o;
    o.y = 1;
    o.testmode = 1;
    return o;
}
Options ignoring()
{
    Options o;
    o.ignorecase = 1;
    return o;
}
// Deleting works on whole records: one with two matches is listed and deleted once.
Options deletingY()
{
    Options o;
    o.deleting = 1;
    o.y = 1;
    return o;
}
// Names take the place of headings and records, and the files stay unchanged even when a
// replacement is given.
Options namesOnly()
{
    Options o;
    o.names = 1;
    return o;
}

const std::string longLine(600, 'x');
// 3 + 581 = 584 characters, the longest line still taken as one record; the line after it is
// searched as well.
const std::string line584 = "abc" + std::string(581, 'y');

// Matching records and replaced strings are counted apart: "one cat two cat" is 1 record but 2
// strings, each listed with the record as it stood before that step. After a replacement the
// search goes on behind the inserted text, so "aaa" with a made aa passes through "aaaa" and
// "aaaaa" to "aaaaaa" and stops after 3. In a search string ~n stands for the line feed and ~r for
// the carriage return: "c~n" made "C" turns "abc" and "def" into "abCdef", while ~r finds nothing,
// as records do not hold it.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, RunKindsTable,
    ::testing::Values(
        Scenario{"listing",
                 {{"A.TXT", "abc\nxabcx\nno\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/A.TXT ****", "abc", "xabcx", "-- A.TXT contains 2 matching records.",
                  "No more files.", "1 file(s) examined."},
                 {{"A.TXT", "abc\nxabcx\nno\n"}}},
        Scenario{"a record with two occurrences is listed once; one record is singular",
                 {{"A.TXT", "abc abc\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/A.TXT ****", "abc abc", "-- A.TXT contains 1 matching record.",
                  "No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"ignore case keeps the record's own case",
                 {{"A.TXT", "xaBc\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 ignoring(),
                 {"**** File {C}/A.TXT ****", "xaBc", "-- A.TXT contains 1 matching record.",
                  "No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"files without a match and empty files list nothing",
                 {{"A.TXT", ""}, {"B.TXT", "zzz\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"No more files.", "2 file(s) examined."},
                 {}},
        Scenario{"a last line without line end is searched",
                 {{"A.TXT", "x\nabc"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/A.TXT ****", "abc", "-- A.TXT contains 1 matching record.", "No more files.",
                  "1 file(s) examined."},
                 {}},
        Scenario{"a line of more than 584 characters ends the file's scan, and the list says so",
                 {{"A.TXT", "abc 1\n" + longLine + "\nabc 2\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/A.TXT ****", "abc 1",
                  " Line 2 of {C}/A.TXT is longer than 584 characters: the rest of the file was not searched",
                  "-- A.TXT contains 1 matching record.", "No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"a line of exactly 584 characters is one record",
                 {{"A.TXT", line584 + "\nabc 2\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/A.TXT ****", line584, "abc 2", "-- A.TXT contains 2 matching records.",
                  "No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"a carriage return is never part of a record",
                 {{"A.TXT", "a\r\nb\n"}},
                 "*.TXT",
                 "~r",
                 "",
                 {},
                 {"No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"replacing without prompting",
                 {{"A.TXT", "one cat two cat\n"}},
                 "*.TXT",
                 "cat",
                 "dog",
                 withY(),
                 {"**** File {C}/A.TXT ****", "one cat two cat", replaceQuestion, "one dog two cat",
                  "Replaced.", "one dog two cat", replaceQuestion, "one dog two dog", "Replaced.",
                  "-- A.TXT contains 1 matching record.", "--    2 strings replaced. --", " ",
                  "No more files.", "1 file(s) examined."},
                 {{"A.TXT", "one dog two dog\n"}}},
        Scenario{"replacing in test mode lists the same and changes nothing",
                 {{"A.TXT", "one cat two cat\n"}},
                 "*.TXT",
                 "cat",
                 "dog",
                 withYTest(),
                 {"**** File {C}/A.TXT ****", "one cat two cat", replaceQuestion, "one dog two cat",
                  "Replaced.", "one dog two cat", replaceQuestion, "one dog two dog", "Replaced.",
                  "-- A.TXT contains 1 matching record.",
                  "--    2 strings would have been replaced. TEST MODE --", " ", "No more files.",
                  "1 file(s) examined."},
                 {{"A.TXT", "one cat two cat\n"}}},
        Scenario{"a replacement holding the search string is not replaced again",
                 {{"A.TXT", "aaa\n"}},
                 "*.TXT",
                 "a",
                 "aa",
                 withY(),
                 {"**** File {C}/A.TXT ****", "aaa", replaceQuestion, "aaaa", "Replaced.", "aaaa",
                  replaceQuestion, "aaaaa", "Replaced.", "aaaaa", replaceQuestion, "aaaaaa", "Replaced.",
                  "-- A.TXT contains 1 matching record.", "--    3 strings replaced. --", " ",
                  "No more files.", "1 file(s) examined."},
                 {{"A.TXT", "aaaaaa\n"}}},
        Scenario{"a rewritten file keeps each line's own end, and none on a last line without one",
                 {{"A.TXT", "one\nabc\r\nlast"}, {"B.TXT", "keep\n"}},
                 "*.TXT",
                 "abc",
                 "x",
                 withY(),
                 {"**** File {C}/A.TXT ****", "abc", replaceQuestion, "x", "Replaced.",
                  "-- A.TXT contains 1 matching record.", "--    1 strings replaced. --", " ",
                  "No more files.", "2 file(s) examined."},
                 {{"A.TXT", "one\nx\r\nlast"}, {"B.TXT", "keep\n"}}},
        Scenario{"a replacement that removes the line feed joins two records",
                 {{"A.TXT", "abc\ndef\n"}},
                 "*.TXT",
                 "c~n",
                 "C",
                 withY(),
                 {"**** File {C}/A.TXT ****", "abc", replaceQuestion, "abC", "Replaced.",
                  "-- A.TXT contains 1 matching record.", "--    1 strings replaced. --", " ",
                  "No more files.", "1 file(s) examined."},
                 {{"A.TXT", "abCdef\n"}}},
        Scenario{"deleting without prompting",
                 {{"A.TXT", "one\nabc abc\nthree\n"}},
                 "*.TXT",
                 "abc",
                 "",
                 deletingY(),
                 {"**** File {C}/A.TXT ****", "abc abc", " Delete the above record?", "Deleted.",
                  "-- A.TXT contains 1 matching record.", "--    1 records deleted. --", " ",
                  "No more files.", "1 file(s) examined."},
                 {{"A.TXT", "one\nthree\n"}}},
        Scenario{"names only lists each file once and counts them",
                 {{"A.TXT", "abc\nabc\n"}, {"B.TXT", "no\n"}, {"C.TXT", "abc\n"}},
                 "*.TXT",
                 "abc",
                 "zzz",
                 namesOnly(),
                 {"{C}/A.TXT", "{C}/C.TXT", "No more files.",
                  "3 file(s) examined. 2 contained the search string."},
                 {{"A.TXT", "abc\nabc\n"}}},
        Scenario{"no matching file without recursion",
                 {{"A.TXT", "abc\n"}},
                 "*.XYZ",
                 "abc",
                 "",
                 {},
                 {"0 file(s) examined."},
                 {},
                 {"No files found matching {C}/*.XYZ.  "}},
        Scenario{"a path with a directory",
                 {{"DATA/A.TXT", "abc\n"}},
                 "c:\\data\\a.txt",
                 "abc",
                 "",
                 {},
                 {"**** File {C}/DATA/A.TXT ****", "abc", "-- A.TXT contains 1 matching record.",
                  "No more files.", "1 file(s) examined."},
                 {}},
        Scenario{"an invalid path",
                 {{"A.TXT", "abc\n"}},
                 "C:\\NOWHERE\\*.*",
                 "abc",
                 "",
                 {},
                 {},
                 {},
                 {"Invalid path: {C}/NOWHERE/"}},
        Scenario{"a drive beyond the last one",
                 {{"A.TXT", "abc\n"}},
                 "E:\\*.*",
                 "abc",
                 "",
                 {},
                 {},
                 {},
                 {"Invalid path: E:\\"}}),
    testnames::ByWhat());

TEST_F(RunKinds, RunFramesTheOutputWithStatusLineAndScrollBars)
{
    writeFile("A.TXT", "abc\n");
    // A position left over from earlier scrolling; the run has to set it back to 0, which is
    // checked below.
    engine::setPagePosition(7, engine::page().hpos);
    run("*.TXT", "abc");
    EXPECT_EQ(ui.openPaneCalls, 1);
    // Each start of overwriting was matched by an end.
    EXPECT_EQ(ui.overwriteDepth, 0);
    ASSERT_FALSE(ui.statusTexts.empty());
    std::string status = "Searching " + shown("A.TXT");
    // Status texts reach the port filled with blanks to their full width, so the expected text is
    // filled too.
    status.resize(statusWidth, ' ');
    EXPECT_EQ(ui.statusTexts.back(), status);
    ASSERT_FALSE(ui.scrollSettings.empty());
    const OutputScrollSettings& last = ui.scrollSettings.back();
    EXPECT_EQ(last.vertical.position, 0);
    EXPECT_EQ(last.horizontal.position, 0);
    // The five are the heading, the record, its summary and the two closing lines.
    EXPECT_EQ(last.vertical.high, 0);  // five lines fit the page
    EXPECT_EQ(engine::page().vpos, 0);
    EXPECT_EQ(ui.repaints, 1);
    const std::string heading = "**** File " + shown("A.TXT") + " ****";
    // The summary line has 36 characters. The heading has 15 besides the shown path, whose length
    // depends on where the test drive lies, so either can be the longer one.
    EXPECT_EQ(
        engine::listSize().longest,
        std::max<long>(36, static_cast<long>(heading.size())));  // or "-- A.TXT contains 1 matching record."
    // A pattern without a folder is completed with the current directory, here the root.
    EXPECT_STREQ(engine::walkState().fname.spec, "C:\\*.TXT");
}

TEST_F(RunKinds, MatchingRecordsOfTheWholeRunAreCounted)
{
    writeFile("A.TXT", "abc\nabc\nno\n");
    writeFile("B.TXT", "abc\n");
    writeFile("C.TXT", "no\n");
    run("*.TXT", "abc");
    // Two records in A.TXT and one in B.TXT: the counter adds up over the files of a run.
    EXPECT_EQ(engine::counters().runhits, 3);
    engine::runRequest().options.y = 1;
    run("*.TXT", "abc", "x");  // the first pass of a rewrite only looks
    // Still 3 and not 6: a rewrite reads the files twice, but its records are counted in one pass
    // only.
    EXPECT_EQ(engine::counters().runhits, 3);
    run("*.TXT", "abc");
    // The rewrite left no abc in the files, and the counter starts from zero with each run instead
    // of adding to the 3 before.
    EXPECT_EQ(engine::counters().runhits, 0);
}

// What a front end numbering its record lines sees: recno as each record line is added.
class LineNumberUi : public RecordingUi {
public:
    std::vector<long> numbers;
    // Only record lines have a first split; headings, questions and summaries have -1 there and
    // are passed over. The number has to be read during this call, because the scan moves on to
    // other records afterwards.
    void lineAdded(const MyString& line) override
    {
        if (line.cdisp1 >= 0) numbers.push_back(scanRecord().recno);
    }
};

TEST_F(RunKinds, RecordLinesKnowTheirLineNumberInTheFile)
{
    // Long stretches without a match, passed over in bulk, and lines with CR LF.
    std::string text = "abc\r\n";
    for (int i = 0; i < 5000; ++i) text += "filler line\r\n";
    text += "x abc\nnone\nabc abc\n";
    writeFile("A.TXT", text);
    writeFile("B.TXT", "abc\n");
    LineNumberUi numbering;
    setUiPort(&numbering);
    run("A.TXT", "abc");
    EXPECT_EQ(numbering.numbers, (std::vector<long>{1, 5002, 5004}));
    // A rewrite lists each record and its new form, numbered in the second pass.
    numbering.numbers.clear();
    engine::runRequest().options.y = 1;
    run("*.TXT", "abc", "Q");
    EXPECT_EQ(numbering.numbers, (std::vector<long>{1, 1, 5002, 5002, 5004, 5004, 5004, 5004, 1, 1}));
    // numbering is a local object, so the port goes back to the fixture's own before it is
    // destroyed.
    setUiPort(&ui);
}

TEST_F(RunKinds, CurrentDirectoryIsRestoredAfterTheRun)
{
    writeFile("DATA/A.TXT", "abc\n");
    makeDir("OTHER");
    // A folder other than the root, so that a run ending in the root would be noticed.
    ASSERT_EQ(dos::chdir("C:\\OTHER"), 0);
    run("*.TXT", "abc");  // a bare pattern searches the directory current at the start
    // OTHER is empty, so the completed pattern, not a match, shows which folder was searched.
    EXPECT_STREQ(engine::walkState().fname.spec, "C:\\OTHER\\*.TXT");
    run("C:\\DATA\\*.*", "abc");
    char dir[80];
    ASSERT_NE(dos::getcwd(dir, sizeof dir), nullptr);
    EXPECT_STREQ(dir, "C:\\OTHER");
    // A run that ends early on an invalid path must restore the directory as well.
    run("C:\\NOWHERE\\*.*", "abc");
    ASSERT_NE(dos::getcwd(dir, sizeof dir), nullptr);
    EXPECT_STREQ(dir, "C:\\OTHER");
}

TEST_F(RunKinds, CountersGoFarBeyondSixteenBits)
{
    std::string text;
    // 40000 is beyond 32767, the largest signed 16-bit value, and the 160006 listed lines are
    // beyond 65535, the largest unsigned one.
    for (int i = 0; i < 40000; ++i) text += "abc\n";
    writeFile("A.TXT", text);
    engine::runRequest().options.y = 1;
    run("*.TXT", "abc", "x");
    // heading, four lines per replacement, three summary lines, two closing lines
    EXPECT_EQ(engine::listSize().totlines, 1 + 4L * 40000 + 3 + 2);
    // The number of lines reported and the number the list holds are kept separately and must
    // agree.
    EXPECT_EQ(engine::listSize().totlines, engine::outputList().count());
    const std::vector<std::string> lines = outputLines();
    // Counted from the end, the summary is followed by the strings line, a blank line and the two
    // closing lines.
    EXPECT_EQ(lines[lines.size() - 5], "-- A.TXT contains 40000 matching records.");
    // The number is padded to four columns, as in "--    2 strings"; 40000 is wider, so it takes
    // the room it needs and only the single blank before it remains.
    EXPECT_EQ(lines[lines.size() - 4], "-- 40000 strings replaced. --");
    EXPECT_EQ(ui.linesAdded, engine::listSize().totlines);
    // Here 160006 - 20 + 2 = 159988. For the five lines of the framing test the same sum gives
    // -13, and the range expected there is 0.
    EXPECT_EQ(ui.scrollSettings.back().vertical.high, engine::listSize().totlines - 20 + 2);
}

TEST_F(RunKinds, FileCountersGoFarBeyondSixteenBits)
{
    makeDir("MANY");
    for (int i = 0; i < 33000; ++i) {
        char name[32];
        // The number is padded to five digits, which keeps every name within the DOS form of eight
        // characters and three: F00000.TXT to F32999.TXT.
        std::snprintf(name, sizeof name, "MANY/F%05d.TXT", i);
        drive.write(name, "x\n");
    }
    // With names only, each file adds one line, which keeps the list small enough to count.
    engine::runRequest().options.names = 1;
    run("C:\\MANY\\*.TXT", "x");
    // Both counters pass 32767, since every file holds the search string.
    EXPECT_EQ(outputLines().back(), "33000 file(s) examined. 33000 contained the search string.");
    // 33000 names and the two closing lines.
    EXPECT_EQ(engine::listSize().totlines, 33002);
}

}  // namespace
