#include "engine/file_fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dos/stream.h"

namespace {

// The fingerprint of text taken byte by byte, as journals and records of
// changes written by earlier runs hold it.
struct Reference {
    FileFingerprint print;
    std::vector<std::uint32_t> pages;
    std::uint32_t cut = 2166136261u;
};

Reference referenceOf(const std::string& text, long long cut)
{
    Reference r;
    r.print.size = static_cast<long long>(text.size());
    std::uint64_t hash = 14695981039346656037ull;
    std::uint32_t page = 2166136261u;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        hash = (hash ^ c) * 1099511628211ull;
        page = (page ^ c) * 16777619u;
        const auto place = static_cast<long long>(at);
        if (cut >= 0 && place >= cut && place / dos::overwritePage == cut / dos::overwritePage)
            r.cut = (r.cut ^ c) * 16777619u;
        if ((place + 1) % dos::overwritePage == 0) {
            r.pages.push_back(page);
            page = 2166136261u;
        }
    }
    if (text.size() % dos::overwritePage != 0) r.pages.push_back(page);
    r.print.hash = hash;
    return r;
}

// Whatever pieces the bytes come in, and wherever the cut falls, the hashes
// are those of the bytes one by one.
TEST(FileFingerprint, PiecesAndCutsGiveTheHashesOfTheBytesInOrder)
{
    constexpr long long page = dos::overwritePage;
    struct Case {
        std::size_t size;
        std::size_t piece;  // 0: random pieces
        long long cut;
    };
    const Case cases[] = {
        {0, 0, -1},
        {1, 1, 0},
        {page - 1, 7, -1},
        {page, 0, page - 1},
        {page + 1, 0, page},
        {3 * page, page, 5},
        {3 * page + 17, 1000, 2 * page},
        {5 * page + 3, 0, 4 * page + 1},
        {9000, 8192, 8191},
        {9000, 0, 20000},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::string text(c.size, '\0');
        for (char& byte : text) byte = static_cast<char>(random());
        const Reference expected = referenceOf(text, c.cut);
        for (const bool pages : {false, true}) {
            FingerprintBuilder print(pages, c.cut);
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t n = std::min(text.size() - at, c.piece ? c.piece : 1 + random() % 5000);
                print.add(text.data() + at, n);
                at += n;
            }
            print.finish();
            SCOPED_TRACE(testing::Message() << "size " << c.size << " cut " << c.cut << " pages " << pages);
            EXPECT_EQ(print.result(), expected.print);
            if (!pages) continue;
            EXPECT_EQ(print.pageHashes(), expected.pages);
            if (c.cut >= 0 && c.cut < static_cast<long long>(c.size)) {
                EXPECT_EQ(print.cutHash(), expected.cut);
            }
        }
    }
}

}  // namespace
