/*
 * Checks FingerprintBuilder against two plain reference calculations, one for each hash kind. Each
 * case makes a text from a seeded generator, feeds it to the builder in pieces, finishes it and
 * compares the whole-text print. When page hashes are asked for, the list of pages and the hash
 * from the cut to the end of its page are compared too, and pageHash must agree on the first page.
 */
#include "engine/file_fingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<std::uint64_t> pages;
    std::uint64_t cut = 0;
};

Reference fnvReferenceOf(const std::string& text, long long cut)
{
    Reference r;
    r.print.size = static_cast<long long>(text.size());
    r.print.kind = HashKind::fnv;
    // The whole text is hashed in 64 bits, the pages and the cut in 32 bits, each by xor first and
    // multiply second, which is the FNV-1a order.
    std::uint64_t hash = 14695981039346656037ull;
    std::uint32_t page = 2166136261u, cutHash = 2166136261u;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and flip the
        // upper bits of the hash.
        const auto c = static_cast<unsigned char>(text[at]);
        hash = (hash ^ c) * 1099511628211ull;
        page = (page ^ c) * 16777619u;
        const auto place = static_cast<long long>(at);
        // Takes the bytes from the cut to the end of the cut's own page. For size 5 * page + 3 and
        // cut 4 * page + 1 that is page - 1 bytes, and the last three bytes stay out.
        if (cut >= 0 && place >= cut && place / dos::overwritePage == cut / dos::overwritePage)
            cutHash = (cutHash ^ c) * 16777619u;
        if ((place + 1) % dos::overwritePage == 0) {
            r.pages.push_back(page);
            page = 2166136261u;
        }
    }
    // A short last page gets its own hash: 3 * page + 17 bytes give four. An exact multiple was
    // pushed in full by the loop, and an empty text gives none.
    if (text.size() % dos::overwritePage != 0) r.pages.push_back(page);
    r.print.hash = hash;
    r.cut = cutHash;
    return r;
}

// The same from XXH3 of the whole text, of each page and of the cut's part, each in one piece.
Reference xxh3ReferenceOf(const std::string& text, long long cut)
{
    constexpr std::size_t page = dos::overwritePage;
    Reference r;
    r.print = FileFingerprint{static_cast<long long>(text.size()), XXH3_64bits(text.data(), text.size()),
                              HashKind::xxh3};
    for (std::size_t at = 0; at < text.size(); at += page)
        r.pages.push_back(XXH3_64bits(text.data() + at, std::min(page, text.size() - at)));
    // With no cut (-1) or one at or past the end, the result is the hash of zero bytes, matching
    // the untouched start value in the FNV reference.
    r.cut = XXH3_64bits(nullptr, 0);
    if (cut >= 0 && static_cast<std::size_t>(cut) < text.size()) {
        // Cut page - 1 gives end = page, so one byte is hashed. Cut page in a text of page + 1
        // bytes would end at 2 * page, but is held to the text's size, again one byte.
        const std::size_t end = std::min(text.size(), (static_cast<std::size_t>(cut) / page + 1) * page);
        r.cut = XXH3_64bits(text.data() + cut, end - static_cast<std::size_t>(cut));
    }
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
    // The fixed seed gives the same texts and piece sizes in every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        std::string text(c.size, '\0');
        for (char& byte : text) byte = static_cast<char>(random());
        for (const HashKind kind : {HashKind::fnv, HashKind::xxh3})
            for (const bool pages : {false, true}) {
                const Reference expected =
                    kind == HashKind::fnv ? fnvReferenceOf(text, c.cut) : xxh3ReferenceOf(text, c.cut);
                FingerprintBuilder print(pages, c.cut, kind);
                for (std::size_t at = 0; at < text.size();) {
                    // Random pieces are 1 to 5000 bytes, so the loop moves on each time, and the
                    // minimum keeps the last piece inside the text. For size 0 add is not called
                    // at all and finish alone must give the empty print.
                    const std::size_t n = std::min(text.size() - at, c.piece ? c.piece : 1 + random() % 5000);
                    print.add(text.data() + at, n);
                    at += n;
                }
                print.finish();
                SCOPED_TRACE(testing::Message() << "size " << c.size << " cut " << c.cut << " pages " << pages
                                                << " xxh3 " << (kind == HashKind::xxh3));
                EXPECT_EQ(print.result(), expected.print);
                if (!pages) continue;
                EXPECT_EQ(print.pageHashes(), expected.pages);
                EXPECT_EQ(print.cutHash(), expected.cut);
                // The hashes of a page are what pageHash gives for its bytes.
                if (!text.empty()) {
                    const std::size_t first = std::min<std::size_t>(text.size(), dos::overwritePage);
                    EXPECT_EQ(pageHash(kind, text.data(), first), expected.pages.front());
                }
            }
    }
}

}  // namespace
