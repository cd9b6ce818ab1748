// Preparing a run: the typed strings, the kind of run, the scroll ranges.
#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace {

// The request, the prepared strings, the flags and the counters are reached through engine
// functions and outlive a test, so they are reset on both sides of each one.
class Preparation : public ::testing::Test {
protected:
    void SetUp() override { resetEngineState(); }
    void TearDown() override { resetEngineState(); }
};

// Each typed text goes through the search and the replacement field alike, so one expected value
// holds for both. Quotes come off as one outer pair, after trailing blanks: "a"" keeps its inner
// quote. Escapes with letters are replaced before doubled tildes, so ~~t becomes a tilde and a
// tab, not the two characters ~t.
TEST_F(Preparation, TypedStringsTable)
{
    struct Case {
        const char* typed;
        std::string prepared;
    } cases[] = {
        {"\"  abc\"", "  abc"},  // quotes keep blanks
        {"  abc  ", "  abc"},    // trailing blanks go, leading ones stay
        {"   ", ""},
        {"\"\"", ""},
        {"\"", ""},          // a lone quote is its own pair
        {"\"abc", "\"abc"},  // no pair
        {"\"a\"\"", "a\""},  // one pair only
        {"\"~t\"  ", "\t"},
        {"a~tb", "a\tb"},
        {"~~t", "~\t"},  // the letters go first
        {"~T", "~T"},    // upper case is no escape
        {"~b~e~f~n~r~t", "\a\x1b\f\n\r\t"},
        {"~~~~", "~~"},
        {"~~~", "~~"},
        {"x~", "x~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::strcpy(engine::runRequest().params.kvwsearch, c.typed);
        std::strcpy(engine::runRequest().params.kvwrep, c.typed);
        engine::prepareStrings();
        EXPECT_EQ(std::string(engine::prepared().searchstr), c.prepared);
        EXPECT_EQ(std::string(engine::prepared().repstr), c.prepared);
    }
}

// The first pair of ~~~~n becomes one tilde and the search goes on behind it, so the second pair
// becomes another: ~~n. Searching again from the new tilde would pair it with the next one and end
// at ~n. The text is changed in place, hence an array and not a literal.
TEST_F(Preparation, EscseqSearchesOnAfterTheNewCharacter)
{
    char s[] = "~~~~n";
    escseq(s, "~~", '~');
    EXPECT_STREQ(s, "~~n");
}

// What a run asks for against what is left of it once resolved. y is kept only where a replacement
// or deleting was asked for: with x and deleting, names only turns deleting and test mode off but
// leaves y at 1, while the same options in a listing run give y 0.
TEST_F(Preparation, OptionResolutionTable)
{
    struct Options {
        const char* rep;
        int deleting, y, testmode, names, count;
    };
    struct Result {
        int replacing, searching, prompt, changefile;
        int deleting, y, testmode, count;
    };
    struct Case {
        const char* what;
        Options in;
        Result out;
    } cases[] = {
        {"listing clears y and test mode", {"", 0, 1, 1, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"replacing, prompting, for real", {"x", 0, 0, 0, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 0}},
        {"replacing without prompt in test mode", {"x", 0, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}},
        {"deleting wins over replacing", {"x", 1, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 0, 0, 0}},
        {"deleting in test mode", {"", 1, 0, 1, 0, 0}, {0, 0, 1, 0, 1, 0, 1, 0}},
        {"names only overrides everything", {"x", 1, 1, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 0}},
        {"names only in a listing run", {"", 0, 1, 1, 1, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"a count only looks", {"x", 1, 1, 1, 0, 1}, {0, 1, 0, 0, 0, 1, 0, 1}},
        {"names only wins over a count", {"", 0, 0, 0, 1, 1}, {0, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resolving writes back into the options it reads, so each case needs a fresh state or it
        // would inherit the results of the one before.
        resetEngineState();
        std::strcpy(engine::runRequest().params.kvwrep, c.in.rep);
        engine::prepareStrings();
        engine::runRequest().options.deleting = static_cast<std::int16_t>(c.in.deleting);
        engine::runRequest().options.y = static_cast<std::int16_t>(c.in.y);
        engine::runRequest().options.testmode = static_cast<std::int16_t>(c.in.testmode);
        engine::runRequest().options.names = static_cast<std::int16_t>(c.in.names);
        engine::runRequest().options.count = static_cast<std::int16_t>(c.in.count);
        // Five hits are counted beforehand so that the check at the end can tell a counter set
        // back to 0 from one left alone.
        for (int hit = 0; hit < 5; ++hit) engine::countNameHit();
        engine::optionResolve();
        EXPECT_EQ(engine::flags().replacing, c.out.replacing);
        EXPECT_EQ(engine::flags().searching, c.out.searching);
        EXPECT_EQ(engine::flags().prompt, c.out.prompt);
        EXPECT_EQ(engine::flags().changefile, c.out.changefile);
        EXPECT_EQ(engine::runRequest().options.deleting, c.out.deleting);
        EXPECT_EQ(engine::runRequest().options.y, c.out.y);
        EXPECT_EQ(engine::runRequest().options.testmode, c.out.testmode);
        EXPECT_EQ(engine::runRequest().options.count, c.out.count);
        // Decided by the options as asked, not as resolved: when names wins over a count, the
        // count ends at 0 and the hits are still cleared.
        EXPECT_EQ(engine::counters().nameshit, c.in.names || c.in.count ? 0 : 5);
    }
}

// The vertical range ends two past the lines that do not fit, 100 - 20 + 2 = 82, the horizontal
// one exactly at the columns that do not, 150 - 70 = 80. A page is the window less one, 19 and 69.
// A text just as large as the window still fits, and one line more gives 21 - 20 + 2 = 3.
TEST_F(Preparation, ScrollRangeRuleTable)
{
    // Holds only what differs between cases; the low end 0 and the position -1 are the same for
    // both bars in every case and are checked as constants.
    struct Bar {
        long high, lineStep, pageStep;
    };
    struct Case {
        long totlines, longest, numlines, numcols;
        Bar vertical, horizontal;
    } cases[] = {
        {100, 150, 20, 70, {82, 5, 19}, {80, 10, 69}},
        {20, 70, 20, 70, {0, -1, -1}, {0, -1, -1}},  // everything fits: both bars hidden
        {21, 71, 20, 70, {3, 5, 19}, {1, 10, 69}},
        {1000000, 10, 30, 80, {999972, 5, 29}, {0, -1, -1}},  // far beyond 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totlines);
        const OutputScrollSettings s = scrollRangesFor(c.totlines, c.longest, c.numlines, c.numcols);
        EXPECT_EQ(s.vertical.low, 0);
        EXPECT_EQ(s.vertical.high, c.vertical.high);
        EXPECT_EQ(s.vertical.lineStep, c.vertical.lineStep);
        EXPECT_EQ(s.vertical.pageStep, c.vertical.pageStep);
        EXPECT_EQ(s.horizontal.low, 0);
        EXPECT_EQ(s.horizontal.high, c.horizontal.high);
        EXPECT_EQ(s.horizontal.lineStep, c.horizontal.lineStep);
        EXPECT_EQ(s.horizontal.pageStep, c.horizontal.pageStep);
        EXPECT_EQ(s.vertical.position, -1);
        EXPECT_EQ(s.horizontal.position, -1);
    }
}

class EmptySearch : public EngineTest {};

// Two quotes prepare to an empty search, so the dialog is asked for once. No onSetup is installed
// here, and the run ends without opening a pane.
TEST_F(EmptySearch, CancelledDialogLeavesEverythingAsItWas)
{
    // Put there before the run, so that output cleared too early would show.
    infoline("from the last run");
    run("*.*", "\"\"");
    EXPECT_EQ(ui.setupCalls, 1);
    EXPECT_EQ(ui.openPaneCalls, 0);
    EXPECT_EQ(outputLines(), std::vector<std::string>{"from the last run"});
}

TEST_F(EmptySearch, ConfirmedDialogPreparesAgainWithTheNewValues)
{
    writeFile("A.TXT", "abc\n");
    // The first call finds no x in the replacement, leaves the search blank and then sets x; the
    // second sees that x and types abc. The test of kvwrep must therefore stay ahead of the line
    // that sets it, or one call would be enough and the count of 2 would fail.
    ui.onSetup = [] {
        std::strcpy(engine::runRequest().params.kvwsearch, "   ");  // still empty once trimmed: asked again
        if (engine::runRequest().params.kvwrep[0] == 'x')
            std::strcpy(engine::runRequest().params.kvwsearch, "abc");
        std::strcpy(engine::runRequest().params.kvwrep, "x");
        return 0;
    };
    run("*.TXT", "  ");
    EXPECT_EQ(ui.setupCalls, 2);
    EXPECT_STREQ(engine::prepared().repstr, "x");
    EXPECT_EQ(ui.openPaneCalls, 1);
}

}  // namespace
