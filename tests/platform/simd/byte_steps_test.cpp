#include "simd/byte_steps.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_names.h"

namespace {

using simd::Join;
using simd::Probe;

bool passes(const char* place, Probe probe)
{
    return (static_cast<unsigned char>(place[probe.at]) | probe.fold) == probe.value;
}

bool passes(const char* place, Probe one, Probe two, Join join)
{
    return join == Join::both ? passes(place, one) && passes(place, two)
                              : passes(place, one) || passes(place, two);
}

// The places of text[0, places) that pass, found as a search finds them: the
// steps' masks first, every place of a mask looked at and passed, then the
// places the steps left, one by one.
std::vector<std::size_t> foundBySteps(const std::string& text, std::size_t places, Probe one, Probe two,
                                      Join join)
{
    std::vector<std::size_t> found;
    const char* const start = text.data();
    const char* const end = start + places;
    const char* p = start;
    for (simd::Step step; (step = simd::nextStep(p, end, one, two, join)).mask;) {
        EXPECT_GE(step.start, start);
        const long width = p - step.start;  // p moves past the step
        EXPECT_TRUE(width == 16 || width == 32) << width;
        if (width == 16) {
            EXPECT_EQ(step.mask >> 16, 0u) << "a place beyond the step";
        }
        for (unsigned bit = 0; bit < 32; ++bit)
            if (step.mask & (1u << bit)) found.push_back(static_cast<std::size_t>(step.start - start) + bit);
    }
    EXPECT_LE(p, end);
    for (; p < end; ++p)
        if (passes(p, one, two, join)) found.push_back(static_cast<std::size_t>(p - start));
    return found;
}

std::vector<std::size_t> foundOneByOne(const std::string& text, std::size_t places, Probe one, Probe two,
                                       Join join)
{
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at < places; ++at)
        if (passes(text.data() + at, one, two, join)) found.push_back(at);
    return found;
}

struct StepCase {
    const char* what;
    Probe one, two;
    Join join;
};

class Steps : public testing::TestWithParam<StepCase> {};

TEST_P(Steps, FindEveryPlaceThatPassesAndNoOther)
{
    // Texts of a few letters, so that places pass often, of every length up
    // to several steps; a probe reads up to 3 bytes past its place, so the
    // places end that far before the text does.
    const StepCase& c = GetParam();
    std::mt19937 random(7);
    for (std::size_t length = 3; length < 140; ++length) {
        for (int round = 0; round < 4; ++round) {
            std::string text(length, ' ');
            for (char& b : text) b = "abcAB\r\x1a\xe9"[random() % 8];
            const std::size_t places = length - 3;
            EXPECT_EQ(foundBySteps(text, places, c.one, c.two, c.join),
                      foundOneByOne(text, places, c.one, c.two, c.join))
                << c.what << ", " << length << " bytes: " << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probes, Steps,
    testing::Values(StepCase{"either of two bytes", {0, '\r', 0}, {0, 0x1A, 0}, Join::either},
                    StepCase{"both of two bytes apart", {0, 'a', 0}, {2, 'c', 0}, Join::both},
                    StepCase{"both, the second before the first", {3, 'b', 0}, {1, 'a', 0}, Join::both},
                    StepCase{"both in either spelling", {0, 'a', 0x20}, {1, 'b', 0x20}, Join::both},
                    StepCase{"one spelling and one exact byte", {0, 'b', 0x20}, {3, 'B', 0}, Join::both},
                    StepCase{"the same byte twice", {1, 'c', 0}, {1, 'c', 0}, Join::both},
                    StepCase{"a byte above 127", {0, 0xE9, 0}, {0, 0x1A, 0}, Join::either}),
    testnames::ByWhat());

TEST(Steps, LookOnlyAtWholeStepsBeforeTheEnd)
{
    // A passing place at or after the end is never in a mask, and fewer
    // places than a step are left to the caller.
    std::string text(100, 'x');
    text[40] = 'a';
    const char* p = text.data();
    EXPECT_EQ(simd::nextStep(p, text.data() + 40, {0, 'a', 0}, {0, 'a', 0}, Join::both).mask, 0u);
    EXPECT_GT(p, text.data() + 40 - 16);
    EXPECT_LE(p, text.data() + 40);
    p = text.data();
    EXPECT_EQ(simd::nextStep(p, text.data() + 10, {0, 'a', 0}, {0, 'a', 0}, Join::both).mask, 0u);
    EXPECT_EQ(p, text.data());
}

TEST(FirstOfTwo, FindsTheFirstOfEitherByteWhereverItLies)
{
    // Every length up to a few steps of 32, each byte of interest at every place
    // (alone, and behind the other one), and none at all.
    for (std::size_t n = 0; n < 100; ++n) {
        std::vector<unsigned char> bytes(n, 'x');
        EXPECT_EQ(simd::firstOfTwo(bytes.data(), n, '\r', 0x1A), n) << n;
        for (std::size_t at = 0; at < n; ++at) {
            for (unsigned char c : {static_cast<unsigned char>('\r'), static_cast<unsigned char>(0x1A)}) {
                std::vector<unsigned char> b = bytes;
                b[at] = c;
                if (at + 1 < n) b[n - 1] = c == '\r' ? 0x1A : '\r';
                EXPECT_EQ(simd::firstOfTwo(b.data(), n, '\r', 0x1A), at) << n << " " << at;
            }
        }
    }
}

TEST(FirstOfTwo, LooksOnlyWithinTheLengthGiven)
{
    std::vector<unsigned char> bytes(80, 'x');
    bytes[70] = '\r';
    EXPECT_EQ(simd::firstOfTwo(bytes.data(), 70, '\r', 0x1A), 70u);
    EXPECT_EQ(simd::firstOfTwo(bytes.data() + 1, 70, '\r', 0x1A), 69u);
    bytes[0] = 0;  // NUL is no special byte
    EXPECT_EQ(simd::firstOfTwo(bytes.data(), 70, '\r', 0x1A), 70u);
}

}  // namespace
