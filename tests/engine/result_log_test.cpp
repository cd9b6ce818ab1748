// The output list: lines, their colours, the status message, out of memory.
#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "test_names.h"

namespace {

// Adds lines through addline, infoline, addrec, accessErr and footmsg, then reads them back from
// the engine's output list and from what a recording port was told. List, settings and port are
// global to the engine, so the fixture resets them before and after each test and installs its own
// port in between. Tests that need files on a drive use a separate fixture built on EngineTest.
// The tests also empty the list in both ways it can be emptied, and cap its size to reach the path
// taken when memory runs out.
class ResultLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        setUiPort(&ui);
    }
    void TearDown() override
    {
        // ui is destroyed with the fixture, so the engine must not be left holding its address.
        setUiPort(nullptr);
        resetEngineState();
    }
    RecordingUi ui;
};

// The text up to cdisp1 shows in color1, from there up to cdisp2 in color2, and the rest in
// color3; a split of -1 means there is none.
struct Attributes {
    int color1, cdisp1, color2, cdisp2, color3;
};

void expectAttributes(const MyString& line, Attributes a)
{
    EXPECT_EQ(line.color1, a.color1);
    EXPECT_EQ(line.cdisp1, a.cdisp1);
    EXPECT_EQ(line.color2, a.color2);
    EXPECT_EQ(line.cdisp2, a.cdisp2);
    EXPECT_EQ(line.color3, a.color3);
}

TEST_F(ResultLog, AddlineStripsLineEndsInTheCallersBuffer)
{
    // An array rather than a literal, because addline writes the shortened text back into it.
    char text[] = "abc\r\n\r\n";
    ASSERT_EQ(addline(text, 1, -1, -1, -1, -1), 0);
    EXPECT_STREQ(text, "abc");
    ASSERT_EQ(engine::listSize().totlines, 1);
    EXPECT_STREQ(engine::outputList()[0].buf, "abc");
    // Measured after the line ends are gone: 3, not 7.
    EXPECT_EQ(engine::listSize().longest, 3);
    EXPECT_EQ(ui.linesAdded, 1);
}

TEST_F(ResultLog, EmptyTextBecomesOneBlankAndLeavesLongest)
{
    // Comes first so that longest has a value to keep.
    char seven[] = "1234567";
    ASSERT_EQ(addline(seven, 1, -1, -1, -1, -1), 0);
    char text[] = "\r\n";
    ASSERT_EQ(addline(text, 1, -1, -1, -1, -1), 0);
    EXPECT_STREQ(engine::outputList()[1].buf, " ");
    EXPECT_EQ(engine::listSize().longest, 7);
}

// With both splits at -1, colours given as -1 come out as 0, as in the first case; with both
// splits at 0 they stay -1, as in the last.
TEST_F(ResultLog, SetColorsRules)
{
    struct Case {
        Attributes start;
        int c1, cd1, c2, cd2, c3;
        Attributes expected;
    } cases[] = {
        // an information line
        {{0, -1, -1, -1, -1}, 1, -1, -1, -1, -1, {1, -1, 0, -1, 0}},
        // a record line
        {{0, -1, -1, -1, -1}, 0, 4, 12, 9, 0, {0, 4, 12, 9, 0}},
        // negative c1 and -2 keep what is there
        {{5, 3, 6, 8, 7}, -1, -2, -2, -2, -2, {5, 3, 6, 8, 7}},
        // -1 stores "none"; splits at 0 need no colour
        {{5, 3, 6, 8, 7}, 2, 0, -1, 0, -1, {2, 0, -1, 0, -1}},
    };
    for (const Case& c : cases) {
        MyString line("x");
        // Set directly, not through setColors, so that the starting values do not depend on the
        // method under test.
        line.color1 = static_cast<std::int16_t>(c.start.color1);
        line.cdisp1 = static_cast<std::int16_t>(c.start.cdisp1);
        line.color2 = static_cast<std::int16_t>(c.start.color2);
        line.cdisp2 = static_cast<std::int16_t>(c.start.cdisp2);
        line.color3 = static_cast<std::int16_t>(c.start.color3);
        line.setColors(c.c1, c.cd1, c.c2, c.cd2, c.c3);
        // Tells the cases apart in a failure message: they give 999, 4, -1002 and 2000 in turn.
        SCOPED_TRACE(c.c1 * 1000 + c.cd1);
        expectAttributes(line, c.expected);
    }
}

TEST_F(ResultLog, InfolineUsesInfoColor)
{
    applySetting("INFOCOLOR=9");
    ASSERT_EQ(infoline("hello"), 0);
    expectAttributes(engine::outputList()[0], {9, -1, 0, -1, 0});
}

TEST_F(ResultLog, CopyTakesTextAndAttributesEqualityComparesTextOnly)
{
    MyString a("same");
    a.setColors(3, 1, 4, 2, 5);
    MyString b(a);
    EXPECT_STREQ(b.buf, "same");
    // The copy has a buffer of its own, so either line can go without taking the other's text.
    EXPECT_NE(b.buf, a.buf);
    expectAttributes(b, {3, 1, 4, 2, 5});
    MyString c("same");
    EXPECT_TRUE(a == c);
    EXPECT_FALSE(a == MyString("other"));
}

TEST_F(ResultLog, AddrecHighlightsAndShowsControlCharactersHarmlessly)
{
    const std::string before = "a\tbc\a";
    // The literal is broken after \x1b because the d would otherwise be read as another hex digit.
    // The length is given because the zero byte would end the string early.
    const std::string after("\x1b"
                            "d\0e\n",
                            5);
    ASSERT_EQ(addrec(before, "XY", after), 0);
    // Tab, bell and escape become \x04, \x03 and \x01, the zero byte becomes a blank, and the
    // closing line feed is dropped.
    EXPECT_EQ(std::string(engine::outputList()[0].buf), std::string("a\x04"
                                                                    "bc\x03"
                                                                    "XY\x01"
                                                                    "d e"));
    // Each control character is replaced by a single one, so the splits still fit the text: five
    // characters before the match, then two of match, which ends at 7.
    expectAttributes(engine::outputList()[0],
                     {engine::settings().dataLineColor, 5, engine::settings().matchPhraseColor, 7,
                      engine::settings().dataLineColor});
}

TEST_F(ResultLog, MatchAtTheStartStartsInTheMatchColour)
{
    ASSERT_EQ(addrec("", "abc", "rest\n"), 0);
    EXPECT_EQ(engine::outputList()[0].cdisp1, 0);
    EXPECT_EQ(engine::outputList()[0].cdisp2, 3);
}

TEST_F(ResultLog, FootmsgIsAlwaysOneHundredCharacters)
{
    // Longer text is cut to 100 characters and shorter text is filled with blanks, so a new
    // message covers the whole of the one before.
    footmsg(std::string(150, 'x').c_str());
    footmsg("abc");
    ASSERT_EQ(ui.statusTexts.size(), 2u);
    EXPECT_EQ(ui.statusTexts[0], std::string(100, 'x'));
    EXPECT_EQ(ui.statusTexts[1], "abc" + std::string(97, ' '));
}

TEST_F(ResultLog, ListGrowsBy512AndKeepsItsOrder)
{
    // Room for 129 lines at first; the 130th makes it grow once, to 641.
    EXPECT_EQ(engine::outputList().room(), 129);
    for (int i = 0; i < 130; ++i) ASSERT_EQ(infoline(std::to_string(i).c_str()), 0);
    EXPECT_EQ(engine::outputList().room(), 129 + 512);
    for (int i = 0; i < 130; ++i) ASSERT_STREQ(engine::outputList()[i].buf, std::to_string(i).c_str());
}

TEST_F(ResultLog, WithoutKeepingEveryLineGoesToThePortAndNoneStays)
{
    engine::keepListedLines(false);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(infoline("line"), 0);
    EXPECT_EQ(ui.linesAdded, 1000);
    EXPECT_EQ(engine::outputList().count(), 0);
    EXPECT_EQ(engine::listSize().totlines, 0);
    // The longest width is still measured for lines that are passed on and not kept.
    EXPECT_EQ(engine::listSize().longest, 4);
    engine::keepListedLines(true);
    ASSERT_EQ(infoline("kept"), 0);
    EXPECT_EQ(engine::outputList().count(), 1);
    EXPECT_EQ(engine::listSize().totlines, 1);
}

// The list emptied between runs (delArray) and at the end of the process
// (delArrayAtExit) is the same list afterwards.
struct Emptying {
    const char* what;
    // Both ways have the same signature, so one test body can run either.
    void (*empty)();
};

class EmptyingTheList : public ResultLog, public ::testing::WithParamInterface<Emptying> {};

TEST_P(EmptyingTheList, EmptiesKeepsLongestAndTakesLinesAgain)
{
    GetParam().empty();  // an empty list: nothing happens
    EXPECT_EQ(engine::listSize().totlines, 0);
    // 700 lines go past 129 and past 641, so the list has grown twice before it is emptied.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(infoline("twelve chars"), 0);
    GetParam().empty();
    EXPECT_EQ(engine::listSize().totlines, 0);
    EXPECT_EQ(engine::outputList().count(), 0);
    EXPECT_EQ(engine::outputList().room(), OutList::firstRoom);
    // Emptying leaves the longest width of the lines that were there: "twelve chars" has 12
    // characters.
    EXPECT_EQ(engine::listSize().longest, 12);
    ASSERT_EQ(infoline("next"), 0);
    EXPECT_EQ(engine::listSize().totlines, 1);
    EXPECT_STREQ(engine::outputList()[0].buf, "next");
}

INSTANTIATE_TEST_SUITE_P(Ways, EmptyingTheList,
                         ::testing::Values(Emptying{"between runs", delArray},
                                           Emptying{"at the end of the process", delArrayAtExit}),
                         testnames::ByWhat());

TEST_F(ResultLog, AtTheEndOfTheProcessTheLinesAreNotFreed)
{
    // Freeing them one by one is what held the exit up; the process gives
    // their memory back by itself. A freed line would not read back like this
    // (the allocator writes its own links into a freed block).
    std::vector<const MyString*> lines;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(infoline(std::to_string(i).c_str()), 0);
        // The addresses are taken while the list is still growing, so this also relies on a line
        // staying where it is when the list gets more room.
        lines.push_back(&engine::outputList()[i]);
    }
    delArrayAtExit();
    ASSERT_EQ(engine::outputList().count(), 0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_STREQ(lines[static_cast<std::size_t>(i)]->buf, std::to_string(i).c_str());
        EXPECT_EQ(lines[static_cast<std::size_t>(i)]->color1, engine::settings().infoColor);
    }
}

// Naming a file as the drive holds it takes a real file, which the plain fixture does not have.
class ResultLogOnDrive : public EngineTest {};

TEST_F(ResultLogOnDrive, AccessErrNamesTheFile)
{
    writeFile("DATA/a.txt", "");
    // Asked for in capitals, the file is named in the message with the lower-case name it has on
    // the drive; with dosnames set, the DOS path comes out as given.
    EXPECT_EQ(accessErr("open", "C:\\DATA\\A.TXT"), 0);
    EXPECT_EQ(engine::outputList()[0].buf, " Unable to open " + shown("DATA/a.txt"));
    engine::runRequest().options.dosnames = 1;
    EXPECT_EQ(accessErr("open", "C:\\DATA\\A.TXT"), 0);
    EXPECT_STREQ(engine::outputList()[1].buf, " Unable to open C:\\DATA\\A.TXT");
}

// The third line exceeds the limit of two: infoline returns 1, the list is emptied, and the port
// gets one error and one call to quit.
TEST_F(ResultLog, OutOfMemoryEmptiesTheListReportsQuitsAndStopsTheRun)
{
    engine::limitListForTests(2);
    EXPECT_EQ(infoline("one"), 0);
    EXPECT_EQ(infoline("two"), 0);
    EXPECT_EQ(infoline("three"), 1);
    EXPECT_EQ(engine::listSize().totlines, 0);
    EXPECT_EQ(engine::outputList().count(), 0);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], "Out of memory! Unable to continue");
    EXPECT_EQ(ui.quitCalls, 1);
    EXPECT_TRUE(engine::runStopped());
    engine::limitListForTests(0);
    // The run stays stopped after the limit is set back, so later lines are refused too.
    EXPECT_EQ(accessErr("open", "C:\\A.TXT"), lineRefused);
}

}  // namespace
