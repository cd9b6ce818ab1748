// Each width has one loop, for both joins: the join is known when the loop
// is compiled, so the loop makes no call and no choice, and its constants
// stay in registers.
#include "simd/byte_steps.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#include <immintrin.h>
#define KVW_X86 1
#endif

namespace simd {

namespace {

#if KVW_X86
// The probes' values and folds, 16 bytes of each, and their offsets.
struct Probes16 {
    __m128i oneValue, oneFold, twoValue, twoFold;
    std::size_t oneAt, twoAt;
};

Probes16 splat16(const Probe& one, const Probe& two)
{
    return {_mm_set1_epi8(static_cast<char>(one.value)),
            _mm_set1_epi8(static_cast<char>(one.fold)),
            _mm_set1_epi8(static_cast<char>(two.value)),
            _mm_set1_epi8(static_cast<char>(two.fold)),
            one.at,
            two.at};
}

// The places q to q + 15 that pass: bit k for place q + k.
template <Join join>
inline unsigned passing16(const char* q, const Probes16& s)
{
    const __m128i heads =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + s.oneAt)), s.oneFold);
    const __m128i tails =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + s.twoAt)), s.twoFold);
    const __m128i first = _mm_cmpeq_epi8(heads, s.oneValue);
    const __m128i second = _mm_cmpeq_epi8(tails, s.twoValue);
    return static_cast<unsigned>(
        _mm_movemask_epi8(join == Join::both ? _mm_and_si128(first, second) : _mm_or_si128(first, second)));
}

template <Join join>
Step stepsOf16(const char*& p, const char* end, const Probe& one, const Probe& two)
{
    const Probes16 probes = splat16(one, two);
    for (const char* q = p; end - q >= 16; q += 16) {
        if (const unsigned mask = passing16<join>(q, probes)) {
            p = q + 16;
            return {q, mask};
        }
        p = q + 16;
    }
    return {};
}

// On processors that have AVX2; the places left after the last whole step
// of 32 get one step of 16 where they make one.
template <Join join>
__attribute__((target("avx2"))) Step stepsOf32(const char*& p, const char* end, const Probe& one,
                                               const Probe& two)
{
    const __m256i oneValue = _mm256_set1_epi8(static_cast<char>(one.value));
    const __m256i oneFold = _mm256_set1_epi8(static_cast<char>(one.fold));
    const __m256i twoValue = _mm256_set1_epi8(static_cast<char>(two.value));
    const __m256i twoFold = _mm256_set1_epi8(static_cast<char>(two.fold));
    const std::size_t oneAt = one.at, twoAt = two.at;
    const char* q = p;
    for (; end - q >= 32; q += 32) {
        const __m256i heads =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + oneAt)), oneFold);
        const __m256i tails =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + twoAt)), twoFold);
        const __m256i first = _mm256_cmpeq_epi8(heads, oneValue);
        const __m256i second = _mm256_cmpeq_epi8(tails, twoValue);
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(
            join == Join::both ? _mm256_and_si256(first, second) : _mm256_or_si256(first, second)));
        if (mask) {
            p = q + 32;
            return {q, mask};
        }
    }
    p = q;
    if (end - q >= 16) {
        const Probes16 low{_mm256_castsi256_si128(oneValue),
                           _mm256_castsi256_si128(oneFold),
                           _mm256_castsi256_si128(twoValue),
                           _mm256_castsi256_si128(twoFold),
                           oneAt,
                           twoAt};
        const unsigned mask = passing16<join>(q, low);
        p = q + 16;
        return {q, mask};
    }
    return {};
}
#endif

template <Join join>
detail::StepScan widest()
{
#if KVW_X86
    __builtin_cpu_init();  // run before main: the processor may not have been asked yet
    if (__builtin_cpu_supports("avx2")) return stepsOf32<join>;
    return stepsOf16<join>;
#else
    // Every place is the caller's.
    return [](const char*&, const char*, const Probe&, const Probe&) { return Step{}; };
#endif
}

}  // namespace

namespace detail {
const StepScan bothSteps = widest<Join::both>();
const StepScan eitherSteps = widest<Join::either>();
}  // namespace detail

std::size_t firstOfTwo(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b)
{
    const char* const start = reinterpret_cast<const char*>(p);
    const char* at = start;
    const Probe one{0, a, 0}, two{0, b, 0};
    if (const Step step = nextStep(at, start + n, one, two, Join::either); step.mask)
        return static_cast<std::size_t>(step.start - start) +
               static_cast<std::size_t>(__builtin_ctz(step.mask));
    for (std::size_t i = static_cast<std::size_t>(at - start); i < n; ++i)
        if (p[i] == a || p[i] == b) return i;
    return n;
}

}  // namespace simd
