// Runs that search by regular expression: what is listed (with the span each
// record line highlights), what is asked, and the files' bytes afterwards.
#include <string>
#include <utility>
#include <vector>

#include "engine/occurrence.h"
#include "engine_fixture.h"
#include "test_names.h"

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

// The output lines, the highlighted part of each record line in brackets.
Lines markedLines()
{
    Lines lines;
    for (long i = 0; i < engine::outputList().count(); ++i) {
        const MyString& line = engine::outputList()[i];
        std::string text = line.buf;
        // Lines in another colour or without a valid span, such as the heading and the counts,
        // stay as they are.
        if (line.color2 == engine::settings().matchPhraseColor && line.cdisp1 >= 0 &&
            line.cdisp2 >= line.cdisp1) {
            // The closing bracket goes in first because it is further right; the other way round,
            // the opening one would shift cdisp2 by one. For "abab" with the span 0 to 2 the steps
            // are "ab]ab" and "[ab]ab", so cdisp2 is the position after the match.
            text.insert(static_cast<std::size_t>(line.cdisp2), 1, ']');
            text.insert(static_cast<std::size_t>(line.cdisp1), 1, '[');
        }
        lines.push_back(text);
    }
    return lines;
}

const std::string question = " Replace the above record with the following?";
// The {C} stays in place until onDrive() is applied to the expected lines, just before they are
// compared.
const std::string heading = "**** File {C}/A.TXT ****";

// The lines expected from a run that found records and changed nothing. count is the number of
// records, not of matches. A run without a matching record has neither heading nor count line, so
// such rows write out their two closing lines themselves.
Lines listing(Lines records, long count)
{
    Lines lines{heading};
    lines.insert(lines.end(), records.begin(), records.end());
    lines.push_back("-- A.TXT contains " + std::to_string(count) + " matching record" +
                    (count == 1 ? "." : "s."));
    lines.insert(lines.end(), {"No more files.", "1 file(s) examined."});
    return lines;
}

// A run with -y that replaced in count records: each record line, question,
// new record and "Replaced." as listed.
Lines replacing(Lines steps, long records, long replaced)
{
    Lines lines{heading};
    lines.insert(lines.end(), steps.begin(), steps.end());
    lines.push_back("-- A.TXT contains " + std::to_string(records) + " matching record" +
                    (records == 1 ? "." : "s."));
    // Keeps the number right-aligned in four places, with three blanks before one digit and two
    // before two. It therefore serves counts up to 99. The text says "strings" for 1 as well.
    lines.push_back("-- " + std::string(replaced < 10 ? "   " : "  ") + std::to_string(replaced) +
                    " strings replaced. --");
    // Unlike a listing, a run that changes files has a line of one blank after its total.
    lines.insert(lines.end(), {" ", "No more files.", "1 file(s) examined."});
    return lines;
}

// One run over a single file: its bytes before and after, and the output with the highlighted
// spans in brackets.
struct Case {
    const char* what;
    // With rep empty the run lists and leaves the file alone; otherwise it replaces.
    std::string file, search, rep;
    bool ignoreCase;
    Lines lines;
    std::string after;  // A.TXT's bytes afterwards
};

// GoogleTest finds this by the argument's type and names the row by it in messages, in place of a
// dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class PatternRun : public EngineTest, public ::testing::WithParamInterface<Case> {};

// Puts the row's file in place, sets the options on the shared run request and then runs, since
// run() takes just the file names, the search and the replacement as arguments.
TEST_P(PatternRun, ListsAndChangesEachMatch)
{
    const Case& c = GetParam();
    writeFile("A.TXT", c.file);
    engine::runRequest().options.regex = 1;
    // Set for the listing rows too, where there is no question to answer. In the replacing rows
    // the question is still listed, but no answer has to be supplied.
    engine::runRequest().options.y = 1;
    engine::runRequest().options.ignorecase = c.ignoreCase ? 1 : 0;
    run("*.TXT", c.search, c.rep);
    EXPECT_EQ(markedLines(), onDrive(c.lines));
    EXPECT_EQ(ui.errors, Lines{});
    EXPECT_EQ(readFile("A.TXT"), c.after);
    // No file of this name may be left behind, whether A.TXT was rewritten or merely listed.
    EXPECT_FALSE(exists("KORVEXW.000"));
}

// After a replacement the record is listed again as it now stands, and the search goes on behind
// the new text: "a-a" with "a+" and "aa" becomes "aa-a", then "aa-aa", and the first new pair is
// not matched again. Empty matches are passed over, so "x*" in "axxbx" starts with the xx at 1,
// and "a?" in "bbb" finds nothing. In "$$$2\\" the first two dollars make one and $2 is the digit.
// With a NUL in the record the listed text stops before it, while the file gets the whole
// replacement.
INSTANTIATE_TEST_SUITE_P(
    Table, PatternRun,
    ::testing::Values(
        Case{"start anchor", "abab\nxab\n", "^ab", "", false, listing({"[ab]ab"}, 1), "abab\nxab\n"},
        Case{"end anchor before the line feed", "abab\r\nab x\n", "ab$", "", false, listing({"ab[ab]"}, 1),
             "abab\r\nab x\n"},
        Case{"class, every match replaced", "a12b345\nno\n", "[0-9]+", "#", false,
             replacing({"a[12]b345", question, "a[#]b345", "Replaced.", "a#b[345]", question, "a#b[#]",
                        "Replaced."},
                       1, 2),
             "a#b#\nno\n"},
        Case{"alternation", "hotdog catalog\n", "cat|dog", "pet", false,
             replacing({"hot[dog] catalog", question, "hot[pet] catalog", "Replaced.", "hotpet [cat]alog",
                        question, "hotpet [pet]alog", "Replaced."},
                       1, 2),
             "hotpet petalog\n"},
        Case{"groups in the replacement", "a=b c=d\n", "(\\w+)=(\\w+)", "$2=$1", false,
             replacing({"[a=b] c=d", question, "[b=a] c=d", "Replaced.", "b=a [c=d]", question, "b=a [d=c]",
                        "Replaced."},
                       1, 2),
             "b=a d=c\n"},
        Case{"a named group and a dollar", "k: 5\n", "(?<key>\\w+): (\\d)", "${key}=$$$2\\", false,
             replacing({"[k: 5]", question, "[k=$5\\]", "Replaced."}, 1, 1), "k=$5\\\n"},
        Case{
            "empty matches are none", "axxbx\nbbb\n", "x*", "-", false,
            replacing({"a[xx]bx", question, "a[-]bx", "Replaced.", "a-b[x]", question, "a-b[-]", "Replaced."},
                      1, 2),
            "a-b-\nbbb\n"},
        Case{"only empty matches: no occurrence, the file untouched",
             "bbb\n",
             "a?",
             "-",
             false,
             {"No more files.", "1 file(s) examined."},
             "bbb\n"},
        Case{"ignoring case folds a-z only", "\xc9\xe9\nABC\n", "\xe9+|abc", "", true,
             listing({"\xc9[\xe9]", "[ABC]"}, 2), "\xc9\xe9\nABC\n"},
        Case{"ignoring case leaves escapes alone (\\d stays \\d)", "ab12\n", "\\d+", "", true,
             listing({"ab[12]"}, 1), "ab12\n"},
        Case{"a match at the record's end stops before the line feed", "ab cd\r\nef\n", "[a-z]+$", "<$0>",
             false,
             replacing({"ab [cd]", question, "ab [<cd>]", "Replaced.", "[ef]", question, "[<ef>]",
                        "Replaced."},
                       2, 2),
             "ab <cd>\r\n<ef>\n"},
        Case{"a replacement that holds the pattern is not matched again", "a-a\n", "a+", "aa", false,
             replacing({"[a]-a", question, "[aa]-a", "Replaced.", "aa-[a]", question, "aa-[aa]", "Replaced."},
                       1, 2),
             "aa-aa\n"},
        Case{"a line feed in the pattern never matches",
             "ab\n",
             "b~n",
             "",
             false,
             {"No more files.", "1 file(s) examined."},
             "ab\n"},
        Case{"a pattern without metacharacters: the literal search, with $0", "Cat cat\n", "cat", "[$0]",
             true,
             replacing({"[Cat] cat", question, "[[Cat]] cat", "Replaced.", "[Cat] [cat]", question,
                        "[Cat] [[cat]]", "Replaced."},
                       1, 2),
             "[Cat] [cat]\n"},
        Case{"NUL bytes are bytes", "a\0b\n"s, "a.b", "<$0>", false,
             replacing({"[a]", question, "[<a]", "Replaced."}, 1, 1), "<a\0b>\n"s}),
    testnames::ByWhat());

class PatternRuns : public EngineTest {
protected:
    // Turns on regular expressions for the tests below; each sets what else it needs.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::runRequest().options.regex = 1;
    }
};

TEST_F(PatternRuns, TheDialogShowsTheMatchAndItsReplacement)
{
    writeFile("A.TXT", "x Foo_12 Bar_3\n");
    // Answers are used up in the order of the questions: the first match is left, the second
    // replaced.
    ui.answers = {'N', 'Y'};
    run("*.TXT", "([A-Z])[a-z]+_([0-9]+)", "$2$1");
    ASSERT_EQ(ui.asked.size(), 2u);
    // The three parts together are the whole record with its line feed. The replacement shown has
    // its groups filled in already: "$2$1" for Foo_12 is 12 followed by F.
    EXPECT_EQ(ui.asked[0].before, "x ");
    EXPECT_EQ(ui.asked[0].match, "Foo_12");
    EXPECT_EQ(ui.asked[0].after, " Bar_3\n");
    EXPECT_EQ(ui.asked[0].replacement, "12F");
    // After a No the search goes on behind the refused match, which now belongs to the text before
    // the next one.
    EXPECT_EQ(ui.asked[1].before, "x Foo_12 ");
    EXPECT_EQ(ui.asked[1].match, "Bar_3");
    EXPECT_EQ(ui.asked[1].replacement, "3B");
    EXPECT_EQ(readFile("A.TXT"), "x Foo_12 3B\n");
}

TEST_F(PatternRuns, DeletingAndNamesOnlyByPattern)
{
    writeFile("A.TXT", "#c\nkeep #\n# d\n");
    writeFile("B.TXT", "x123\n");
    engine::runRequest().options.deleting = 1;
    engine::runRequest().options.y = 1;
    // The anchor ties the # to the record's start, so the first and third lines go and "keep #"
    // stays.
    run("A.TXT", "^#");
    EXPECT_EQ(readFile("A.TXT"), "keep #\n");
    EXPECT_TRUE(listed("--    2 records deleted. --"));

    // The options last from one run to the next within a test, so deleting has to be switched off
    // before the second run, or B.TXT's record would be deleted.
    engine::runRequest().options.deleting = 0;
    engine::runRequest().options.names = 1;
    run("*.TXT", "[0-9]{3}");
    EXPECT_EQ(outputLines(), onDrive(Lines{"{C}/B.TXT", "No more files.",
                                           "2 file(s) examined. 1 contained the search string."}));
}

TEST_F(PatternRuns, TheRecordLimitIsCheckedOnTheReplacementMade)
{
    // Exactly at the limit, so one character more in the new record is too many.
    const std::string record = "ab" + std::string(582, 'y');  // 584 characters
    writeFile("A.TXT", record + "\n");
    engine::runRequest().options.y = 1;
    // The match "ab" becomes "b", which leaves 583 characters. Reckoned from the four characters
    // typed as "${1}", the record would come to 586 and be refused wrongly.
    run("*.TXT", "a(b)", "${1}");  // typed longer than the match, but what goes in is shorter
    EXPECT_EQ(ui.errors, Lines{});
    EXPECT_EQ(readFile("A.TXT"), record.substr(1) + "\n");

    writeFile("A.TXT", record + "\n");
    // Three times b for the two characters "ab" makes 585, one over the limit, though the record
    // itself has not changed since the first run.
    run("*.TXT", "a(b)", "$1$1$1");
    EXPECT_EQ(ui.errors, Lines{"New record contains more than the maximun 584 bytes."});
    EXPECT_EQ(readFile("A.TXT"), record + "\n");
}

TEST_F(PatternRuns, APatternThatDoesNotCompileIsRefusedBeforeAnythingIsRead)
{
    writeFile("A.TXT", "a(b\n");
    run("*.TXT", "a(b", "x");
    // The position counts the characters before the point of failure: 3 is the end of "a(b", where
    // the parenthesis is still open.
    EXPECT_EQ(ui.errors, Lines{"Invalid search pattern at 3: missing closing parenthesis"});
    EXPECT_EQ(ui.setupCalls, 1);  // the parameters again; cancelled
    // With the checks that follow, this shows the refusal comes before the output is opened or a
    // status text is shown.
    EXPECT_EQ(ui.openPaneCalls, 0);
    EXPECT_EQ(ui.statusTexts, Lines{});
    EXPECT_EQ(outputLines(), Lines{});
    EXPECT_EQ(readFile("A.TXT"), "a(b\n");

    // Corrected in the dialog, the run goes on.
    ui.errors.clear();
    // Plays the user who corrects the pattern: it writes the new one into the run's parameters and
    // returns 0, upon which the run goes on. Without this handler the first run ended at the
    // dialog.
    ui.onSetup = [] {
        std::snprintf(engine::runRequest().params.kvwsearch, sizeof engine::runRequest().params.kvwsearch,
                      "a\\(b");
        return 0;
    };
    engine::runRequest().options.y = 1;
    run("*.TXT", "[z", "x");
    EXPECT_EQ(ui.errors, Lines{"Invalid search pattern at 2: missing terminating ] for character class"});
    // The corrected pattern quotes the parenthesis and so matches the whole line "a(b", which
    // becomes "x".
    EXPECT_EQ(readFile("A.TXT"), "x\n");
}

// 583 a's and a b: (a+)+$ backtracks without end on it.
const std::string hard = std::string(583, 'a') + "b";

TEST_F(PatternRuns, ARecordTooComplexIsSaidOnceAndTheRestIsListed)
{
    writeFile("A.TXT", "aa\n" + hard + "\n" + hard + "\naaa\n");
    run("*.TXT", "(a+)+$");
    EXPECT_EQ(markedLines(), onDrive(Lines{heading, "[aa]", " Pattern too complex for line 2 of {C}/A.TXT",
                                           "[aaa]", "-- A.TXT contains 2 matching records.", "No more files.",
                                           "1 file(s) examined."}));
}

TEST_F(PatternRuns, AFileWithARecordTooComplexIsLeftAsItIsBeforeAnyQuestion)
{
    const std::string a = "aa\n" + hard + "\n";
    writeFile("A.TXT", a);
    writeFile("B.TXT", "aa\n");
    // One answer is enough: A.TXT's first line matches, but its second shows that the file cannot
    // be rewritten, and this is known before a question is asked. Otherwise the Y would be spent
    // on A.TXT.
    ui.answers = {'Y'};
    run("*.TXT", "(a+)+$", "x");
    EXPECT_EQ(readFile("A.TXT"), a);
    EXPECT_EQ(readFile("B.TXT"), "x\n");
    ASSERT_EQ(ui.asked.size(), 1u);  // B's record only
    EXPECT_EQ(ui.asked[0].before, "");
    EXPECT_TRUE(listed(onDrive(" Pattern too complex for line 2 of {C}/A.TXT")));
    EXPECT_TRUE(listed(
        onDrive(" Unable to update {C}/A.TXT: the search pattern is too complex for one of its records")));
    EXPECT_FALSE(exists("KORVEXW.000"));
}

// The first search in the record succeeds and the one after it gives up, so the x has been
// replaced in the record by then. That change must not reach the file. The record has 584
// characters and y is as long as x, so the length limit plays no part.
TEST_F(PatternRuns, GivingUpAfterAReplacementInTheRecordLeavesTheFile)
{
    // ^x matches at once; the search after it meets the a's.
    const std::string a = 'x' + hard.substr(1) + '\n';
    writeFile("A.TXT", a);
    engine::runRequest().options.y = 1;
    run("*.TXT", "^x|(a+)+$", "y");
    EXPECT_EQ(readFile("A.TXT"), a);
    EXPECT_TRUE(listed(onDrive(" Pattern too complex for line 1 of {C}/A.TXT")));
    EXPECT_TRUE(listed(
        onDrive(" Unable to update {C}/A.TXT: the search pattern is too complex for one of its records")));
    EXPECT_FALSE(exists("KORVEXW.000"));
}

// The bulk pass over records that cannot match must not pass over one that
// can: a pattern that may look at line ends is tried record by record, one
// that cannot on a whole block; both list the same records as reading one by
// one would.
TEST_F(PatternRuns, RecordsPassedOverInBulkNeverHoldAMatch)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) text += i % 997 == 5 ? "tail end \r\n" : "filler words here\r\n";
    // The last record has no line end, so a bulk pass that looked for one after a match would lose
    // it.
    text += "last end";
    writeFile("A.TXT", text);
    // Chosen so that each matches the same five records and no filler line: "words" has a d, but
    // with an s after it, which "d(?!\\S)" refuses. The anchors and look-arounds depend on what
    // stands beside the match, where judging a block at once could differ from judging a record.
    for (const char* pattern : {"end ?$", "end\\s*$", "[^a-z]end", "d(?!\\S)", "\\bend\\b", "(?<= )end"}) {
        SCOPED_TRACE(pattern);
        run("*.TXT", pattern);
        long records = 0;
        // The filler holds no "end", so the lines with it in the output are the records listed.
        for (const std::string& line : outputLines()) records += line.find("end") != std::string::npos;
        EXPECT_EQ(records, 5);  // lines 6, 1003, 2000, 2997 and the last
    }
}

}  // namespace
