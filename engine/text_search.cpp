// The places where two bytes of the search string, the two that ordinary text
// holds least often, are where they would be are found 32 or 16 at a time;
// only those are compared in full.
#include "engine/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVW_X86 1
#endif

namespace {

// Whether text[0, size) spells wanted, upper-cased as the search is.
bool spells(const char* text, const char* wanted, std::size_t size, bool ignoreCase)
{
    if (!ignoreCase) return std::memcmp(text, wanted, size) == 0;
    for (std::size_t k = 0; k < size; ++k) {
        const char c = text[k];
        if (((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c) != wanted[k]) return false;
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
    if (ignoreCase && c >= 'A' && c <= 'Z') return {static_cast<unsigned char>(c | 0x20), 0x20};
    return {c, 0};
}

// How often a byte turns up in ordinary text and source code, roughly: 0 for
// bytes seldom seen, up to 41 for the commonest. Only the order matters.
int commonnessOf(unsigned char c)
{
    static const char* const letters = "etaoinsrhldcumfpgwybvkxjqz";  // most to least common
    if (c >= 'a' && c <= 'z') return 40 - static_cast<int>(std::strchr(letters, c) - letters);
    if (c >= 'A' && c <= 'Z') return 26 - static_cast<int>(std::strchr(letters, c - 'A' + 'a') - letters) / 2;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') return 41;
    if (c >= '0' && c <= '9') return 20;
    if (c != 0 && std::strchr(".,;:()'\"-_=/*<>{}[]#", c)) return 15;
    return c < 0x80 ? 5 : 3;
}

int commonness(unsigned char c)
{
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] =
                static_cast<unsigned char>(commonnessOf(static_cast<unsigned char>(b)));
        return t;
    }();
    return table[c];
}

// One search: the string, its two probes and where in the string they lie,
// and one past the last place a match can start.
struct Search {
    const char* wanted;
    std::size_t size;
    bool ignoreCase;
    Probe one, two;  // the probes, at oneAt and twoAt in the string
    std::size_t oneAt, twoAt;
    const char* end;
};

// Where the two least common bytes of wanted lie (its only byte twice when it
// has one). With ignoreCase both spellings of a letter count.
void chooseProbes(const char* wanted, std::size_t size, bool ignoreCase, std::size_t& a, std::size_t& b)
{
    const auto rank = [&](std::size_t i) {
        const unsigned char c = static_cast<unsigned char>(wanted[i]);
        const unsigned char lower = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
        return ignoreCase ? std::max(commonness(c), commonness(lower)) : commonness(c);
    };
    a = 0;
    for (std::size_t i = 1; i < size; ++i)
        if (rank(i) < rank(a)) a = i;
    // The second probe: another place, with another byte when there is one.
    b = a;
    for (std::size_t i = 0; i < size; ++i) {
        if (i == a) continue;
        const bool differs = wanted[i] != wanted[a];
        const bool bDiffers = b != a && wanted[b] != wanted[a];
        if (b == a || (differs && !bDiffers) || (differs == bDiffers && rank(i) < rank(b))) b = i;
    }
}

// The search for wanted. A run looks for one string in every record and block:
// the probes chosen for it last time are kept.
Search searchFor(const char* wanted, std::size_t size, bool ignoreCase, const char* end)
{
    struct Chosen {
        std::string wanted;
        bool ignoreCase = false;
        std::size_t a = 0, b = 0;
    };
    thread_local Chosen last;
    if (last.ignoreCase != ignoreCase || last.wanted.size() != size ||
        std::memcmp(last.wanted.data(), wanted, size) != 0) {
        last.wanted.assign(wanted, size);
        last.ignoreCase = ignoreCase;
        chooseProbes(wanted, size, ignoreCase, last.a, last.b);
    }
    return Search{wanted,
                  size,
                  ignoreCase,
                  probeFor(wanted[last.a], ignoreCase),
                  probeFor(wanted[last.b], ignoreCase),
                  last.a,
                  last.b,
                  end};
}

// Checks the places p + bit for each bit of mask, lowest first.
const char* matchAmong(const Search& s, const char* p, unsigned mask)
{
    while (mask) {
        const int bit = __builtin_ctz(mask);
        if (spells(p + bit, s.wanted, s.size, s.ignoreCase)) return p + bit;
        mask &= mask - 1;
    }
    return nullptr;
}

// The places of s from p on, a step of `width` places at a time: scan(s, p)
// moves p on to the first step with places worth a look and gives their mask
// (0 when fewer than `width` places are left); those are compared in full.
// A match, or nullptr with p where the steps ended.
template <class Scan>
const char* inSteps(const Search& s, const char*& p, std::size_t width, Scan scan)
{
    for (;;) {
        const unsigned mask = scan(s, p);
        if (!mask) return nullptr;
        if (const char* hit = matchAmong(s, p, mask)) return hit;
        p += width;
    }
}

#if KVW_X86
// Thirty-two places a step, on processors that have AVX2. The loop makes no
// call, so its constants stay in registers.
__attribute__((target("avx2"))) unsigned scan32(const Search& s, const char*& p)
{
    const __m256i oneValue = _mm256_set1_epi8(static_cast<char>(s.one.value));
    const __m256i oneFold = _mm256_set1_epi8(static_cast<char>(s.one.fold));
    const __m256i twoValue = _mm256_set1_epi8(static_cast<char>(s.two.value));
    const __m256i twoFold = _mm256_set1_epi8(static_cast<char>(s.two.fold));
    const std::size_t oneAt = s.oneAt, twoAt = s.twoAt;
    const char* const end = s.end;
    const char* q = p;
    for (; end - q >= 32; q += 32) {
        const __m256i heads =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + oneAt)), oneFold);
        const __m256i tails =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + twoAt)), twoFold);
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, oneValue), _mm256_cmpeq_epi8(tails, twoValue))));
        if (mask) {
            p = q;
            return mask;
        }
    }
    p = q;
    return 0;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

#if defined(__SSE2__)
// Sixteen places a step.
unsigned scan16(const Search& s, const char*& p)
{
    const __m128i oneValue = _mm_set1_epi8(static_cast<char>(s.one.value));
    const __m128i oneFold = _mm_set1_epi8(static_cast<char>(s.one.fold));
    const __m128i twoValue = _mm_set1_epi8(static_cast<char>(s.two.value));
    const __m128i twoFold = _mm_set1_epi8(static_cast<char>(s.two.fold));
    const std::size_t oneAt = s.oneAt, twoAt = s.twoAt;
    const char* const end = s.end;
    const char* q = p;
    for (; end - q >= 16; q += 16) {
        const __m128i heads =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + oneAt)), oneFold);
        const __m128i tails =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + twoAt)), twoFold);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, oneValue), _mm_cmpeq_epi8(tails, twoValue))));
        if (mask) {
            p = q;
            return mask;
        }
    }
    p = q;
    return 0;
}
#endif

}  // namespace

long findText(const char* text, long length, long from, const char* wanted, std::size_t size, bool ignoreCase)
{
    if (size == 0 || from < 0 || from >= length || static_cast<std::size_t>(length - from) < size) return -1;
    const Search s = searchFor(wanted, size, ignoreCase, text + length - (size - 1));
    const char* p = text + from;
#if KVW_X86
    if (haveAvx2())
        if (const char* hit = inSteps(s, p, 32, scan32)) return hit - text;
#endif
#if defined(__SSE2__)
    if (const char* hit = inSteps(s, p, 16, scan16)) return hit - text;
#endif
    for (; p < s.end; ++p) {
        if ((static_cast<unsigned char>(p[s.oneAt]) | s.one.fold) == s.one.value &&
            (static_cast<unsigned char>(p[s.twoAt]) | s.two.fold) == s.two.value &&
            spells(p, wanted, size, ignoreCase))
            return p - text;
    }
    return -1;
}
