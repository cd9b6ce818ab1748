// Our compressor against two expanders: our own decoder and Debian's msexpand.
#include <gtest/gtest.h>

#include <string>

#include "lz_test_support.h"
#include "lzexpand/szdd_writer.h"

using kvw::lz::FileKind;
using lztest::Bytes;

namespace {

struct RoundTrip {
    std::string name;
    Bytes original;
};

void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> cases;
    // Sizes at the block and window edges, where a run of items or a flag byte ends.
    for (std::size_t size : {2047u, 2048u, 2049u, 4095u, 4096u, 4097u, 6144u, 8193u, 20480u}) {
        cases.push_back({"text" + std::to_string(size), lztest::textBytes(size)});
        cases.push_back({"noise" + std::to_string(size), lztest::noiseBytes(size, std::uint32_t(size))});
    }
    // Short inputs: fewer bytes than one full flag group, or none.
    for (std::size_t size : {0u, 1u, 2u, 3u, 8u, 9u, 15u, 16u}) {
        cases.push_back({"shorttext" + std::to_string(size), lztest::textBytes(size)});
        cases.push_back({"shortnoise" + std::to_string(size), lztest::noiseBytes(size, 7)});
    }
    // Long runs: matches that overlap the bytes they make, and the blanks the window starts with.
    cases.push_back({"onebyte10000", Bytes(10000, 'a')});
    cases.push_back({"blanks5000", Bytes(5000, ' ')});
    Bytes pattern;
    for (int i = 0; i < 9000; ++i) pattern.push_back(static_cast<unsigned char>("ab\r\n"[i % 4]));
    cases.push_back({"shortperiod9000", pattern});
    return cases;
}

class CompressorRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    lztest::TempDir dir_;
};

TEST_P(CompressorRoundTrip, ExpandsToTheOriginal)
{
    const RoundTrip& c = GetParam();
    const Bytes packed = kvw::lz::compressSzdd(c.original.data(), c.original.size(), 'T');

    for (int step : {2048, 1, 1000}) {
        auto reader = lztest::readerOver(packed, 777);
        ASSERT_EQ(reader->kind().kind, FileKind::Compressed);
        EXPECT_EQ(reader->kind().missingChar, 'T');
        EXPECT_EQ(reader->kind().expandedLength, c.original.size());
        int error = 0;
        const Bytes expanded = lztest::readAll(*reader, step, &error);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(expanded == c.original)
            << "our decoder, step " << step << ": " << expanded.size() << " bytes";
    }
    const std::optional<Bytes> oracle = lztest::msexpand(packed, dir_.path());
    ASSERT_TRUE(oracle) << "msexpand (" << KVW_MSEXPAND << ") did not run";
    EXPECT_TRUE(*oracle == c.original) << "msexpand: " << oracle->size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressorRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const auto& row) { return row.param.name; });

TEST(Compressor, RepetitionIsPackedAndNoiseGrowsOnlyByItsFlags)
{
    const Bytes text = lztest::textBytes(20480), noise = lztest::noiseBytes(20480, 1);
    EXPECT_LT(kvw::lz::compressSzdd(text.data(), text.size(), 0).size(), text.size() / 4);
    // Each literal costs one flag bit: at most an eighth more, and the header.
    EXPECT_LE(kvw::lz::compressSzdd(noise.data(), noise.size(), 0).size(),
              14 + noise.size() + noise.size() / 8 + 1);
}

TEST(Compressor, OldNamingTakesTheLastCharacterOfTheExtension)
{
    struct Case {
        const char* file;
        const char* name;  // nullptr: no compressed name
        char missing;
    } cases[] = {
        {"README.TXT", "README.TX_", 'T'},
        {"KORVEXW.HLP", "KORVEXW.HL_", 'P'},
        {"A.B", "A._", 'B'},
        {"notes.ini", "notes.in_", 'i'},
        {"README", nullptr, 0},
        {"NAME.", nullptr, 0},
        {".PROFILE", nullptr, 0},
        {"DIR.X/FILE", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto name = kvw::lz::compressedName(c.file);
        ASSERT_EQ(name.has_value(), c.name != nullptr) << c.file;
        if (!name) continue;
        EXPECT_EQ(name->name, c.name);
        EXPECT_EQ(name->missingChar, c.missing) << c.file;
    }
}

}  // namespace
