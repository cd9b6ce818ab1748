// The places where two bytes of the search string, the two that ordinary text
// holds least often, are where they would be are found 32 or 16 at a time
// (simd/byte_steps.h); only those are compared in full.
#include "engine/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "simd/byte_steps.h"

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

// The probe for the byte at `at` of the string: for a letter of an
// ignore-case search its lower-case form, which (x | 0x20) gives for exactly
// the two spellings of it; any other byte as it is.
simd::Probe probeFor(const char* wanted, std::size_t at, bool ignoreCase)
{
    const unsigned char c = static_cast<unsigned char>(wanted[at]);
    if (ignoreCase && c >= 'A' && c <= 'Z') return {at, static_cast<unsigned char>(c | 0x20), 0x20};
    return {at, c, 0};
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
    simd::Probe one, two;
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
    return Search{
        wanted, size, ignoreCase, probeFor(wanted, last.a, ignoreCase), probeFor(wanted, last.b, ignoreCase),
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

// A match of s from p on among the places the steps find worth a look, or
// nullptr with p at the first place the steps left to be looked at one by one.
const char* inSteps(const Search& s, const char*& p)
{
    for (simd::Step step; (step = simd::nextStep(p, s.end, s.one, s.two, simd::Join::both)).mask;)
        if (const char* hit = matchAmong(s, step.start, step.mask)) return hit;
    return nullptr;
}

}  // namespace

long findText(const char* text, long length, long from, const char* wanted, std::size_t size, bool ignoreCase)
{
    if (size == 0 || from < 0 || from >= length || static_cast<std::size_t>(length - from) < size) return -1;
    const Search s = searchFor(wanted, size, ignoreCase, text + length - (size - 1));
    const char* p = text + from;
    if (const char* hit = inSteps(s, p)) return hit - text;
    for (; p < s.end; ++p) {
        if ((static_cast<unsigned char>(p[s.one.at]) | s.one.fold) == s.one.value &&
            (static_cast<unsigned char>(p[s.two.at]) | s.two.fold) == s.two.value &&
            spells(p, wanted, size, ignoreCase))
            return p - text;
    }
    return -1;
}
