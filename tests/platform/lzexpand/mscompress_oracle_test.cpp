// Files compressed by Debian's mscompress expand to their originals.
#include <gtest/gtest.h>

#include <string>

#include "lz_test_support.h"
#include "lzexpand/lzexpand.h"

using kvw::lz::FileKind;
using lztest::Bytes;

namespace {

// One input and the name it goes by. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct OracleCase {
    const char* name;
    Bytes original;
};

// Keeps googletest from printing the raw bytes of the struct when a case fails.
void PrintTo(const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

class MscompressOracle : public ::testing::TestWithParam<OracleCase> {
protected:
    lztest::TempDir dir_;
};

TEST_P(MscompressOracle, ExpandsToTheOriginal)
{
    const OracleCase& c = GetParam();
    // Checked first, so that an input too short for the tool is not blamed on the reader.
    ASSERT_GE(c.original.size(), 16u) << "mscompress damages shorter inputs";
    std::filesystem::path source = dir_.path() / "INPUT.BIN";
    lztest::writeFile(source, c.original);
    std::filesystem::path compressed = lztest::mscompress(source);
    ASSERT_FALSE(compressed.empty()) << "mscompress (" << KVW_MSCOMPRESS << ") did not run";
    Bytes file = lztest::readFile(compressed);

    // The source hands out at most 777 bytes at a time, so its pieces and the reads end at
    // different places. Reading one byte at a time makes the reader carry its state from call to
    // call, even in the middle of a repeated run.
    for (int step : {2048, 1, 1000}) {
        // Each step size starts with a new reader, since the one before has been read to its end.
        auto reader = lztest::readerOver(file, 777);
        ASSERT_EQ(reader->kind().kind, FileKind::Compressed);
        EXPECT_EQ(reader->kind().expandedLength, c.original.size());
        int error = 0;
        Bytes expanded = lztest::readAll(*reader, step, &error);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(expanded == c.original)
            << c.name << ", step " << step << ": " << expanded.size() << " bytes";
    }
}

TEST_P(MscompressOracle, CutFileFailsInsteadOfEndingEarly)
{
    const OracleCase& c = GetParam();
    std::filesystem::path source = dir_.path() / "INPUT.BIN";
    lztest::writeFile(source, c.original);
    std::filesystem::path compressed = lztest::mscompress(source);
    ASSERT_FALSE(compressed.empty()) << "mscompress (" << KVW_MSCOMPRESS << ") did not run";
    Bytes file = lztest::readFile(compressed);
    // Keeps the header and half of what follows it: a file of 1014 bytes is cut to 14 + 500 = 514.
    // The header still promises the full length.
    file.resize(lztest::szddHeader(0).size() + (file.size() - 14) / 2);

    auto reader = lztest::readerOver(file);
    int error = 0;
    Bytes expanded = lztest::readAll(*reader, 2048, &error);
    // Running out of input must not look like a normal end, or a caller would take the part for
    // the whole.
    EXPECT_EQ(error, LZERROR_READ) << c.name;
    EXPECT_LT(expanded.size(), c.original.size());
}

// 16 is the shortest length the test accepts, and the multiples of 2048 end exactly on a read of
// that size. Noise has nothing to repeat, while zeros and blanks are one long repetition.
INSTANTIATE_TEST_SUITE_P(Inputs, MscompressOracle,
                         ::testing::Values(OracleCase{"Text16", lztest::textBytes(16)},
                                           OracleCase{"Text17", lztest::textBytes(17)},
                                           OracleCase{"Text5000", lztest::textBytes(5000)},
                                           OracleCase{"Text100000", lztest::textBytes(100000)},
                                           OracleCase{"Noise7001", lztest::noiseBytes(7001, 1)},
                                           OracleCase{"Zeros10000", Bytes(10000, 0)},
                                           OracleCase{"Blanks300", Bytes(300, ' ')},
                                           OracleCase{"Text2048", lztest::textBytes(2048)},
                                           OracleCase{"Text2048x3", lztest::textBytes(2048 * 3)},
                                           OracleCase{"Noise2048x2", lztest::noiseBytes(2048 * 2, 9)}),
                         [](const auto& row) { return std::string(row.param.name); });

// Read in blocks of 2048, a file of exactly 2048 x n bytes gives n full
// blocks and then a read of 0 bytes, never a short block.
TEST(MscompressOracleBlocks, MultipleOf2048EndsWithAnEmptyRead)
{
    lztest::TempDir dir;
    for (std::size_t blocks : {1u, 2u, 5u}) {
        Bytes original = lztest::textBytes(2048 * blocks);
        std::filesystem::path source = dir.path() / "BLOCKS.TXT";
        lztest::writeFile(source, original);
        std::filesystem::path compressed = lztest::mscompress(source);
        ASSERT_FALSE(compressed.empty()) << "mscompress (" << KVW_MSCOMPRESS << ") did not run";
        auto reader = lztest::readerOver(lztest::readFile(compressed));
        // The reader works on a copy in memory, so the file can go. Every round uses the same
        // name, and a leftover could pass for the next round's output.
        std::filesystem::remove(compressed);
        Bytes block(2048);
        for (std::size_t i = 0; i < blocks; ++i)
            ASSERT_EQ(reader->read(block.data(), 2048), 2048) << "block " << i << " of " << blocks;
        // A loop that reads until it gets 0 relies on this: after five full blocks, the sixth read
        // must give 0 and not an error.
        EXPECT_EQ(reader->read(block.data(), 2048), 0) << blocks << " blocks";
    }
}

}  // namespace
