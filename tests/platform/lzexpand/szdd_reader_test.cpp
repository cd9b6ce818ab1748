// The SZDD decoder on streams built by hand: what mscompress never writes.
#include <gtest/gtest.h>

#include <string>

#include "lz_test_support.h"
#include "lzexpand/lzexpand.h"
#include "test_names.h"

using kvw::lz::FileKind;
using lztest::Bytes;

namespace {

// Takes the first argument by value, so appending to it leaves shared constants such as
// kIntoBlanks unchanged for the next test.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes asBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Flag 0x02: a reference, then a literal. The reference names window
// position 0 (length 5), which nothing has written yet: five blanks.
const Bytes kIntoBlanks = {0x02, 0x00, 0x02, 'x'};

// Flag 0x01: a literal 'a', then a reference at the first write position
// (4096 - 16 = 0xFF0) of length 10, which copies what it is writing.
const Bytes kSelfOverlap = {0x01, 'a', 0xF0, 0xF7};

// The stream is stored without its header. The test builds the header from the length of expanded,
// so a row can hold more stream bytes than the recorded length covers.
struct HandMadeCase {
    const char* what;
    Bytes stream;
    std::string expanded;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description instead of a
// dump of its bytes. It must stay in the namespace of the struct.
void PrintTo(const HandMadeCase& c, std::ostream* os)
{
    *os << c.what;
}

class HandMadeStream : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadeStream, ExpandsToTheExpectedBytes)
{
    const HandMadeCase& c = GetParam();
    Bytes file = concat(lztest::szddHeader(static_cast<std::uint32_t>(c.expanded.size())), c.stream);
    // Steps of 1 and 3 end inside a copied reference: with step 3 the first read stops after three
    // of the five blanks, and the next must go on from there. Each step needs a new reader, since
    // reading uses one up.
    for (int step : {1, 3, 2048}) {
        auto reader = lztest::readerOver(file, 1);
        ASSERT_EQ(reader->kind().kind, FileKind::Compressed);
        int error = 0;
        EXPECT_EQ(lztest::readAll(*reader, step, &error), asBytes(c.expanded)) << "step " << step;
        EXPECT_EQ(error, 0);
    }
}

// A reference's second byte holds the position's high four bits and the length less 3. So 0xF0,
// 0xF7 means position 0xFF0 and length 7 + 3 = 10, which with the literal makes eleven 'a'.
// Likewise 0xFE, 0xF1 copies four bytes from 0xFFE: E, F, then the E and F just written at 0 and
// 1. The empty file needs no flag byte, because nothing is left to deliver.
INSTANTIATE_TEST_SUITE_P(
    Streams, HandMadeStream,
    ::testing::Values(
        HandMadeCase{"reference into the initial blanks", kIntoBlanks, "     x"},
        HandMadeCase{"reference that overlaps its own output", kSelfOverlap, std::string(11, 'a')},
        // Sixteen literals fill the window up to its end; the reference then
        // reads 0xFFE, 0xFFF and wraps to what it has just written at 0.
        HandMadeCase{"reference across the window's end",
                     {0xFF, '0', '1', '2', '3', '4', '5', '6',  '7',  0xFF, '8',
                      '9',  'A', 'B', 'C', 'D', 'E', 'F', 0x00, 0xFE, 0xF1},
                     "0123456789ABCDEFEFEF"},
        // Bytes after the recorded length are not delivered.
        HandMadeCase{"stream longer than the recorded length", {0xFF, 'a', 'b', 'c', 'd'}, "ab"},
        HandMadeCase{"empty file", {}, ""}),
    testnames::ByWhat());

// The kind, the missing character and the length are all known before the first read.
TEST(SzddHeader, ReportsTheMissingCharacterAndLength)
{
    auto reader = lztest::readerOver(concat(lztest::szddHeader(6, 'T'), kIntoBlanks));
    EXPECT_EQ(reader->kind().kind, FileKind::Compressed);
    EXPECT_EQ(reader->kind().missingChar, 'T');
    EXPECT_EQ(reader->kind().expandedLength, 6u);
}

// The kind tells what the header showed, the error what a read returns. They are separate because
// a file with a good header still counts as Compressed when its stream is cut short.
struct BadFileCase {
    const char* what;
    Bytes file;
    FileKind::Kind kind;
    int error;
};

void PrintTo(const BadFileCase& c, std::ostream* os)
{
    *os << c.what;
}

class DamagedFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DamagedFile, EveryReadFailsWithItsCode)
{
    const BadFileCase& c = GetParam();
    auto reader = lztest::readerOver(c.file, 5);
    EXPECT_EQ(reader->kind().kind, c.kind) << c.what;
    // Larger than the six bytes that the longest stream here yields, so the first read must run
    // into the damage. It has to return the error and not a count of the bytes decoded before it.
    unsigned char block[64];
    EXPECT_EQ(reader->read(block, sizeof block), c.error) << c.what;
    EXPECT_EQ(reader->read(block, sizeof block), c.error) << c.what << " (second read)";
}

// The header is 14 bytes: eight of magic, the method, the missing character and four of length.
// The first row stops after ten, so the length is absent. With recorded length 100, kIntoBlanks
// gives only 5 + 1 = 6 bytes before it ends.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(
        BadFileCase{"header cut after the magic", Bytes{'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0},
                    FileKind::Damaged, LZERROR_READ},
        BadFileCase{"unknown method", concat(lztest::szddHeader(6, 0, 'B'), kIntoBlanks),
                    FileKind::UnknownMethod, LZERROR_UNKNOWNALG},
        BadFileCase{"stream ends inside a reference", concat(lztest::szddHeader(6), Bytes{0x02, 0x00}),
                    FileKind::Compressed, LZERROR_READ},
        BadFileCase{"stream ends before a flag byte", concat(lztest::szddHeader(6), Bytes{}),
                    FileKind::Compressed, LZERROR_READ},
        BadFileCase{"stream ends before the recorded length", concat(lztest::szddHeader(100), kIntoBlanks),
                    FileKind::Compressed, LZERROR_READ}),
    testnames::ByWhat());

// A failing source gives the same code as a stream that ends too early, so callers cannot tell the
// two apart by it.
TEST(SzddStream, ReadErrorOfTheSourceIsAnError)
{
    Bytes file = concat(lztest::szddHeader(6), kIntoBlanks);
    auto reader = lztest::readerOver(file, 4096, 15);
    unsigned char block[16];
    EXPECT_EQ(reader->read(block, sizeof block), LZERROR_READ);
}

// The order matters: the good read comes last to show that refused calls neither consume data nor
// leave the reader in a failed state, unlike the lasting errors of DamagedFile.
TEST(SzddStream, BadArgumentsAreRefused)
{
    auto reader = lztest::readerOver(concat(lztest::szddHeader(6), kIntoBlanks));
    unsigned char block[8];
    EXPECT_EQ(reader->read(block, -1), LZERROR_BADVALUE);
    EXPECT_EQ(reader->read(nullptr, 4), LZERROR_BADVALUE);
    EXPECT_EQ(reader->read(block, 0), 0);
    // A block larger than the rest of the file is no error; the count is just smaller, here 6 of
    // 8.
    EXPECT_EQ(reader->read(block, sizeof block), 6);
}

class PlainFile : public ::testing::TestWithParam<Bytes> {};

TEST_P(PlainFile, ReadsAsItIs)
{
    for (int step : {1, 5, 2048}) {
        auto reader = lztest::readerOver(GetParam(), 3);
        EXPECT_EQ(reader->kind().kind, FileKind::Plain);
        int error = 0;
        EXPECT_EQ(lztest::readAll(*reader, step, &error), GetParam()) << "step " << step;
        EXPECT_EQ(error, 0);
    }
}

// Seven bytes of the magic still make a plain file, while all eight make a damaged one when the
// header ends early. The size is the test's name, so two contents of equal length would clash.
INSTANTIATE_TEST_SUITE_P(Contents, PlainFile,
                         ::testing::Values(Bytes{}, asBytes("short"), asBytes("SZDD but not more"),
                                           Bytes{'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27},
                                           lztest::noiseBytes(5000, 7)),
                         [](const auto& row) { return "Size" + std::to_string(row.param.size()); });

}  // namespace
