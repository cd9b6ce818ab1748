// The attributed line: one visible line of the output list as the page
// builder writes it and as the pane reads it back.
#include "attributed_line.h"
#include "engine/result_log.h"

#include <gtest/gtest.h>

namespace {

// A text with its three colours and the byte offsets where the colour changes: c1 holds up to cd1,
// c2 from there up to cd2, c3 for the rest, and -1 stands for no change. In kRecord colour 1
// covers "abc ", colour 12 covers "match" (bytes 4 to 8), and colour 1 returns at byte 9.
struct Entry {
    const char* text;
    int c1, cd1, c2, cd2, c3;
};

const Entry kRecord{"abc match def", 1, 4, 12, 9, 1};
const Entry kInfo{"Hello world", 1, -1, 0, -1, 0};  // as infoline stores it
const Entry kStartMatch{"cat sat", 0, 0, 12, 3, 0};
const Entry kBlank{" ", 1, -1, 0, -1, 0};
// UTF-8: "€5" highlighted at bytes 8 to 12, cells 6 to 8 of 10.
const Entry kUtf8{"Grüße €5 Ω", 1, 8, 12, 12, 1};
// A lone 0xE4 (Latin-1 ä) before a UTF-8 ä: a cell each.
const Entry kMixed{"\xE4ä!", 1, -1, 0, -1, 0};
// A highlight on the second byte of a UTF-8 ä (a search by bytes): each
// byte then is a cell of its own.
const Entry kSplitCharacter{"ä", 0, 1, 12, 2, 0};

// hpos is the first column shown and numcols how many columns fit. The expected line starts with
// 14 characters of header (colour, offset, colour, offset, colour in widths 2, 4, 2, 4, 2), where
// "-001" is an offset of -1.
struct EncodeCase {
    const char* name;
    Entry entry;
    long hpos;
    long numcols;
    const char* written;
};

class AttributedLineEncode : public ::testing::TestWithParam<EncodeCase> {};

// Copies the entry's colours into a MyString, lets pageLine cut it to the visible columns, and
// compares the formatted result byte for byte, header and line end included.
TEST_P(AttributedLineEncode, WritesTheVisiblePartWithItsRuns)
{
    const EncodeCase& c = GetParam();
    MyString entry(c.entry.text);
    entry.color1 = c.entry.c1;
    entry.cdisp1 = c.entry.cd1;
    entry.color2 = c.entry.c2;
    entry.cdisp2 = c.entry.cd2;
    entry.color3 = c.entry.c3;
    EXPECT_EQ(formatAttributedLine(pageLine(entry, c.hpos, c.numcols)), c.written);
}

// Offsets are rewritten relative to the first visible byte. From column 6 of kRecord the first run
// is gone, so colour 12 moves to the front and its end becomes 9 - 6 = 3. An offset beyond the
// visible text becomes -1, but one exactly at its end stays: with 4 columns the 4 is kept, with 3
// it is not. In kUtf8 three characters skipped are four bytes, so 8 and 12 become 4 and 8. An
// entry no longer than hpos gives zero offsets and no text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributedLineEncode,
    ::testing::Values(EncodeCase{"whole", kRecord, 0, 80, "01000412000901abc match def\r\n"},
                      EncodeCase{"fromInsideTheMatch", kRecord, 6, 80, "12000301-00101tch def\r\n"},
                      EncodeCase{"fromTheLastRun", kRecord, 9, 80, "01-00112-00101 def\r\n"},
                      EncodeCase{"beforeTheMatch", kRecord, 2, 80, "01000212000701c match def\r\n"},
                      EncodeCase{"cutInsideTheMatch", kRecord, 0, 6, "01000412-00101abc ma\r\n"},
                      EncodeCase{"cutBeforeTheMatch", kRecord, 0, 3, "01-00112-00101abc\r\n"},
                      EncodeCase{"splitAtTheVisibleEnd", kRecord, 0, 4, "01000412-00101abc \r\n"},
                      EncodeCase{"noLongerThanHpos", kBlank, 1, 80, "01000000000000\r\n"},
                      EncodeCase{"infoLineWhole", kInfo, 0, 80, "01-00100-00100Hello world\r\n"},
                      EncodeCase{"infoLineShifted", kInfo, 3, 80, "01-00100-00100lo world\r\n"},
                      EncodeCase{"matchAtTheStart", kStartMatch, 0, 80, "00000012000300cat sat\r\n"},
                      EncodeCase{"matchAtTheStartShifted", kStartMatch, 1, 80, "12000200-00100at sat\r\n"},
                      EncodeCase{"noColumns", kRecord, 0, 0, "01-00112-00101\r\n"},
                      // Columns count characters; the offsets written are bytes.
                      EncodeCase{"utf8Whole", kUtf8, 0, 80, "01000812001201Grüße €5 Ω\r\n"},
                      EncodeCase{"utf8FromTheFourthCharacter", kUtf8, 3, 80, "01000412000801ße €5 Ω\r\n"},
                      EncodeCase{"utf8FromInsideTheMatch", kUtf8, 7, 80, "12000101-001015 Ω\r\n"},
                      EncodeCase{"utf8CutAfterSevenCharacters", kUtf8, 0, 7, "01000812-00101Grüße €\r\n"},
                      EncodeCase{"utf8CutInsideTheMatch", kUtf8, 2, 5, "01000612-00101üße €\r\n"},
                      EncodeCase{"notUtf8ByteIsOneColumn", kMixed, 1, 1, "01-00100-00100ä\r\n"},
                      EncodeCase{"splitInsideACharacter", kSplitCharacter, 1, 80, "12000100-00100\xA4\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

struct DecodeCase {
    const char* name;
    const char* line;
    std::vector<ColourRun> runs;
};

// The reading side is tested on literal lines rather than on the writer's output, so damaged
// headers can be tried too.
class AttributedLineDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AttributedLineDecode, GivesTheColourRuns)
{
    const DecodeCase& c = GetParam();
    const std::vector<ColourRun> runs = decodeAttributedLine(c.line);
    // Has to stop the test on a mismatch, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].color, c.runs[i].color) << "run " << i;
        EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
    }
}

// The line end stays in the last run, even when that run has no other text. Fields missing from a
// short header read as 0, which still gives three runs; a colour of 99 falls back to 0. An offset
// of 50 in a four-byte text is held to its end, leaving the next run empty. With offsets 5 and 2
// the middle run is empty and the last starts at byte 2, so "cde" appears twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributedLineDecode,
    ::testing::Values(
        DecodeCase{
            "threeRuns", "01000412000901abc match def\r\n", {{1, "abc "}, {12, "match"}, {1, " def\r\n"}}},
        DecodeCase{"twoRuns", "12000301-00101tch def\r\n", {{12, "tch"}, {1, " def\r\n"}}},
        DecodeCase{"oneRun", "01-00112-00101 def\r\n", {{1, " def\r\n"}}},
        DecodeCase{"emptyRunAtTheEnd", "01000412-00101abc \r\n", {{1, "abc "}, {12, "\r\n"}}},
        DecodeCase{"emptyLine", "01000000000000\r\n", {{1, ""}, {0, ""}, {0, "\r\n"}}},
        DecodeCase{"headerCutShort", "01", {{1, ""}, {0, ""}, {0, ""}}},
        DecodeCase{"colourOutOfTable", "99-00100-00100x\r\n", {{0, "x\r\n"}}},
        DecodeCase{"splitPastTheText", "01005012-00101ab\r\n", {{1, "ab\r\n"}, {12, ""}}},
        DecodeCase{"splitsOutOfOrder", "01000512000201abcdefgh", {{1, "abcde"}, {12, ""}, {1, "cdefgh"}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Ties writer and reader together: the runs joined must equal the visible text plus the line end.
// The first "cat" is at bytes 6 to 8, so the start columns fall before it, inside it, right after
// it and further on; 40 lies past the 21 characters.
TEST(AttributedLine, DecodingWhatWasWrittenGivesTheVisibleTextBack)
{
    MyString entry("  int cat = dog(cat);");
    entry.setColors(0, 6, 12, 9, 0);
    for (long hpos : {0L, 3L, 7L, 9L, 15L, 40L}) {
        for (long numcols : {1L, 5L, 8L, 80L}) {
            const PageLine line = pageLine(entry, hpos, numcols);
            std::string joined;
            for (const ColourRun& run : decodeAttributedLine(formatAttributedLine(line).c_str()))
                joined += run.text;
            EXPECT_EQ(joined, line.text + "\r\n") << "hpos " << hpos << " numcols " << numcols;
            // Size in bytes can stand for columns here because the text is plain ASCII.
            EXPECT_LE(static_cast<long>(line.text.size()), numcols);
        }
    }
}

}  // namespace
