// Reading ahead: a file is finished unread by the walk only when reading it
// record by record could have found nothing, and the run shows the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file_scan.h"
#include "engine/pattern_search.h"
#include "engine/read_ahead.h"
#include "engine_fixture.h"

namespace {

// holdsNothing is the promise that the walk may skip the file. It is false for a match, but also
// for a line over the limit, which the walk has to read and report itself.
struct ScanCase {
    const char* what;
    std::string text;
    std::string wanted;  // as the search compares it: upper case with ignoreCase
    bool ignoreCase;
    bool holdsNothing;
};

// Feeds text in pieces of size bytes; whether it was found to hold nothing.
bool judgedInPieces(const std::string& text, AheadScan& scan, std::size_t size)
{
    // Stops early once the scan has ended, as after a Ctrl-Z, since no later byte can change the
    // result.
    for (std::size_t at = 0; at < text.size() && !scan.ended(); at += size) {
        const std::size_t n = std::min(size, text.size() - at);
        std::memcpy(scan.room(n), text.data() + at, n);
        // A refused piece settles the matter at once: the file may hold something. Otherwise
        // finish() has the last word, because only then is a last line without a line feed known
        // to be complete.
        if (!scan.take(n)) return false;
    }
    return scan.finish();
}

bool judgedInPieces(const ScanCase& c, std::size_t size)
{
    AheadScan scan(c.wanted, c.ignoreCase, maxRecordText);
    return judgedInPieces(c.text, scan, size);
}

// A run of y's matches none of the searches it is used with, so only its length matters.
const std::string lineOf(std::size_t n)
{
    return std::string(n, 'y');
}

// Lines of 49 y's and a line feed, then one shorter line, size bytes in all.
std::string linesOfExactly(std::size_t size)
{
    std::string text;
    while (text.size() + 100 <= size) text += lineOf(49) + "\n";
    // The loop stops with 50 to 99 bytes to go, so the last line always has text. For 65516 bytes
    // it writes 1309 lines (65450 bytes) and leaves 66: 65 y's and the line feed.
    text += lineOf(size - text.size() - 1) + "\n";
    return text;
}

TEST(AheadScan, JudgesTextAsTheRecordByRecordReadingGivesIt)
{
    // The byte 0xC5 is E (0x45) with the top bit set, so a fold that lost that bit would find
    // NEEDLE there. Its literal is split because the hex escape would otherwise swallow the e and
    // d that follow. The text with a NUL gives its length, 15, as the string would end at the NUL
    // without it.
    const std::vector<ScanCase> cases = {
        {"no match", "alpha beta\ngamma\n", "needle", false, true},
        {"a match", "alpha needle beta\n", "needle", false, false},
        {"case differs, case kept", "NeEdLe\n", "needle", false, true},
        {"case differs, case ignored", "NeEdLe\n", "NEEDLE", true, false},
        {"letters only fold",
         "n\xc5"
         "edle\n",
         "NEEDLE", true, true},
        {"a CR inside the word is dropped by reading", "nee\rdle\n", "needle", false, false},
        {"CR LF line ends", "a\r\nneedle\r\n", "needle", false, false},
        {"after a Ctrl-Z nothing is text", "alpha\x1aneedle\n", "needle", false, true},
        {"a match at the very end without a line feed", "x\nneedle", "needle", false, false},
        {"a line at the limit", lineOf(maxRecordText) + "\n", "needle", false, true},
        {"a line at the limit, CR not counted", lineOf(maxRecordText) + "\r\n", "needle", false, true},
        {"a line over the limit", "a\n" + lineOf(maxRecordText + 1) + "\n", "needle", false, false},
        {"a last line over the limit", lineOf(maxRecordText + 1), "needle", false, false},
        {"a last line at the limit", lineOf(maxRecordText), "needle", false, true},
        {"a long line after a Ctrl-Z", "a\n\x1a" + lineOf(2000), "needle", false, true},
        {"a NUL is a byte like any other", std::string("nee\0dle\nneedle\n", 15), "needle", false, false},
        {"a match far into a long text", std::string(200000, 'x') + "\nneedle\n", "needle", false, false},
    };
    for (const ScanCase& c : cases) {
        // Pieces of 1, 3 and 7 bytes cut the six letters of needle at varying places, which a scan
        // must bridge; 65536 takes the short texts whole.
        for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{65536}}) {
            EXPECT_EQ(judgedInPieces(c, size), c.holdsNothing) << c.what << ", pieces of " << size;
        }
    }
}

TEST(AheadScan, AScannerServesOneFileAfterAnother)
{
    AheadScan scan("NEEDLE", true, maxRecordText);
    const std::string first = "x needl";
    std::memcpy(scan.room(first.size()), first.data(), first.size());
    // Half a word at the end of a piece is no match yet, so the scan must go on and remember it.
    ASSERT_TRUE(scan.take(first.size()));
    // Drops what the scan holds of the unfinished line; the search text and the limit stay for the
    // next file.
    scan.restart();
    // The next file's "e" does not complete the last one's "needl".
    const std::string second = "e\n";
    std::memcpy(scan.room(second.size()), second.data(), second.size());
    EXPECT_TRUE(scan.take(second.size()));
}

// Whether reading text record by record finds no record the pattern matches
// (nor gives up on) and no line over the limit: each record on its own.
bool noRecordMatches(const std::string& text, const char* pattern, bool ignoreCase)
{
    // The plain way to the same answer, against which the expected values are checked. It first
    // builds the text as reading gives it, ending at a Ctrl-Z and without any CR, and then tries
    // each record alone.
    SearchPattern matcher;
    EXPECT_EQ(matcher.compile(pattern, ignoreCase, nullptr), 0) << pattern;
    std::string read;
    for (const char c : text) {
        if (c == '\x1a') break;
        if (c != '\r') read += c;
    }
    std::size_t at = 0;
    while (at < read.size()) {
        std::size_t lf = read.find('\n', at);
        std::string record = read.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        // The limit counts the text without its line feed, and comes before the search: a line too
        // long is enough to say no, whatever it holds.
        if (static_cast<int>(record.size()) > maxRecordText) return false;
        // A last line without a line feed gets one too, so the matcher is given the same form of
        // record each time.
        record += '\n';
        // Anything but none counts, so a pattern that gives up (tooComplex) also keeps the file
        // from being called empty of matches.
        if (matcher.find(record.data(), static_cast<int>(record.size()), 0) != PatternFind::none)
            return false;
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    return true;
}

TEST(AheadScan, JudgesAPatternRecordByRecordAcrossPieces)
{
    struct PatternCase {
        const char* what;
        std::string text;
        const char* pattern;
        bool ignoreCase;
        bool holdsNothing;
    };
    // With 65516 bytes in front, 20 bytes of the next record lie before the seam. So a{20}_wx has
    // its a's on one side and _wx on the other, and after the letters a to t the line feed is the
    // first byte behind the seam, with xyz starting right after it.
    const std::string seam = linesOfExactly(65536 - 20);  // ends 20 bytes before the 64 KiB seam
    // Several rows would come out differently if the text were searched as one block: a\sb would
    // take the line feed between a and b, and b(?=\nc) would see the next record.
    const std::vector<PatternCase> cases = {
        {"no match", "alpha beta\ngamma\n", "[a-z]+_w[a-z]+", false, true},
        {"a match", "x frob_widget y\n", "[a-z]+_w[a-z]+", false, false},
        {"case differs, case kept", "FROB_WIDGET\n", "[a-z]+_w[a-z]+", false, true},
        {"case differs, case ignored", "FROB_WIDGET\n", "[a-z]+_w[a-z]+", true, false},
        {"a record across the seam", seam + "aaaaaaaaaaaaaaaaa_wbbbbbb\n", "[a-z]+_w[a-z]+", false, false},
        {"the seam between two halves of a word", seam + "aaaaaaaaaaaaaaaaaaaa_wx\n", "a{20}_wx", false,
         false},
        {"the start of a record after the seam", seam + "abcdefghijklmnopqrst\nxyz\n", "^xyz$", false, false},
        {"no record spans two lines", "frob_\nwidget\n", "[a-z]+_w[a-z]+", false, true},
        {"a CR inside the word is dropped by reading", "frob_w\ridget\n", "b_wi", false, false},
        {"CR LF line ends, $ before them", "one\r\nend\r\n", "^end$", false, false},
        {"after a Ctrl-Z nothing is text", "alpha\x1a frob_widget\n", "[a-z]+_w[a-z]+", false, true},
        {"a last record without a line feed", "x\nfrob_widget", "[a-z]+_w[a-z]+", false, false},
        {"a last record cut by a Ctrl-Z", "x\nfrob_widget\x1a more", "_widget$", false, false},
        {"a pattern that needs each record on its own (\\s)", "a b\nab\n", "a\\sb", false, false},
        {"\\s finds no line end between records", "a\nb\n", "a\\sb", false, true},
        {"[^...] takes no line end", "a\nb\n", "a[^x]b", false, true},
        {"lookahead stays in its record", "ab\nc\n", "b(?=\\nc)", false, true},
        {"an empty match is no occurrence", "abc\n", "x*", false, true},
        {"a line over the limit", "a\n" + lineOf(maxRecordText + 1) + "\n", "zzz", false, false},
        {"a line at the limit", lineOf(maxRecordText) + "\n", "zzz", false, true},
        {"a pattern that gives up", std::string(500, 'a') + "b\n", "(a+)+$", false, false},
        {"a NUL is a byte like any other", std::string("a\0b\n", 4), "a.b", false, false},
    };
    for (const PatternCase& c : cases) {
        // Checks the table itself first, so that a wrong expectation is not blamed on the scan.
        EXPECT_EQ(noRecordMatches(c.text, c.pattern, c.ignoreCase), c.holdsNothing)
            << c.what << " (reference)";
        for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{65536}}) {
            // The slow piece sizes on the short texts only.
            if (size < 64 && c.text.size() > 4096) continue;
            // The last argument makes the scan take its text as a pattern. Unlike the plain search
            // text, the pattern is passed as written even when case is ignored.
            AheadScan scan(c.pattern, c.ignoreCase, maxRecordText, true);
            EXPECT_EQ(judgedInPieces(c.text, scan, size), c.holdsNothing) << c.what << ", pieces of " << size;
        }
    }
}

// Short lines of about size bytes in all.
std::string linesOf(std::size_t size)
{
    std::string text;
    while (text.size() + 50 <= size) text += lineOf(49) + "\n";
    // A rest of one byte is left out, as it would only make an empty line; the text is then one
    // byte short.
    if (size - text.size() > 1) text += lineOf(size - text.size() - 1) + "\n";
    return text;
}

class ReadAhead : public EngineTest {};

// A folder with many files, so that threads read most of them ahead: each
// kind of file the reading may judge wrongly, between plain ones.
TEST_F(ReadAhead, AListingShowsWhatReadingEveryFileInTurnShows)
{
    // In A07 the lines fill 65530 bytes, so needle takes the last six before 64 KiB and the rest
    // of its record lies behind. A05 has its needle after the overlong line, where it must not be
    // reported.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A01.TXT", "plain text\n"},
        {"A02.TXT", "has needle here\n"},
        {"A03.TXT", "nee\rdle joined by reading\n"},
        {"A04.TXT", "alpha\x1aneedle after the end of the text\n"},
        {"A05.TXT", "short\n" + lineOf(maxRecordText + 1) + "\nneedle\n"},
        {"A06.TXT", linesOf(70000)},
        {"A07.TXT", linesOf(65530) + "needle across a seam\n"},
        {"A08.TXT", ""},
        {"A09.TXT", "NEEDLE in capitals\n"},
        {"A10.TXT", "needle\r\n"},
    };
    // Thread timing can differ from run to run, so the same result has to come out three times.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [name, text] : files) writeFile("T/" + name, text);
        for (int i = 11; i <= 40; ++i) writeFile("T/A" + std::to_string(i) + ".TXT", "nothing to see\n");
        ui.statusTexts.clear();
        run("C:\\T\\*.*", "needle");
        const std::vector<std::string> lines = outputLines();
        // Keeps the heads and the warning about a long line, in output order, so files reported
        // out of turn fail as well.
        std::vector<std::string> heads;
        for (const std::string& line : lines)
            if (line.rfind("-- ", 0) == 0 || line.rfind(" Line ", 0) == 0) heads.push_back(line);
        EXPECT_EQ(heads,
                  onDrive(std::vector<std::string>{
                      "-- A02.TXT contains 1 matching record.",
                      "-- A03.TXT contains 1 matching record.",
                      " Line 2 of {C}/T/A05.TXT is longer than 584 characters: the rest of the file was "
                      "not searched",
                      "-- A07.TXT contains 1 matching record.",
                      "-- A10.TXT contains 1 matching record.",
                  }))
            << "round " << round;
        // Stops the test on a wrong count, since the loop below indexes all 40. Files finished
        // ahead must show their status text too, in the order of their names.
        ASSERT_EQ(ui.statusTexts.size(), 40u);
        for (int i = 1; i <= 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "A%02d.TXT", i);
            EXPECT_EQ(
                ui.statusTexts[static_cast<std::size_t>(i - 1)].rfind(onDrive("Searching {C}/T/") + name, 0),
                0u)
                << ui.statusTexts[static_cast<std::size_t>(i - 1)];
        }
        EXPECT_EQ(lines.back(), "40 file(s) examined.");
    }
}

}  // namespace
