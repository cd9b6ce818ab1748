// Looking at many places of a block of bytes at once: 32 a step on
// processors that have AVX2, else 16 (SSE2), for the two searches that read
// every byte of a file: a text stream's next CR or Ctrl-Z, and the places
// where two bytes of the search string are where they would be.
#pragma once

#include <cstddef>

namespace simd {

// A test of one byte of a place: the byte at place + at, or-ed with fold,
// is value. A fold of 0x20 takes a letter's two spellings (value being the
// lower-case one) as one; 0 takes the byte as it is.
struct Probe {
    std::size_t at = 0;
    unsigned char value = 0;
    unsigned char fold = 0;
};

// Whether a place must pass both probes, or one of them.
enum class Join { both, either };

// The places of one step that passed: bit k of mask for place start + k.
struct Step {
    const char* start = nullptr;
    unsigned mask = 0;
};

namespace detail {
using StepScan = Step (*)(const char*& p, const char* end, const Probe& one, const Probe& two);
// The loops of the widest steps the processor has, chosen as the program
// starts (before main: nothing may scan from a static initializer).
extern const StepScan bothSteps, eitherSteps;
}  // namespace detail

// Looks at the places from p on, a step of 32 or 16 places at a time, for
// as long as a whole step lies before end (the caller sees to it that
// every byte a probe reads for a place before end may be read), and gives
// the first step with places that pass one and two as join says. p moves
// past the places looked at: past that step, or (mask 0: no such step is
// left) to the first place not looked at, the few places left before end
// being the caller's to test one by one. Inline, so that a search that
// calls it for each step with a place worth a look pays one call a step.
inline Step nextStep(const char*& p, const char* end, const Probe& one, const Probe& two, Join join)
{
    return (join == Join::both ? detail::bothSteps : detail::eitherSteps)(p, end, one, two);
}

// The offset in p[0, n) of the first byte that is a or b; n when there is none.
std::size_t firstOfTwo(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b);

}  // namespace simd
