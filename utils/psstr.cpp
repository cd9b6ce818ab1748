// The remaining string functions: substring deletion and insertion, checksums,
// blank test and comparisons.
#include "utils/psstr.h"

#include <cstring>

namespace {
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

int delstr(char* s, const char* sub)
{
    char* at = std::strstr(s, sub);
    if (!at) return 1;
    std::size_t n = std::strlen(sub);
    // The ranges overlap, hence memmove; the extra byte carries the NUL along.
    std::memmove(at, at + n, std::strlen(at + n) + 1);
    return 0;
}

int delstrall(char* s, const char* sub)
{
    // An empty substring is "found" everywhere and would never stop the loop.
    if (*sub == '\0') return 1;
    // Searching from the start also catches matches formed by a deletion: removing ab from aabb
    // leaves ab, then nothing.
    while (delstr(s, sub) == 0) {}
    return 1;
}

std::int32_t chksumstr(const char* s)
{
    std::int32_t sum = 0;
    for (; *s; ++s) sum += static_cast<signed char>(*s);
    return sum;
}

std::int32_t chksumistr(const char* s)
{
    std::int32_t sum = 0;
    for (; *s; ++s) {
        auto c = static_cast<unsigned char>(upper(*s));
        // Bytes above 127 count as positive here, unlike in chksumstr: 200 adds 200, not -56.
        sum += c == 255 ? -1 : c;
    }
    return sum;
}

void insstr(char* s, const char* ins, int offset)
{
    std::size_t n = std::strlen(ins);
    char* at = s + offset;
    // The tail and its NUL move first, or the copy of ins would overwrite them.
    std::memmove(at + n, at, std::strlen(at) + 1);
    std::memcpy(at, ins, n);
}

int isblank(const char* s)
{
    for (; *s; ++s)
        if (*s != ' ') return 0;
    return 1;
}

int streq(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

int streqi(const char* a, const char* b)
{
    for (; *a && upper(*a) == upper(*b); ++a, ++b) {}
    // At the end of a this holds only if b ends too, so a mere prefix is not equal.
    return upper(*a) == upper(*b) ? 1 : 0;
}
