// One pass over the bytes for both values, 32 or 16 at a time, instead of one
// pass for each: text streams look for CR and Ctrl-Z in every block they read.
#include "byte_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KVW_X86 1
#endif

namespace dos::detail {

namespace {

#if KVW_X86
// On processors that have AVX2. Moves i on to where it stopped; true when the
// byte at i is one of the two.
__attribute__((target("avx2"))) bool stepsOf32(const unsigned char* p, std::size_t n, unsigned char a,
                                               unsigned char b, std::size_t& i)
{
    const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
    for (; n - i >= 32; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const unsigned mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(x, vb))));
        if (mask) {
            i += static_cast<std::size_t>(__builtin_ctz(mask));
            return true;
        }
    }
    return false;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

#if defined(__SSE2__)
bool stepsOf16(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b, std::size_t& i)
{
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    for (; n - i >= 16; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
        if (mask) {
            i += static_cast<std::size_t>(__builtin_ctz(mask));
            return true;
        }
    }
    return false;
}
#endif

}  // namespace

std::size_t firstOfTwo(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b)
{
    std::size_t i = 0;
#if KVW_X86
    if (haveAvx2() && stepsOf32(p, n, a, b, i)) return i;
#endif
#if defined(__SSE2__)
    if (stepsOf16(p, n, a, b, i)) return i;
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b) return i;
    return n;
}

}  // namespace dos::detail
