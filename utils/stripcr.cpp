// stripcr: drop the line end (any mix of CR and LF) from a string.
#include "utils/psstr.h"

#include <cstring>

void stripcr(char* s)
{
    std::size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = '\0';
}
