// The places where both the first and the last byte of the search string are
// where they would be are found 32 or 16 at a time; only those are compared in
// full.
#include "engine/text_search.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVW_X86 1
#endif

namespace {

// Whether text[0, size) spells wanted, upper-cased as the search is.
bool spells(const char* text, const char* wanted, std::size_t size, bool ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(text, wanted, size) == 0;
    for (std::size_t k = 0; k < size; ++k) {
        const char c = text[k];
        if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c) != wanted[k])
            return false;
    }
    return true;
}

// What a byte is compared as: for a letter of an ignore-case search its
// lower-case form, which (x | 0x20) gives for exactly the two spellings of it;
// any other byte as it is.
struct Probe {
    unsigned char value;
    unsigned char fold;  // 0x20 or 0
};

Probe probeFor(char wantedByte, bool ignoreCase)
{
    const unsigned char c = static_cast<unsigned char>(wantedByte);
    if (ignoreCase && c >= 'A' && c <= 'Z')
        return {static_cast<unsigned char>(c | 0x20), 0x20};
    return {c, 0};
}

// One search: the string, its probes, and one past the last place a match can start.
struct Search {
    const char* wanted;
    std::size_t size;
    bool ignoreCase;
    Probe first, last;
    const char* end;
};

// Checks the places p + bit for each bit of mask, lowest first.
const char* matchAmong(const Search& s, const char* p, unsigned mask)
{
    while (mask) {
        const int bit = __builtin_ctz(mask);
        if (spells(p + bit, s.wanted, s.size, s.ignoreCase))
            return p + bit;
        mask &= mask - 1;
    }
    return nullptr;
}

#if KVW_X86
// Thirty-two places at a time, on processors that have AVX2. Moves p on to
// where it stopped; a match, or nullptr when fewer than 32 places are left.
__attribute__((target("avx2"))) const char* stepsOf32(const Search& s, const char*& p)
{
    const __m256i firstValue = _mm256_set1_epi8(static_cast<char>(s.first.value));
    const __m256i firstFold = _mm256_set1_epi8(static_cast<char>(s.first.fold));
    const __m256i lastValue = _mm256_set1_epi8(static_cast<char>(s.last.value));
    const __m256i lastFold = _mm256_set1_epi8(static_cast<char>(s.last.fold));
    for (; s.end - p >= 32; p += 32) {
        const __m256i heads = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), firstFold);
        const __m256i tails =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + s.size - 1)), lastFold);
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, firstValue), _mm256_cmpeq_epi8(tails, lastValue))));
        if (mask)
            if (const char* hit = matchAmong(s, p, mask))
                return hit;
    }
    return nullptr;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

#if defined(__SSE2__)
// The same sixteen places at a time.
const char* stepsOf16(const Search& s, const char*& p)
{
    const __m128i firstValue = _mm_set1_epi8(static_cast<char>(s.first.value));
    const __m128i firstFold = _mm_set1_epi8(static_cast<char>(s.first.fold));
    const __m128i lastValue = _mm_set1_epi8(static_cast<char>(s.last.value));
    const __m128i lastFold = _mm_set1_epi8(static_cast<char>(s.last.fold));
    for (; s.end - p >= 16; p += 16) {
        const __m128i heads = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), firstFold);
        const __m128i tails =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s.size - 1)), lastFold);
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, firstValue), _mm_cmpeq_epi8(tails, lastValue))));
        if (mask)
            if (const char* hit = matchAmong(s, p, mask))
                return hit;
    }
    return nullptr;
}
#endif

}  // namespace

long findText(const char* text, long length, long from, const char* wanted, std::size_t size, bool ignoreCase)
{
    if (size == 0 || from < 0 || from >= length || static_cast<std::size_t>(length - from) < size)
        return -1;
    const Search s{wanted, size, ignoreCase, probeFor(wanted[0], ignoreCase), probeFor(wanted[size - 1], ignoreCase),
                   text + length - (size - 1)};
    const char* p = text + from;
#if KVW_X86
    if (haveAvx2())
        if (const char* hit = stepsOf32(s, p))
            return hit - text;
#endif
#if defined(__SSE2__)
    if (const char* hit = stepsOf16(s, p))
        return hit - text;
#endif
    for (; p < s.end; ++p) {
        if ((static_cast<unsigned char>(*p) | s.first.fold) == s.first.value &&
            (static_cast<unsigned char>(p[size - 1]) | s.last.fold) == s.last.value && spells(p, wanted, size, ignoreCase))
            return p - text;
    }
    return -1;
}
